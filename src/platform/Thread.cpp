#include "platform/Thread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>
#include <vector>

#include "platform/Guarded.h"
#include "platform/MainLoop.h"

namespace platform {

// What outlives a thread object: the handles' view of it and how far its end has come.
struct ThreadLife {
  explicit ThreadLife(Thread* thread) : object(thread) {}

  std::atomic<Thread*> object;
  // Set on the main thread when the end handler begins.
  std::atomic<bool> endStarted{false};
  // The work deleted its own object; its thread must not touch it any more.
  std::atomic<bool> deletedByItsWork{false};

  // Ended: the end handler has run, or the object is gone. Waiters off the main
  // thread sleep on this; the main thread is woken through the main loop.
  void markEnded() {
    {
      std::lock_guard lock(mutex);
      ended = true;
    }
    changed.notify_all();
    mainloop::notify();
  }
  void waitEnded() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return ended; });
  }

 private:
  std::mutex mutex;
  std::condition_variable changed;
  bool ended = false;
};

namespace {

// Every thread object that exists, so shutdown can end them all. An object removes
// itself under this lock before any of its members go, so whoever holds the lock may
// touch the Thread part of every listed object.
std::mutex registryMutex;
std::vector<Thread*>& liveThreads() {
  static std::vector<Thread*> threads;
  return threads;
}

int currentThreadId() { return static_cast<int>(syscall(SYS_gettid)); }

int currentNice() {
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, 0);  // Linux: the calling thread
  return errno != 0 ? 0 : nice;
}

}  // namespace

ThreadRef::ThreadRef(Thread* thread) : life_(thread ? thread->life_ : nullptr) {}

Thread* ThreadRef::get() const { return life_ ? life_->object.load() : nullptr; }

Thread::Thread() : life_(std::make_shared<ThreadLife>(this)) {
  std::lock_guard lock(registryMutex);
  liveThreads().push_back(this);
}

Thread::~Thread() {
  {
    std::lock_guard lock(registryMutex);
    auto& threads = liveThreads();
    threads.erase(std::remove(threads.begin(), threads.end(), this), threads.end());
    life_->object = nullptr;
  }
  life_->markEnded();
  joinOrDetach();
}

void Thread::joinOrDetach() {
  if (!thread_.joinable()) return;
  // Deleted by its own work: std::thread cannot join itself.
  if (onOwnThread()) {
    life_->deletedByItsWork = true;
    thread_.detach();
    return;
  }
  if (!finished_) {
    std::fprintf(stderr, "a thread object was deleted while its thread still ran\n");
    terminate();
    release();
    // The thread may be waiting in synchronize() for this very thread.
    if (mainloop::isMainThread()) mainloop::serveUntil([this] { return finished_.load(); });
  }
  thread_.join();
}

bool Thread::onOwnThread() const {
  std::lock_guard lock(mutex_);
  return thread_.get_id() == std::this_thread::get_id();
}

void Thread::start() {
  if (started_.exchange(true)) return;
  try {
    // run() waits for this lock, so thread_ is set before the work can end.
    std::lock_guard lock(mutex_);
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error& e) {
    // The work never runs, but its end handler does, so a caller's busy state ends.
    std::fprintf(stderr, "could not start a thread: %s\n", e.what());
    finished_ = true;
    mainloop::post([life = life_] {
      if (Thread* self = life->object) self->finish();
    });
  }
  mainloop::notify();
}

void Thread::resume() {
  if (!started_) {
    start();
    return;
  }
  {
    std::lock_guard lock(mutex_);
    resumePending_ = true;
  }
  resumed_.notify_all();
}

void Thread::release() {
  {
    std::lock_guard lock(mutex_);
    released_ = true;
  }
  resumed_.notify_all();
}

bool Thread::isSuspended() const {
  if (!started_) return true;
  std::lock_guard lock(mutex_);
  return suspended_;
}

void Thread::suspend() {
  if (!onOwnThread()) return;
  std::unique_lock lock(mutex_);
  if (!resumePending_ && !released_) {
    suspended_ = true;
    resumed_.wait(lock, [this] { return resumePending_ || released_; });
    suspended_ = false;
  }
  resumePending_ = false;
}

void Thread::synchronize(const std::function<void()>& fn) { mainloop::invokeAndWait(fn); }

void Thread::setPriority(int nice) {
  std::lock_guard lock(mutex_);
  priority_ = nice;
  if (tid_ != 0) applyPriorityLocked();
}

int Thread::priority() const {
  std::lock_guard lock(mutex_);
  return priority_;
}

void Thread::applyPriorityLocked() {
  const int nice = std::clamp(baseNice_ + priority_, -20, 19);
  // Only a hint: without the right to raise it the thread keeps its priority.
  setpriority(PRIO_PROCESS, static_cast<id_t>(tid_), nice);
}

void Thread::run() {
  const std::shared_ptr<ThreadLife> life = life_;
  {
    std::lock_guard lock(mutex_);
    tid_ = currentThreadId();
    baseNice_ = currentNice();
    if (priority_ != 0) applyPriorityLocked();
  }
  runGuarded("worker thread", [this] { execute(); });
  if (life->deletedByItsWork) return;
  {
    std::lock_guard lock(mutex_);
    tid_ = 0;
  }
  finished_ = true;
  mainloop::post([life] {
    if (Thread* self = life->object) self->finish();
  });
}

void Thread::finish() {
  const std::shared_ptr<ThreadLife> life = life_;
  life->endStarted = true;
  // A copy: the handler may delete this object, and with it OnTerminate.
  const std::function<void()> handler = OnTerminate;
  if (handler) runGuarded("end handler", handler);
  if (!life->object) return;  // deleted by the handler
  const bool freeIt = FreeOnTerminate;
  life->markEnded();
  if (freeIt) delete this;
}

void Thread::waitFor() {
  if (!started_ || onOwnThread()) return;
  const std::shared_ptr<ThreadLife> life = life_;
  if (!mainloop::isMainThread()) {
    life->waitEnded();
    return;
  }
  // The end handler runs on this thread: once it has begun, it is done or we are in it.
  mainloop::serveUntil([&life] { return !life->object || life->endStarted; });
}

bool Thread::endEveryStartedThread() {
  std::lock_guard lock(registryMutex);
  bool any = false;
  for (Thread* thread : liveThreads()) {
    if (!thread->started_ || thread->life_->endStarted) continue;
    thread->terminate();
    thread->release();
    any = true;
  }
  return any;
}

void Thread::shutdownAll() {
  mainloop::serveUntil([] { return !endEveryStartedThread(); });
}

}  // namespace platform
