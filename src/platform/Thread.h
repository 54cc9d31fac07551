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

// A handle that learns when its thread object is gone (FreeOnTerminate), instead of
// dangling. Main thread only.
class ThreadRef {
 public:
  ThreadRef() = default;
  ThreadRef(Thread* thread);  // NOLINT: assigned from a fresh thread
  Thread* get() const;
  bool alive() const { return get() != nullptr; }
  explicit operator bool() const { return alive(); }
  void reset() { slot_.reset(); }

 private:
  std::shared_ptr<Thread*> slot_;
};

class Thread {
 public:
  Thread();
  virtual ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // "Created running" is construct, then start(); "created suspended" starts on resume().
  void start();
  // Starts a thread never started, or lets a suspended one go on. A resume that comes
  // before the thread's suspend() is remembered, and that suspend() returns at once.
  void resume();
  bool isSuspended() const { return suspended_; }

  void terminate() { terminated_ = true; }
  bool terminated() const { return terminated_; }
  bool finished() const { return finished_; }

  // Main thread only: blocks until execute() has ended and the end handler has run,
  // meanwhile running the calls the thread queues for the main thread.
  void waitFor();

  // Runs on the main thread after execute() ends, even when execute() threw.
  std::function<void()> OnTerminate;
  // The thread object deletes itself after OnTerminate.
  bool FreeOnTerminate = false;

  // A nice-value hint: 0 normal, positive lower.
  void setPriority(int nice) { priority_ = nice; }

  // Ends every live thread: terminate, resume the suspended, wait serving their calls.
  static void shutdownAll();

 protected:
  virtual void execute() = 0;
  // Runs fn on the main thread and waits for it (directly when already there).
  void synchronize(const std::function<void()>& fn);
  // From the thread itself: waits until resume().
  void suspend();

 private:
  friend class ThreadRef;
  void run();
  void finish();

  std::thread thread_;
  std::shared_ptr<Thread*> slot_;
  std::mutex mutex_;
  std::condition_variable resumed_;
  std::atomic<bool> started_{false};
  std::atomic<bool> suspended_{false};
  std::atomic<bool> terminated_{false};
  std::atomic<bool> finished_{false};
  std::atomic<bool> handlerDone_{false};
  bool resumePending_ = false;
  int priority_ = 0;
};

}  // namespace platform
