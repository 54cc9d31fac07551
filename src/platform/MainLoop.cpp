#include "platform/MainLoop.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/Guarded.h"

namespace platform::mainloop {

namespace {
struct State {
  std::mutex mutex;
  std::condition_variable posted;
  std::deque<std::function<void()>> queue;
  std::function<void()> wake;
  std::thread::id mainThread = std::this_thread::get_id();
  // Counts posts and notifications, so a waiter that read it before checking its
  // condition cannot miss a change made after the check.
  unsigned long changes = 0;
};

State& state() {
  static State s;
  return s;
}

// Made while the program starts, on its main thread: a worker that posts before the main
// thread has asked anything must not be taken for the main thread.
[[maybe_unused]] const State& startUpState = state();

unsigned long changesSoFar() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  return s.changes;
}

void waitForChangeSince(unsigned long seen) {
  State& s = state();
  std::unique_lock lock(s.mutex);
  s.posted.wait(lock, [&] { return s.changes != seen; });
}

// Runs the oldest queued call; false when the queue was empty.
bool runOne() {
  State& s = state();
  std::function<void()> fn;
  {
    std::lock_guard lock(s.mutex);
    if (s.queue.empty()) return false;
    fn = std::move(s.queue.front());
    s.queue.pop_front();
  }
  runGuarded("main-thread call", fn);
  return true;
}
}  // namespace

void install(std::function<void()> wake) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.wake = std::move(wake);
  s.mainThread = std::this_thread::get_id();
}

bool isMainThread() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  return std::this_thread::get_id() == s.mainThread;
}

void post(std::function<void()> fn) {
  State& s = state();
  std::function<void()> wake;
  {
    std::lock_guard lock(s.mutex);
    s.queue.push_back(std::move(fn));
    ++s.changes;
    wake = s.wake;
  }
  s.posted.notify_all();
  if (wake) wake();
}

void invokeAndWait(const std::function<void()>& fn) {
  if (isMainThread()) {
    fn();
    return;
  }
  struct Call {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::exception_ptr error;
  };
  auto call = std::make_shared<Call>();
  post([call, &fn] {
    try {
      fn();
    } catch (...) {
      call->error = std::current_exception();
    }
    {
      std::lock_guard lock(call->mutex);
      call->finished = true;
    }
    call->done.notify_all();
  });
  std::unique_lock lock(call->mutex);
  call->done.wait(lock, [&] { return call->finished; });
  if (call->error) std::rethrow_exception(call->error);
}

bool runPending() {
  if (!isMainThread()) return false;
  bool ran = false;
  while (runOne()) ran = true;
  return ran;
}

void serveUntil(const std::function<bool()>& done) {
  // Another thread only waits: the queued calls belong to the main thread.
  const bool serve = isMainThread();
  for (;;) {
    const unsigned long seen = changesSoFar();
    if (done()) return;
    if (serve && runOne()) continue;
    waitForChangeSince(seen);
  }
}

void waitForPosted(std::chrono::milliseconds timeout) {
  State& s = state();
  std::unique_lock lock(s.mutex);
  if (!s.queue.empty()) return;
  const unsigned long seen = s.changes;
  s.posted.wait_for(lock, timeout, [&] { return s.changes != seen || !s.queue.empty(); });
}

void notify() {
  State& s = state();
  {
    std::lock_guard lock(s.mutex);
    ++s.changes;
  }
  s.posted.notify_all();
}

}  // namespace platform::mainloop
