/*
 * Tests the main-thread call queue. post queues a call from any thread, and runPending runs the
 * queued calls only on the main thread and reports whether it ran any. invokeAndWait runs a call
 * on the main thread and blocks its caller until the call finishes, and serveUntil waits on notify
 * until a predicate holds. Calls run in the order posted; an exception from a posted call does not
 * stop the rest, while one from invokeAndWait reaches the waiting caller. The Qt event loop also
 * runs posted calls.
 */
#include "platform/MainLoop.h"

#include <gtest/gtest.h>

#include <QEventLoop>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace mainloop = platform::mainloop;

TEST(MainLoop, CallsPostedFromAnotherThreadRunOnTheMainThreadInOrder) {
  const std::thread::id mainThread = std::this_thread::get_id();
  std::vector<int> order;
  std::vector<std::thread::id> ranOn;
  std::thread poster([&] {
    EXPECT_FALSE(mainloop::isMainThread());
    for (int i = 0; i < 3; ++i)
      mainloop::post([&, i] {
        order.push_back(i);
        ranOn.push_back(std::this_thread::get_id());
      });
  });
  poster.join();
  // Posting never runs a call by itself, so nothing has run before runPending.
  EXPECT_TRUE(order.empty());

  EXPECT_TRUE(mainloop::isMainThread());
  EXPECT_TRUE(mainloop::runPending());
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(ranOn, std::vector<std::thread::id>(3, mainThread));
  // A second runPending finds the queue empty and returns false.
  EXPECT_FALSE(mainloop::runPending());
}

TEST(MainLoop, AnotherThreadCannotRunTheMainThreadsCalls) {
  bool ran = false;
  mainloop::post([&] { ran = true; });
  bool ranSomething = true;
  // Called on another thread, runPending runs nothing and leaves the call queued for the main
  // thread.
  std::thread([&] { ranSomething = mainloop::runPending(); }).join();
  EXPECT_FALSE(ranSomething);
  EXPECT_FALSE(ran);
  EXPECT_TRUE(mainloop::runPending());
  EXPECT_TRUE(ran);
}

TEST(MainLoop, AQueuedCallThatThrowsDoesNotStopTheOthers) {
  bool later = false;
  mainloop::post([] { throw std::runtime_error("handler failed"); });
  mainloop::post([] { throw 7; });
  mainloop::post([&] { later = true; });
  // runPending absorbs both exception types, so the third call still runs.
  EXPECT_NO_THROW(mainloop::runPending());
  EXPECT_TRUE(later);
}

TEST(MainLoop, InvokeAndWaitOnTheMainThreadRunsDirectly) {
  bool ran = false;
  mainloop::invokeAndWait([&] { ran = true; });  // queued, it would not have run yet
  EXPECT_TRUE(ran);
}

TEST(MainLoop, InvokeAndWaitFromAnotherThreadWaitsAndPassesTheExceptionBack) {
  const std::thread::id mainThread = std::this_thread::get_id();
  std::thread::id ranOn;
  bool valueSeenAfterReturn = false;
  std::string caught;
  std::atomic<bool> done{false};
  std::thread caller([&] {
    int value = 0;
    mainloop::invokeAndWait([&] {
      ranOn = std::this_thread::get_id();
      value = 5;
    });
    // invokeAndWait returns only after the call has finished, so the write to value is visible
    // here.
    valueSeenAfterReturn = value == 5;
    try {
      mainloop::invokeAndWait([] { throw std::runtime_error("refused"); });
    } catch (const std::runtime_error& e) {
      caught = e.what();
    }
    done = true;
    // notify wakes serveUntil so that it rechecks done.
    mainloop::notify();
  });
  mainloop::serveUntil([&] { return done.load(); });
  caller.join();

  EXPECT_EQ(ranOn, mainThread);
  EXPECT_TRUE(valueSeenAfterReturn);
  EXPECT_EQ(caught, "refused");
}

TEST(MainLoop, ServeUntilMissesNoChangeMadeOnAnotherThread) {
  // Each round, the flag is set and notified between the check and the sleep at some
  // point; a lost wake-up would hang here until the test's time limit.
  for (int round = 0; round < 200; ++round) {
    std::atomic<bool> flag{false};
    std::thread setter([&] {
      flag = true;
      mainloop::notify();
    });
    // flag is atomic because setter writes it while serveUntil reads it.
    mainloop::serveUntil([&] { return flag.load(); });
    setter.join();
  }
  SUCCEED();
}

TEST(MainLoop, TheQtEventLoopRunsPostedCalls) {
  QEventLoop loop;
  std::atomic<bool> ran{false};
  std::thread poster([&] {
    mainloop::post([&] {
      ran = true;
      loop.quit();
    });
  });
  // exec returns only when the posted call quits the loop, which shows the Qt loop ran the call.
  loop.exec();
  poster.join();
  EXPECT_TRUE(ran);
}

}  // namespace
