#include "platform/Thread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <vector>

#include "platform/MainLoop.h"

namespace platform {

namespace {
// Every thread object that exists, so shutdown can end them all.
std::mutex registryMutex;
std::vector<Thread*>& liveThreads() {
  static std::vector<Thread*> threads;
  return threads;
}
}  // namespace

ThreadRef::ThreadRef(Thread* thread) : slot_(thread ? thread->slot_ : nullptr) {}

Thread* ThreadRef::get() const { return slot_ ? *slot_ : nullptr; }

Thread::Thread() : slot_(std::make_shared<Thread*>(this)) {
  std::lock_guard lock(registryMutex);
  liveThreads().push_back(this);
}

Thread::~Thread() {
  *slot_ = nullptr;
  {
    std::lock_guard lock(registryMutex);
    auto& threads = liveThreads();
    threads.erase(std::remove(threads.begin(), threads.end(), this), threads.end());
  }
  if (thread_.joinable()) {
    if (thread_.get_id() == std::this_thread::get_id())
      thread_.detach();
    else
      thread_.join();
  }
}

void Thread::start() {
  if (started_.exchange(true)) return;
  thread_ = std::thread([this] { run(); });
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

void Thread::suspend() {
  std::unique_lock lock(mutex_);
  suspended_ = true;
  resumed_.wait(lock, [this] { return resumePending_; });
  resumePending_ = false;
  suspended_ = false;
}

void Thread::synchronize(const std::function<void()>& fn) { mainloop::invokeAndWait(fn); }

void Thread::run() {
  if (priority_ != 0) setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), priority_);
  try {
    execute();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "worker thread ended by an exception: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "worker thread ended by an exception\n");
  }
  finished_ = true;
  mainloop::post([slot = slot_] {
    if (Thread* self = *slot) self->finish();
  });
}

void Thread::finish() {
  if (OnTerminate) {
    try {
      OnTerminate();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "end handler threw: %s\n", e.what());
    }
  }
  handlerDone_ = true;
  mainloop::notify();
  if (FreeOnTerminate) delete this;
}

void Thread::waitFor() {
  if (!started_) return;
  // The object may free itself inside finish(); watch it through the slot.
  std::shared_ptr<Thread*> slot = slot_;
  while (*slot && !(*slot)->handlerDone_) {
    if (!mainloop::runPending()) mainloop::waitForPosted(std::chrono::milliseconds(20));
  }
}

void Thread::shutdownAll() {
  std::vector<ThreadRef> refs;
  {
    std::lock_guard lock(registryMutex);
    for (Thread* t : liveThreads()) {
      if (!t->started_) continue;
      t->terminate();
      refs.emplace_back(t);
    }
  }
  for (ThreadRef& ref : refs) {
    while (Thread* t = ref.get()) {
      if (t->handlerDone_) break;
      t->resume();
      if (!mainloop::runPending()) mainloop::waitForPosted(std::chrono::milliseconds(20));
    }
  }
}

}  // namespace platform
