// The timer's loop stepped by hand on the fake clock: every reading takes 1 ms, sleep(n)
// takes n. A tick's time is the clock as the handler starts, noted without a reading.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "playback/ThdTimer.h"
#include "support/FakeTimerClock.h"

namespace {

using playback::TThreadedTimer;
using testing_support::FakeMsClock;
using testing_support::FakeSleeper;

constexpr std::uint32_t k2Pow31 = 0x8000'0000u;

class SteppedTimer : public testing::Test {
 protected:
  // Ticks when the test says so; handlerMs is the time each tick's handler takes.
  void activate(std::uint16_t interval, std::uint32_t at) {
    clock.set(at);
    timer.SetInterval(interval);
    timer.SetOnTimer([this](TThreadedTimer& sender) {
      EXPECT_EQ(&sender, &timer);
      ticks.push_back(clock.peek());
      clock.advance(handlerMs);
      if (onTick) onTick();
    });
  }
  bool step() { return timer.RunPeriod(direct); }
  void steps(int n) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(step()) << "period " << i + 1;
  }

  FakeMsClock clock;
  FakeSleeper sleeper{clock};
  TThreadedTimer timer{clock, sleeper, TThreadedTimer::ThreadMode::NoThread};
  std::vector<std::uint32_t> ticks;
  std::uint32_t handlerMs = 0;
  std::function<void()> onTick;
  const playback::MainThreadInvoker direct = [](const std::function<void()>& call) { call(); };
};

TEST_F(SteppedTimer, StartsEnabledAtOneSecondAndWaitsForAHandler) {
  EXPECT_TRUE(timer.Enabled());
  EXPECT_EQ(timer.Interval(), 1000);
  EXPECT_EQ(timer.Elapsed(), 0u);
  EXPECT_EQ(timer.ThreadPriority(), playback::TThreadPriority::tpNormal);
  EXPECT_FALSE(timer.Active());
}

struct TickCase {
  const char* name;
  std::uint16_t interval;
  std::uint32_t activatedAt;
  std::uint32_t handlerMs;
  std::vector<std::uint32_t> ticks;
};
void PrintTo(const TickCase& c, std::ostream* out) { *out << c.name; }

class TickTimes : public SteppedTimer, public testing::WithParamInterface<TickCase> {};

TEST_P(TickTimes, FollowTheClockOnePerPeriodWithoutSpinning) {
  const TickCase& c = GetParam();
  handlerMs = c.handlerMs;
  activate(c.interval, c.activatedAt);
  const int periods = static_cast<int>(c.ticks.size());
  steps(periods);
  EXPECT_EQ(ticks, c.ticks);
  EXPECT_EQ(timer.Elapsed(), c.interval * c.ticks.size());
  // The waits sleep up to the reading before the due one: no more than two readings each.
  EXPECT_LE(clock.reads(), 2u * periods);
}

INSTANTIATE_TEST_SUITE_P(
    Periods, TickTimes,
    testing::Values(
        // Sleeps 30, ticks, the first wait ends at its first reading.
        TickCase{"Interval100", 100, 1000, 0, {1030, 1061, 1161, 1261}},
        // At 70 ms or less no sleep before the tick: the first tick comes twice.
        TickCase{"Interval40", 40, 1000, 0, {1000, 1001, 1041, 1081}},
        // A slow handler lengthens the period; none is skipped or doubled.
        TickCase{"HandlerTakes120", 100, 1000, 120, {1030, 1181, 1332, 1483}},
        TickCase{"WrapsThroughZero", 100, 0u - 100u, 0, {0u - 70u, 0u - 39u, 61, 161}},
        // A ThreadNextTime of 0 left over reads as 2^31 ms ahead from here.
        TickCase{"PastHalfTheRange", 100, k2Pow31 + 1000, 0,
                 {k2Pow31 + 1030, k2Pow31 + 1061, k2Pow31 + 1161}}),
    [](const testing::TestParamInfo<TickCase>& info) { return info.param.name; });

TEST_F(SteppedTimer, StoresTheLastReadingAndTheEndOfThePeriod) {
  activate(100, 1000);
  steps(4);
  EXPECT_EQ(timer.NowTime(), 1331u);
  EXPECT_EQ(timer.ThreadNextTime(), 1431u);
}

TEST_F(SteppedTimer, AWaitAcrossZeroEndsOnTime) {
  activate(100, 0u - 100u);
  steps(2);
  EXPECT_EQ(timer.NowTime(), 31u);
  EXPECT_EQ(timer.ThreadNextTime(), 131u);
}

TEST_F(SteppedTimer, WaitsAsleepAndNapsThroughTheLastMillisecond) {
  activate(40, 1000);
  steps(2);
  // Second wait: read 1002, sleep to 1040, read 1041.
  EXPECT_EQ(sleeper.sleeps(), (std::vector<std::uint32_t>{38}));
  // A handler taking 38 ms leaves the wait one millisecond short: it naps, not sleeps.
  handlerMs = 38;
  steps(1);
  EXPECT_EQ(sleeper.naps(), 1);
  EXPECT_EQ(timer.NowTime(), 1081u);
}

TEST_F(SteppedTimer, InactiveTimerNeitherReadsNorSleeps) {
  struct Case {
    const char* name;
    std::function<void(TThreadedTimer&)> make;
  };
  const std::vector<Case> cases = {
      {"disabled", [](TThreadedTimer& t) { t.SetEnabled(false); }},
      {"interval 0", [](TThreadedTimer& t) { t.SetInterval(0); }},
      {"no handler", [](TThreadedTimer& t) { t.SetOnTimer(nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TThreadedTimer other{clock, sleeper, TThreadedTimer::ThreadMode::NoThread};
    other.SetInterval(100);
    other.SetOnTimer([this](TThreadedTimer&) { ticks.push_back(clock.peek()); });
    ASSERT_TRUE(other.Active());
    c.make(other);
    EXPECT_FALSE(other.Active());
    EXPECT_FALSE(other.RunPeriod(direct));
  }
  EXPECT_TRUE(ticks.empty());
  EXPECT_EQ(clock.reads(), 0u);
  EXPECT_TRUE(sleeper.sleeps().empty());
}

TEST(HandTickedTimer, ATickAddsTheIntervalAndPassesTheTimerToItsHandler) {
  TThreadedTimer timer{TThreadedTimer::ThreadMode::NoThread};
  timer.Timer();  // no handler yet
  EXPECT_EQ(timer.Elapsed(), 1000u);
  timer.SetInterval(20);
  TThreadedTimer* sender = nullptr;
  timer.SetOnTimer([&sender](TThreadedTimer& s) { sender = &s; });
  timer.Timer();
  EXPECT_EQ(sender, &timer);
  EXPECT_EQ(timer.Elapsed(), 1020u);
}

TEST_F(SteppedTimer, OnlyEnablingADisabledTimerResetsElapsed) {
  timer.SetElapsed(2000);
  timer.SetEnabled(true);  // enabled already
  EXPECT_EQ(timer.Elapsed(), 2000u);
  timer.SetEnabled(false);
  EXPECT_EQ(timer.Elapsed(), 2000u);
  timer.SetEnabled(true);
  EXPECT_EQ(timer.Elapsed(), 0u);
}

TEST_F(SteppedTimer, AHandlerThatDisablesItsTimerEndsTheTicksUntilEnabledAgain) {
  onTick = [this] {
    if (ticks.size() == 2) timer.SetEnabled(false);
  };
  activate(100, 1000);
  EXPECT_TRUE(step());
  EXPECT_FALSE(step());  // ticks, then the wait notices and the loop parks
  EXPECT_FALSE(step());
  EXPECT_EQ(ticks, (std::vector<std::uint32_t>{1030, 1061}));
  EXPECT_EQ(timer.Elapsed(), 200u);

  timer.SetEnabled(true);
  EXPECT_EQ(timer.Elapsed(), 0u);
  steps(2);
  // A new activation: its first wait ends at its first reading again (1062 + 30, + 31).
  EXPECT_EQ(ticks, (std::vector<std::uint32_t>{1030, 1061, 1092, 1123}));
  EXPECT_EQ(timer.Elapsed(), 200u);
}

// What another thread could do while the timer's thread sleeps or its tick is queued.
struct LateCase {
  const char* name;
  bool whileQueued;  // else during the sleep before the tick
  std::function<void(TThreadedTimer&)> meanwhile;
};
void PrintTo(const LateCase& c, std::ostream* out) { *out << c.name; }

class LateTick : public SteppedTimer, public testing::WithParamInterface<LateCase> {};

TEST_P(LateTick, OfAnEndedActivationIsDropped) {
  const LateCase& c = GetParam();
  activate(100, 1000);
  const auto meanwhile = [this, &c] { c.meanwhile(timer); };
  const playback::MainThreadInvoker queued = [&](const std::function<void()>& call) {
    meanwhile();
    call();
  };
  if (!c.whileQueued) sleeper.duringNextSleep(meanwhile);
  timer.RunPeriod(c.whileQueued ? queued : direct);
  EXPECT_TRUE(ticks.empty());
  EXPECT_EQ(timer.Elapsed(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Activations, LateTick,
    testing::Values(
        LateCase{"DisabledWhileQueued", true, [](TThreadedTimer& t) { t.SetEnabled(false); }},
        LateCase{"EnabledAgainWhileQueued", true,
                 [](TThreadedTimer& t) {
                   t.SetEnabled(false);
                   t.SetEnabled(true);
                 }},
        LateCase{"IntervalZeroWhileQueued", true, [](TThreadedTimer& t) { t.SetInterval(0); }},
        LateCase{"HandlerGoneWhileQueued", true, [](TThreadedTimer& t) { t.SetOnTimer(nullptr); }},
        LateCase{"DisabledDuringTheSleep", false, [](TThreadedTimer& t) { t.SetEnabled(false); }},
        LateCase{"EnabledAgainDuringTheSleep", false,
                 [](TThreadedTimer& t) {
                   t.SetEnabled(false);
                   t.SetEnabled(true);
                 }}),
    [](const testing::TestParamInfo<LateCase>& info) { return info.param.name; });

TEST_F(SteppedTimer, SwitchingOffWakesTheSleepingThreadOnce) {
  activate(100, 1000);
  timer.SetEnabled(false);
  timer.SetInterval(0);  // inactive already: nothing more to wake
  EXPECT_EQ(sleeper.wakes(), 1);
}

TEST_F(SteppedTimer, AHandlerMayDestroyItsTimer) {
  auto own = std::make_unique<TThreadedTimer>(clock, sleeper, TThreadedTimer::ThreadMode::NoThread);
  own->SetInterval(100);
  own->SetOnTimer([&own](TThreadedTimer&) { own.reset(); });
  EXPECT_FALSE(own->RunPeriod(direct));
  EXPECT_EQ(own, nullptr);
}

TEST(TimerPriority, MapsToThreadNiceHintsInOrder) {
  using playback::TThreadPriority;
  const std::vector<TThreadPriority> rising = {
      TThreadPriority::tpIdle,   TThreadPriority::tpLowest,  TThreadPriority::tpLower,
      TThreadPriority::tpNormal, TThreadPriority::tpHigher,  TThreadPriority::tpHighest,
      TThreadPriority::tpTimeCritical};
  EXPECT_EQ(playback::niceHint(TThreadPriority::tpNormal), 0);
  for (std::size_t i = 1; i < rising.size(); ++i)
    EXPECT_LT(playback::niceHint(rising[i]), playback::niceHint(rising[i - 1]));
}

}  // namespace
