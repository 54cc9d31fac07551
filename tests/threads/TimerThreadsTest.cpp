// The threaded timer while the main thread reads its clock fields, switches it off and on
// and changes its interval. No Qt runs here, so the thread sanitizer's build of this
// program checks our code alone.

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/MainLoop.h"
#include "playback/ThdTimer.h"

namespace {

TEST(TimerThreads, MainThreadReadsAndTogglesWhileTheThreadTicks) {
  platform::mainloop::install(nullptr);
  int ticks = 0;
  std::uint32_t seen = 0;
  {
    playback::TThreadedTimer timer;
    timer.SetThreadPriority(playback::TThreadPriority::tpHigher);
    timer.SetInterval(5);
    timer.SetOnTimer([&](playback::TThreadedTimer& sender) {
      ++ticks;
      seen += sender.NowTime() + sender.ThreadNextTime();
    });
    for (int round = 1; round <= 10; ++round) {
      platform::mainloop::serveUntil([&] { return ticks >= 5 * round; });
      // Outside a tick, while the thread may be writing them.
      seen += timer.NowTime() + timer.ThreadNextTime() + timer.Elapsed();
      timer.SetEnabled(false);
      timer.SetInterval(round % 2 == 0 ? 5 : 6);
      timer.SetEnabled(true);
    }
  }
  EXPECT_GE(ticks, 50);
  static_cast<void>(seen);
}

}  // namespace
