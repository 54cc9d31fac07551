// When a thread object goes: freed by itself, deleted by its owner early or from its own
// end handler, and everything ended at shutdown. Run under ASan, a use after free fails.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FnThread.h"
#include "Gate.h"
#include "platform/MainLoop.h"
#include "platform/Thread.h"

namespace {

using platform::ThreadRef;
using testing_support::FnThread;
using testing_support::Gate;

// Appends "deleted" to the shared list when destroyed, so a test can order the deletion against
// the end handler.
class NotesItsEnd : public FnThread {
 public:
  NotesItsEnd(std::vector<std::string>& events, std::function<void(FnThread&)> work)
      : FnThread(std::move(work)), events_(events) {}
  ~NotesItsEnd() override { events_.push_back("deleted"); }

 private:
  // A reference: the vector must outlive the thread object.
  std::vector<std::string>& events_;
};

TEST(ThreadLifetime, FreeOnTerminateDeletesAfterTheHandlerAndHandlesSeeItGone) {
  std::vector<std::string> events;
  auto* thread = new NotesItsEnd(events, [](FnThread&) {});
  // With FreeOnTerminate the object deletes itself after its end handler; the handler tests ref to
  // show the object is still alive while it runs.
  thread->FreeOnTerminate = true;
  const ThreadRef ref(thread);
  // A copy of the handle must see the object go just as the original does.
  const ThreadRef copy = ref;
  thread->OnTerminate = [&] { events.push_back(ref ? "handler, alive" : "handler, gone"); };
  EXPECT_EQ(ref.get(), thread);

  thread->start();
  // serveUntil runs main-loop work, where the end handler and the self-delete happen, until the
  // handle reports the object gone.
  platform::mainloop::serveUntil([&] { return !ref; });

  EXPECT_EQ(events, (std::vector<std::string>{"handler, alive", "deleted"}));
  EXPECT_FALSE(ref);
  EXPECT_FALSE(copy.alive());
  EXPECT_EQ(copy.get(), nullptr);
}

TEST(ThreadLifetime, WaitForReturnsWhenTheThreadFreesItself) {
  std::vector<std::string> events;
  auto* thread = new NotesItsEnd(events, [](FnThread&) {});
  thread->FreeOnTerminate = true;
  thread->start();
  // waitFor must return even though the object it was called on has freed itself by then; the test
  // does not touch thread afterwards.
  thread->waitFor();
  EXPECT_EQ(events, std::vector<std::string>{"deleted"});
}

TEST(ThreadLifetime, DeletedByItsOwnerBeforeItsEndHandlerDropsTheHandler) {
  auto thread = std::make_unique<FnThread>([](FnThread&) {});
  bool handled = false;
  thread->OnTerminate = [&] { handled = true; };
  const ThreadRef ref(thread.get());
  thread->start();
  while (!thread->finished()) std::this_thread::yield();

  thread.reset();  // joins: its end is queued by now
  EXPECT_FALSE(ref);
  // runPending returns true here, yet the handler of the already deleted object must not run.
  EXPECT_TRUE(platform::mainloop::runPending());
  EXPECT_FALSE(handled);
}

TEST(ThreadLifetime, DeletedFromItsOwnEndHandler) {
  auto owner = std::make_unique<FnThread>([](FnThread&) {});
  const ThreadRef ref(owner.get());
  const std::string word = "kept";
  std::string after;
  // The handler outlives the object that held it.
  owner->OnTerminate = [&owner, &after, word] {
    // The running handler belongs to the object being deleted here; reading the by-value capture
    // word afterwards works only if the handler being called is kept alive apart from that object,
    // and under ASan a use after free would fail.
    owner.reset();
    after = word;
  };
  owner->start();
  platform::mainloop::serveUntil([&] { return !ref; });
  EXPECT_EQ(after, "kept");
}

// Deletes itself from its own work; the thread then must not touch the object again.
class DeletesItself : public platform::Thread {
 public:
  explicit DeletesItself(Gate& deleted) : deleted_(deleted) {}

 protected:
  void execute() override {
    // The reference is copied to a local before delete this, because deleted_ is gone after it.
    Gate& deleted = deleted_;
    delete this;
    // Opening the gate after the delete tells the test the object is gone; the Thread machinery
    // must then finish without touching it.
    deleted.open();
  }

 private:
  Gate& deleted_;
};

TEST(ThreadLifetime, DeletedByItsOwnWork) {
  Gate deleted;
  auto* thread = new DeletesItself(deleted);
  bool handled = false;
  thread->OnTerminate = [&] { handled = true; };
  const ThreadRef ref(thread);
  thread->start();
  deleted.wait();
  EXPECT_FALSE(ref);
  // The end handler was held by the deleted object, so running pending work must not call it.
  platform::mainloop::runPending();
  EXPECT_FALSE(handled);
}

// Deleted while its work still runs. The work keeps what it needs in locals: the
// derived part is gone while the Thread part ends it.
struct Probe {
  Gate entered;
  std::atomic<bool> synchronized{false};
  std::atomic<bool> sawTerminated{false};
};

class StillWorking : public platform::Thread {
 public:
  StillWorking(Probe& probe, bool viaSynchronize) : probe_(probe), sync_(viaSynchronize) {}

 protected:
  void execute() override {
    // Both values move into locals before the gate opens, because the owner may delete the object
    // as soon as it passes entered.
    Probe& probe = probe_;
    const bool viaSynchronize = sync_;
    probe.entered.open();
    // The work either waits on the main thread inside synchronize or suspends; deleting the object
    // must release it in both cases.
    if (viaSynchronize)
      synchronize([&probe] { probe.synchronized = true; });
    else
      suspend();
    // terminated() runs while the object is being destroyed and must report true, set by the
    // destruction.
    probe.sawTerminated = terminated();
  }

 private:
  Probe& probe_;
  const bool sync_;
};

class DeletedWhileRunning : public testing::TestWithParam<bool> {};

TEST_P(DeletedWhileRunning, TheOwnerDoesNotDeadlock) {
  const bool viaSynchronize = GetParam();
  Probe probe;
  auto thread = std::make_unique<StillWorking>(probe, viaSynchronize);
  thread->start();
  probe.entered.wait();
  // In the suspend case the test waits until the worker is really suspended, so the delete finds
  // it there.
  if (!viaSynchronize)
    while (!thread->isSuspended()) std::this_thread::yield();

  // Destroying the object must end it and join without deadlock; in the synchronize case the
  // pending call must still have run by the time reset returns.
  thread.reset();

  EXPECT_EQ(probe.synchronized, viaSynchronize);
  EXPECT_TRUE(probe.sawTerminated);
}

INSTANTIATE_TEST_SUITE_P(SuspendedOrInSynchronize, DeletedWhileRunning, testing::Bool());

TEST(ThreadLifetime, ShutdownEndsEveryStartedThreadAlsoOnesStartedMeanwhile) {
  int handlers = 0;
  std::atomic<int> synchronizedCalls{0};
  // Suspends again after every resume until terminated() is true, so a resume alone never ends the
  // work.
  auto suspendsUntilTerminated = [](FnThread& self) {
    while (!self.terminated()) self.suspend();
  };

  auto* suspended = new FnThread(suspendsUntilTerminated);
  suspended->FreeOnTerminate = true;
  suspended->OnTerminate = [&] { ++handlers; };
  const ThreadRef suspendedRef(suspended);

  Gate synchronizing;
  FnThread busy([&](FnThread& self) {
    synchronizing.open();
    // The first call waits for the shutdown to serve it.
    do {
      self.synchronize([&] { ++synchronizedCalls; });
    } while (!self.terminated());
  });
  busy.OnTerminate = [&] { ++handlers; };

  // Its end handler starts another thread while the shutdown runs.
  ThreadRef startedLate;
  auto* starter = new FnThread(suspendsUntilTerminated);
  starter->FreeOnTerminate = true;
  starter->OnTerminate = [&] {
    ++handlers;
    auto* late = new FnThread(suspendsUntilTerminated);
    late->FreeOnTerminate = true;
    late->OnTerminate = [&] { ++handlers; };
    startedLate = late;
    late->start();
  };
  const ThreadRef starterRef(starter);

  // Never started: shutdown must neither run it nor call its end handler.
  FnThread neverStarted([](FnThread&) {});
  bool neverStartedHandled = false;
  neverStarted.OnTerminate = [&] { neverStartedHandled = true; };

  suspended->start();
  starter->start();
  busy.start();
  synchronizing.wait();
  while (!suspendedRef.get()->isSuspended()) std::this_thread::yield();

  // Must end all four started threads (suspended, starter, busy and late, the one started by
  // starter's handler during the shutdown) and run each end handler once, serving busy's pending
  // synchronize along the way.
  platform::Thread::shutdownAll();

  // Four handlers: suspended, starter, busy and late; neverStarted adds none.
  EXPECT_EQ(handlers, 4);
  EXPECT_FALSE(suspendedRef);
  EXPECT_FALSE(starterRef);
  EXPECT_FALSE(startedLate);
  EXPECT_TRUE(busy.finished());
  EXPECT_TRUE(busy.terminated());
  EXPECT_GE(synchronizedCalls, 1);
  EXPECT_FALSE(neverStarted.finished());
  EXPECT_FALSE(neverStartedHandled);
}

TEST(ThreadLifetime, ThreadsComeAndGoOnOtherThreadsWhileShutdownScans) {
  // Worker threads make, start and free threads while the main thread keeps calling shutdownAll;
  // under ASan a scan that touched an object being freed would fail.
  constexpr int kWorkers = 4;
  constexpr int kRounds = 50;
  int handlers = 0;
  std::atomic<int> workersDone{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w) {
    workers.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        FnThread unstarted([](FnThread&) {});
        auto* freed = new FnThread([](FnThread&) {});
        freed->FreeOnTerminate = true;
        freed->OnTerminate = [&] { ++handlers; };  // main thread only
        freed->start();
      }
      ++workersDone;
      // Wakes the main loop after a worker's last round.
      platform::mainloop::notify();
    });
  }
  while (workersDone < kWorkers) platform::Thread::shutdownAll();
  for (std::thread& worker : workers) worker.join();
  // A last call after the joins delivers end notices of threads that finished since, so handlers
  // reaches 4 × 50 = 200.
  platform::Thread::shutdownAll();
  EXPECT_EQ(handlers, kWorkers * kRounds);
}

}  // namespace
