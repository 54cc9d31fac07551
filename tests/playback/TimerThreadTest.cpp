// The timer on its own thread and the system clock. Only order and counts are checked,
// never times; every wait ends on an event.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "platform/MainLoop.h"
#include "platform/Thread.h"
#include "playback/ThdTimer.h"

namespace {

using playback::TThreadedTimer;

// Runs the main thread's queue until the timer's thread has parked, so no tick of it can
// be queued any more.
void serveUntilParked(const TThreadedTimer& timer) {
  while (!timer.ThreadSuspended()) {
    platform::mainloop::runPending();
    std::this_thread::yield();
  }
  platform::mainloop::runPending();
}

TEST(TimerThread, TicksOnTheMainThreadParksWhenDisabledInsideATickAndResumes) {
  const std::thread::id mainThread = std::this_thread::get_id();
  TThreadedTimer timer;
  int ticks = 0;
  int offMainThread = 0;
  std::uint32_t lastElapsed = 0;
  bool elapsedRose = true;
  timer.SetEnabled(false);
  timer.SetInterval(10);
  timer.SetOnTimer([&](TThreadedTimer& sender) {
    if (std::this_thread::get_id() != mainThread) ++offMainThread;
    elapsedRose = elapsedRose && sender.Elapsed() == lastElapsed + 10;
    lastElapsed = sender.Elapsed();
    if (++ticks == 20) sender.SetEnabled(false);
  });
  EXPECT_TRUE(timer.ThreadSuspended());  // disabled: no thread runs yet

  timer.SetEnabled(true);
  platform::mainloop::serveUntil([&] { return ticks == 20; });
  serveUntilParked(timer);
  EXPECT_EQ(ticks, 20);
  EXPECT_EQ(timer.Elapsed(), 200u);
  EXPECT_TRUE(elapsedRose);

  timer.SetEnabled(true);
  lastElapsed = 0;
  platform::mainloop::serveUntil([&] { return ticks == 25; });
  timer.SetEnabled(false);  // from outside any tick
  serveUntilParked(timer);
  EXPECT_EQ(ticks, 25);
  EXPECT_EQ(offMainThread, 0);
  EXPECT_TRUE(elapsedRose);
}

TEST(TimerThread, DestructionDropsAPendingTickAndReturns) {
  platform::mainloop::runPending();
  auto timer = std::make_unique<TThreadedTimer>();
  int ticks = 0;
  timer->SetInterval(10);  // no sleep before the first tick
  timer->SetOnTimer([&ticks](TThreadedTimer&) { ++ticks; });
  // The thread's first act is to queue a tick and wait for it.
  platform::mainloop::waitForPosted(std::chrono::minutes(1));
  timer.reset();
  EXPECT_EQ(ticks, 0);
}

TEST(TimerThread, AHandlerMayDestroyItsTimer) {
  auto timer = std::make_unique<TThreadedTimer>();
  int ticks = 0;
  timer->SetInterval(10);
  timer->SetOnTimer([&](TThreadedTimer&) {
    ++ticks;
    timer.reset();
  });
  platform::mainloop::serveUntil([&] { return timer == nullptr; });
  // The thread that waited for that tick ends afterwards, and frees itself.
  platform::Thread::shutdownAll();
  EXPECT_EQ(ticks, 1);
}

}  // namespace
