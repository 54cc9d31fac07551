#include "platform/MainLoop.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace platform::mainloop {

namespace {
struct State {
  std::mutex mutex;
  std::condition_variable posted;
  std::deque<std::function<void()>> queue;
  std::function<void()> wake;
  std::thread::id mainThread = std::this_thread::get_id();
  unsigned notifications = 0;
};

State& state() {
  static State s;
  return s;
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
    ++s.notifications;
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
  State& s = state();
  bool ran = false;
  for (;;) {
    std::function<void()> fn;
    {
      std::lock_guard lock(s.mutex);
      if (s.queue.empty()) return ran;
      fn = std::move(s.queue.front());
      s.queue.pop_front();
    }
    fn();
    ran = true;
  }
}

void waitForPosted(std::chrono::milliseconds timeout) {
  State& s = state();
  std::unique_lock lock(s.mutex);
  if (!s.queue.empty()) return;
  const unsigned seen = s.notifications;
  s.posted.wait_for(lock, timeout, [&] { return s.notifications != seen || !s.queue.empty(); });
}

void notify() {
  State& s = state();
  {
    std::lock_guard lock(s.mutex);
    ++s.notifications;
  }
  s.posted.notify_all();
}

}  // namespace platform::mainloop
