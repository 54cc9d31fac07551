#include "playback/ThdTimer.h"

#include <atomic>
#include <utility>

#include "platform/MsClock.h"
#include "platform/Sleeper.h"
#include "platform/Thread.h"

namespace playback {

namespace {
// Each tick is delivered this long before its period ends, so a handler that returns
// within it keeps the period.
constexpr std::uint32_t kTickLeadMs = 70;
}  // namespace

// What the timer and its thread share. It outlives a timer destroyed inside its own tick,
// until the thread that waited for that tick has ended.
struct TimerCore : std::enable_shared_from_this<TimerCore> {
  TimerCore(platform::MsClock& clockToRead, platform::Sleeper& sleeperToUse)
      : clock(clockToRead), sleeper(sleeperToUse) {}
  // On the system clock, with a sleeper that only this timer wakes.
  explicit TimerCore(std::unique_ptr<platform::Sleeper> own)
      : ownSleeper(std::move(own)), clock(platform::MsClock::system()), sleeper(*ownSleeper) {}

  bool runPeriod(const MainThreadInvoker& invoke);
  bool waitOutPeriod(std::uint32_t run, bool firstWait);
  void deliverTick(std::uint32_t run);
  bool stillRuns(std::uint32_t run) const { return activation.load() == run; }

  const std::unique_ptr<platform::Sleeper> ownSleeper;
  platform::MsClock& clock;
  platform::Sleeper& sleeper;

  // Main thread only: the timer (null once it is gone) and whether its tick runs.
  TThreadedTimer* OwnerTimer = nullptr;
  bool ticking = false;

  // The thread's copy of the owner's Interval.
  std::atomic<std::uint32_t> Interval{0};
  // The current activation's number, 0 while the timer is not active. A tick carries the
  // number it was made for, so one that arrives after its activation ended is dropped.
  std::atomic<std::uint32_t> activation{0};
  std::atomic<std::uint32_t> NowTime{0};
  std::atomic<std::uint32_t> ThreadNextTime{0};
  std::atomic<std::uint32_t> Elapsed{0};

  // Thread side only: the activation the loop's periods belong to.
  std::uint32_t lastRun = 0;
};

bool TimerCore::runPeriod(const MainThreadInvoker& invoke) {
  const std::uint32_t run = activation.load();
  if (run == 0) return false;
  const bool firstWait = run != lastRun;
  lastRun = run;
  const std::uint32_t interval = Interval.load();
  if (interval > kTickLeadMs) sleeper.sleep(interval - kTickLeadMs);
  if (!stillRuns(run)) return false;
  invoke([self = shared_from_this(), run] { self->deliverTick(run); });
  return waitOutPeriod(run, firstWait);
}

// Ends at the first reading at or past ThreadNextTime, or after the first reading of an
// activation: a ThreadNextTime left from long ago would read as far in the future.
bool TimerCore::waitOutPeriod(std::uint32_t run, bool firstWait) {
  for (;;) {
    const std::uint32_t now = clock.now();
    NowTime = now;
    const std::int32_t left = platform::msAfter(ThreadNextTime.load(), now);
    if (firstWait || left <= 0) {
      ThreadNextTime = now + Interval.load();
      return stillRuns(run);
    }
    if (!stillRuns(run)) return false;
    // Sleep until the reading before the due one, then nap, so no core spins and the
    // reading that ends the wait is still the first one at or past ThreadNextTime.
    if (left > 1)
      sleeper.sleep(static_cast<std::uint32_t>(left - 1));
    else
      sleeper.nap();
  }
}

void TimerCore::deliverTick(std::uint32_t run) {
  if (OwnerTimer == nullptr || !stillRuns(run)) return;
  struct Ticking {
    explicit Ticking(bool& flag) : flag_(flag) { flag_ = true; }
    ~Ticking() { flag_ = false; }
    bool& flag_;
  } guard(ticking);
  OwnerTimer->Timer();
}

class TTimerThread final : public platform::Thread {
 public:
  explicit TTimerThread(std::shared_ptr<TimerCore> core) : core_(std::move(core)) {}

 protected:
  void execute() override {
    const MainThreadInvoker invoke = [this](const std::function<void()>& call) {
      synchronize(call);
    };
    while (!terminated()) {
      if (core_->runPeriod(invoke)) continue;
      suspend();
      // A wake meant for the activation that ended must not cut the next one's sleep.
      core_->sleeper.clearWake();
    }
  }

 private:
  // Holds the owner (OwnerTimer) and the Interval copy.
  const std::shared_ptr<TimerCore> core_;
};

int niceHint(TThreadPriority priority) {
  switch (priority) {
    case TThreadPriority::tpIdle: return 19;
    case TThreadPriority::tpLowest: return 10;
    case TThreadPriority::tpLower: return 5;
    case TThreadPriority::tpNormal: return 0;
    case TThreadPriority::tpHigher: return -5;
    case TThreadPriority::tpHighest: return -10;
    case TThreadPriority::tpTimeCritical: return -20;
  }
  return 0;
}

TThreadedTimer::TThreadedTimer(ThreadMode mode)
    : TThreadedTimer(std::make_shared<TimerCore>(std::make_unique<platform::SystemSleeper>()),
                     mode) {}

TThreadedTimer::TThreadedTimer(platform::MsClock& clock, platform::Sleeper& sleeper,
                               ThreadMode mode)
    : TThreadedTimer(std::make_shared<TimerCore>(clock, sleeper), mode) {}

TThreadedTimer::TThreadedTimer(std::shared_ptr<TimerCore> core, ThreadMode mode)
    : core_(std::move(core)) {
  core_->OwnerTimer = this;
  core_->Interval = Interval_;
  if (mode == ThreadMode::NoThread) return;
  // Started by the first activation, with its priority already set.
  TimerThread = std::make_unique<TTimerThread>(core_);
  TimerThread->setPriority(niceHint(ThreadPriority_));
}

TThreadedTimer::~TThreadedTimer() {
  core_->OwnerTimer = nullptr;
  core_->activation = 0;
  endThread();
}

void TThreadedTimer::endThread() {
  if (!TimerThread || !threadStarted_) return;
  TimerThread->terminate();
  core_->sleeper.wake();
  TimerThread->resume();
  if (core_->ticking) {
    // Its thread waits for this very tick: it ends once the tick has returned, and the
    // thread object then deletes itself.
    TimerThread->FreeOnTerminate = true;
    static_cast<void>(TimerThread.release());
    return;
  }
  // Serves the main thread meanwhile, where a queued tick finds no owner and is dropped.
  TimerThread->waitFor();
}

void TThreadedTimer::SetEnabled(bool value) {
  if (value == Enabled_) return;
  if (value) core_->Elapsed = 0;
  Enabled_ = value;
  UpdateTimer();
}

void TThreadedTimer::SetInterval(std::uint16_t value) {
  if (value == Interval_) return;
  Interval_ = value;
  core_->Interval = value;
  UpdateTimer();
}

void TThreadedTimer::SetOnTimer(TNotifyEvent handler) {
  OnTimer_ = std::move(handler);
  UpdateTimer();
}

void TThreadedTimer::SetThreadPriority(TThreadPriority value) {
  if (value == ThreadPriority_) return;
  ThreadPriority_ = value;
  if (TimerThread) TimerThread->setPriority(niceHint(value));
  UpdateTimer();
}

std::uint32_t TThreadedTimer::NowTime() const { return core_->NowTime; }
std::uint32_t TThreadedTimer::ThreadNextTime() const { return core_->ThreadNextTime; }
std::uint32_t TThreadedTimer::Elapsed() const { return core_->Elapsed; }
void TThreadedTimer::SetElapsed(std::uint32_t value) { core_->Elapsed = value; }
bool TThreadedTimer::Active() const { return core_->activation.load() != 0; }
bool TThreadedTimer::ThreadSuspended() const { return !TimerThread || TimerThread->isSuspended(); }

void TThreadedTimer::UpdateTimer() {
  const bool shouldRun = Interval_ != 0 && Enabled_ && OnTimer_;
  if (!shouldRun) {
    // Only a flag, since this may run inside the tick the thread waits for: the thread
    // parks itself once it notices.
    if (core_->activation.exchange(0) != 0) core_->sleeper.wake();
    return;
  }
  if (core_->activation.load() != 0) return;  // running already: it goes on where it was
  if (++lastActivation_ == 0) ++lastActivation_;
  core_->activation = lastActivation_;
  if (!TimerThread) return;
  threadStarted_ = true;
  TimerThread->resume();
}

void TThreadedTimer::Timer() {
  core_->Elapsed += Interval_;
  // A copy: the handler may destroy this timer, and OnTimer_ with it.
  const TNotifyEvent handler = OnTimer_;
  if (handler) handler(*this);
}

bool TThreadedTimer::RunPeriod(const MainThreadInvoker& invoke) {
  if (TimerThread) return false;  // its own thread runs the loop
  // Kept alive through the tick, which may destroy this timer.
  const std::shared_ptr<TimerCore> core = core_;
  return core->runPeriod(invoke);
}

}  // namespace playback
