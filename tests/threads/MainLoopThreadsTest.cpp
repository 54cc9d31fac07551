#include <gtest/gtest.h>

#include <thread>

#include "platform/MainLoop.h"

namespace {

// Nothing in this program touches the main loop before this case: a worker that posts
// first must not become the thread the posted calls wait for.
TEST(MainLoopThreads, AWorkerPostingFirstLeavesTheMainThreadTheMainOne) {
  bool ranOnMain = false;
  std::thread worker([&] {
    EXPECT_FALSE(platform::mainloop::isMainThread());
    platform::mainloop::post([&] { ranOnMain = platform::mainloop::isMainThread(); });
  });
  worker.join();
  EXPECT_TRUE(platform::mainloop::isMainThread());
  EXPECT_TRUE(platform::mainloop::runPending());
  EXPECT_TRUE(ranOnMain);
}

}  // namespace
