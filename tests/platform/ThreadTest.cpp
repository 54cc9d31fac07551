/*
 * Tests platform::Thread, mostly through FnThread, which runs a given function as the work. The
 * areas covered are: start and resume, synchronize calls served on the main thread, terminate and
 * the terminated flag, and the end handler, which runs once on the main thread whichever way the
 * work ends. Suspend is also covered, including a resume that arrives early, as are priority hints
 * applied as nice values. The main loop carries synchronize calls and end notices, and waitFor on
 * the main thread serves them while it waits.
 */
#include "platform/Thread.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "FnThread.h"
#include "Gate.h"
#include "platform/MainLoop.h"

namespace {

using testing_support::FnThread;
using testing_support::Gate;

int niceOfThisThread() {
  // getpriority can return -1 as a valid nice value, so errno is cleared first and checked after
  // to tell a failure from a nice of -1.
  errno = 0;
  // On Linux, PRIO_PROCESS with who 0 names the calling thread, not the whole process.
  const int nice = getpriority(PRIO_PROCESS, 0);
  EXPECT_EQ(errno, 0);
  return nice;
}

void spinUntil(const std::function<bool()>& done) {
  while (!done()) std::this_thread::yield();
}

// Sets a member in its constructor body, after the Thread part exists: a thread that
// ran early would see it unset (or call the pure execute()).
class SetUpInConstructor : public platform::Thread {
 public:
  SetUpInConstructor() { parameter = "set up"; }
  std::string parameter;
  std::string seen;
  std::atomic<int> runs{0};

 protected:
  void execute() override {
    seen = parameter;
    ++runs;
  }
};

class ThreadStart : public testing::TestWithParam<bool> {};

TEST_P(ThreadStart, RunsOnlyOnceStartedOrResumedAndSeesItsWholeObject) {
  const bool createdSuspended = GetParam();
  // A freshly made thread reports itself suspended; nothing runs until start() or resume().
  SetUpInConstructor thread;
  EXPECT_TRUE(thread.isSuspended());
  // Running pending main-loop work must not start it either.
  platform::mainloop::runPending();
  EXPECT_EQ(thread.runs, 0);
  EXPECT_FALSE(thread.finished());

  if (createdSuspended)
    thread.resume();
  else
    thread.start();
  thread.start();  // a second start changes nothing
  thread.waitFor();

  EXPECT_EQ(thread.runs, 1);
  EXPECT_EQ(thread.seen, "set up");
  EXPECT_TRUE(thread.finished());
  // After finishing, the thread no longer reports itself suspended, though it started out so.
  EXPECT_FALSE(thread.isSuspended());
}

INSTANTIATE_TEST_SUITE_P(CreatedRunningOrSuspended, ThreadStart, testing::Bool());

TEST(Thread, SynchronizeRunsOnTheMainThreadAndWaitsWhileWaitForServesIt) {
  const std::thread::id mainThread = std::this_thread::get_id();
  std::vector<int> order;
  std::vector<std::thread::id> ranOn;
  std::atomic<bool> eachCallDoneOnReturn{true};

  FnThread thread([&](FnThread& self) {
    for (int i = 0; i < 3; ++i) {
      // i is captured by value, because the loop variable changes while the call waits to be
      // served.
      self.synchronize([&, i] {
        order.push_back(i);
        ranOn.push_back(std::this_thread::get_id());
      });
      // When synchronize returns, the call it handed over must already have run, so order holds i
      // + 1 entries.
      if (order.size() != size_t(i + 1)) eachCallDoneOnReturn = false;
    }
  });
  thread.start();
  thread.waitFor();  // returns although its worker waits in synchronize three times

  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(ranOn, std::vector<std::thread::id>(3, mainThread));
  EXPECT_TRUE(eachCallDoneOnReturn);
}

TEST(Thread, SynchronizeOnTheMainThreadRunsDirectly) {
  FnThread thread([](FnThread&) {});
  bool ran = false;
  thread.synchronize([&] { ran = true; });  // queued, it would not have run yet
  EXPECT_TRUE(ran);
}

TEST(Thread, TerminateIsSeenByTheWork) {
  Gate running;
  FnThread thread([&](FnThread& self) {
    running.open();
    // Spins until terminate() on the main thread sets the flag.
    spinUntil([&] { return self.terminated(); });
  });
  EXPECT_FALSE(thread.terminated());
  thread.start();
  running.wait();
  thread.terminate();
  thread.waitFor();
  EXPECT_TRUE(thread.terminated());
  EXPECT_TRUE(thread.finished());
}

enum class WorkEnd { Returns, ThrowsStdException, ThrowsSomethingElse };

// Gives gtest a readable name for each parameter in its output.
void PrintTo(WorkEnd end, std::ostream* os) {
  *os << (end == WorkEnd::Returns              ? "returns"
          : end == WorkEnd::ThrowsStdException ? "throws std::exception"
                                               : "throws an int");
}

class EndHandler : public testing::TestWithParam<WorkEnd> {};

TEST_P(EndHandler, RunsOnceOnTheMainThreadAfterTheWork) {
  const WorkEnd end = GetParam();
  const std::thread::id mainThread = std::this_thread::get_id();
  FnThread thread([end](FnThread&) {
    // An exception leaving the work must still end the thread and lead to one end handler call.
    if (end == WorkEnd::ThrowsStdException) throw std::runtime_error("work failed");
    if (end == WorkEnd::ThrowsSomethingElse) throw 42;
  });
  int calls = 0;
  bool onMainThread = false;
  bool afterWork = false;
  thread.OnTerminate = [&] {
    ++calls;
    onMainThread = std::this_thread::get_id() == mainThread;
    // finished() must already be true when the handler runs.
    afterWork = thread.finished();
    thread.waitFor();  // inside its own end handler: returns at once
  };
  thread.start();
  thread.waitFor();
  // Delivers the end handler if waitFor has not already done so; either way calls must end at 1.
  platform::mainloop::runPending();

  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(onMainThread);
  EXPECT_TRUE(afterWork);
}

INSTANTIATE_TEST_SUITE_P(EveryWayTheWorkEnds, EndHandler,
                         testing::Values(WorkEnd::Returns, WorkEnd::ThrowsStdException,
                                         WorkEnd::ThrowsSomethingElse));

TEST(Thread, WaitForOffTheMainThreadReturnsAfterTheEndHandler) {
  FnThread thread([](FnThread&) {});
  std::atomic<bool> handled{false};
  thread.OnTerminate = [&] { handled = true; };
  thread.start();
  std::atomic<bool> handledWhenWaitReturned{false};
  std::thread waiter([&] {
    // Off the main thread, waitFor must not return before the main thread has run the end handler,
    // which it does inside its own waitFor below.
    thread.waitFor();
    handledWhenWaitReturned = handled.load();
  });
  thread.waitFor();
  waiter.join();
  EXPECT_TRUE(handledWhenWaitReturned);
}

class SuspendResume : public testing::TestWithParam<bool> {};

TEST_P(SuspendResume, SuspendWaitsUntilResumed) {
  const bool resumeFromAnotherThread = GetParam();
  std::atomic<int> phase{0};
  FnThread thread([&](FnThread& self) {
    phase = 1;
    self.suspend();
    phase = 2;
  });
  thread.start();
  spinUntil([&] { return thread.isSuspended(); });
  EXPECT_EQ(phase, 1);

  if (resumeFromAnotherThread)
    std::thread([&] { thread.resume(); }).join();
  else
    thread.resume();
  thread.waitFor();
  EXPECT_EQ(phase, 2);
  EXPECT_FALSE(thread.isSuspended());
}

INSTANTIATE_TEST_SUITE_P(FromMainOrAnotherThread, SuspendResume, testing::Bool());

TEST(Thread, AResumeBeforeTheSuspendIsRememberedOnce) {
  Gate resumed;
  std::atomic<int> phase{0};
  FnThread thread([&](FnThread& self) {
    resumed.wait();
    self.suspend();  // the earlier resume lets this one through
    phase = 1;
    self.suspend();  // nothing left over: this one waits
    phase = 2;
  });
  thread.start();
  thread.resume();
  resumed.open();
  // finished() is accepted too, so a run that never suspends fails on the checks below rather than
  // hanging.
  spinUntil([&] { return thread.isSuspended() || thread.finished(); });
  EXPECT_EQ(phase, 1);
  EXPECT_TRUE(thread.isSuspended());

  // Resumes in a loop until the work finishes, so the test does not hang on the exact moment the
  // second suspend begins.
  spinUntil([&] {
    thread.resume();
    return thread.finished();
  });
  thread.waitFor();
  EXPECT_EQ(phase, 2);
}

TEST(Thread, SuspendOffItsOwnThreadDoesNotBlock) {
  Gate release;
  FnThread thread([&](FnThread&) { release.wait(); });
  thread.suspend();  // not started
  thread.start();
  thread.suspend();  // running, but this is the main thread
  // The suspend from the main thread did not park the worker.
  EXPECT_FALSE(thread.isSuspended());
  release.open();
  thread.waitFor();
}

struct PriorityCase {
  int hint;
  bool setWhileRunning;
};

void PrintTo(const PriorityCase& c, std::ostream* os) {
  *os << "nice " << c.hint << (c.setWhileRunning ? " set while running" : " set before start");
}

class ThreadPriority : public testing::TestWithParam<PriorityCase> {};

TEST_P(ThreadPriority, IsANiceValueRelativeToTheStarter) {
  const PriorityCase c = GetParam();
  const int base = niceOfThisThread();
  Gate prioritySet;
  // -100 lies outside nice values -20 to 19, so it shows the work never stored a value.
  std::atomic<int> seen{-100};
  FnThread thread([&](FnThread&) {
    prioritySet.wait();
    seen = niceOfThisThread();
  });
  if (!c.setWhileRunning) thread.setPriority(c.hint);
  thread.start();
  if (c.setWhileRunning) thread.setPriority(c.hint);
  prioritySet.open();
  thread.waitFor();

  // priority() returns the hint as set, not the resulting nice value.
  EXPECT_EQ(thread.priority(), c.hint);
  // The wanted nice is the starter's value plus the hint, clipped to -20..19: a base of 0 with
  // hint 3 wants 3, and a base of 18 with hint 3 wants 19.
  const int wanted = std::clamp(base + c.hint, -20, 19);
  if (c.hint >= 0) {
    EXPECT_EQ(seen, wanted);
  } else {
    // Raising needs a privilege the process may lack; then the hint is ignored.
    EXPECT_TRUE(seen == wanted || seen == base) << "nice " << seen;
  }
}

// The hints cover zero, lowering before start, lowering while running, and a raise by 1.
INSTANTIATE_TEST_SUITE_P(Hints, ThreadPriority,
                         testing::Values(PriorityCase{0, false}, PriorityCase{3, false},
                                         PriorityCase{5, true}, PriorityCase{-1, false}));

}  // namespace
