#pragma once
// Worker threads in the manner the editor's commands expect: built completely before
// they run, a main-thread end handler (OnTerminate) that runs even when the work threw,
// optional self-deletion afterwards, synchronize() to run a step on the main thread,
// and a thread that may suspend itself until someone resumes it.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {

class Thread;
struct ThreadLife;

// A handle that learns when its thread object is gone (FreeOnTerminate, or deleted by
// its owner), instead of dangling. Use the pointer it gives on the main thread only.
class ThreadRef {
 public:
  ThreadRef() = default;
  ThreadRef(Thread* thread);  // NOLINT: assigned from a fresh thread
  Thread* get() const;
  bool alive() const { return get() != nullptr; }
  explicit operator bool() const { return alive(); }
  void reset() { life_.reset(); }

 private:
  std::shared_ptr<ThreadLife> life_;
};

class Thread {
 public:
  Thread();
  // Delete a started thread on the main thread (or let FreeOnTerminate do it), since its
  // end handler runs there. An owner that deletes a thread which may still run should
  // terminate(), resume() and waitFor() it first: this destructor does the same to avoid
  // a deadlock, but by then the derived part is already gone. An end handler that has
  // not run yet is dropped. Deleting the thread from its own OnTerminate is fine; a
  // thread never started never frees itself.
  virtual ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // "Created running" is construct, then start(); "created suspended" starts on resume().
  void start();
  // Starts a thread never started, or lets a suspended one go on; from any thread. A
  // resume that comes before the thread's suspend() is remembered, and that suspend()
  // returns at once.
  void resume();
  // True while the thread waits in suspend(), and before it has been started.
  bool isSuspended() const;

  void terminate() { terminated_ = true; }
  bool terminated() const { return terminated_; }
  // execute() has ended.
  bool finished() const { return finished_; }

  // Blocks until execute() has ended and the end handler has run (or the object is
  // gone). On the main thread it meanwhile runs the calls threads queue for it, so a
  // worker waiting in synchronize() cannot deadlock it. Returns at once for a thread
  // never started, when called by the thread itself, and inside its own end handler.
  void waitFor();

  // Runs on the main thread after execute() ends, even when execute() threw.
  std::function<void()> OnTerminate;
  // The thread object deletes itself after OnTerminate.
  bool FreeOnTerminate = false;

  // A nice-value hint relative to the thread that started it: 0 normal, positive lower,
  // negative higher. A raise the process may not make is ignored.
  void setPriority(int nice);
  int priority() const;

  // Main thread: ends every live thread that has started: terminate, release the
  // suspended (their suspend() no longer waits), and wait serving their calls until
  // their end handlers have run; also threads started meanwhile, e.g. by an end handler.
  static void shutdownAll();

 protected:
  virtual void execute() = 0;
  // Runs fn on the main thread and waits for it (directly when already there).
  void synchronize(const std::function<void()>& fn);
  // From the thread itself: waits until resume(). Does nothing on any other thread.
  void suspend();

 private:
  friend class ThreadRef;
  void run();
  void finish();
  void release();
  void applyPriorityLocked();
  void joinOrDetach();
  bool onOwnThread() const;
  static bool endEveryStartedThread();

  std::shared_ptr<ThreadLife> life_;
  std::thread thread_;
  // Guards thread_ while it starts, the suspension state and the priority.
  mutable std::mutex mutex_;
  std::condition_variable resumed_;
  std::atomic<bool> started_{false};
  std::atomic<bool> finished_{false};
  std::atomic<bool> terminated_{false};
  bool suspended_ = false;
  bool resumePending_ = false;
  bool released_ = false;
  int priority_ = 0;
  int tid_ = 0;  // the kernel's id while run() runs, else 0
  int baseNice_ = 0;
};

}  // namespace platform
