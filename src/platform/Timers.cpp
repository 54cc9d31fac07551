/*
 * Keeps one process-wide queue of one-shot callbacks, ordered by due time in microseconds and then
 * by creation id, guarded by the single mutex of a function-local static State. On the real clock,
 * each new timer arms a Qt single-shot on the main thread for the earliest due entry; when that
 * fires, runDueReal runs every due callback and then arms the next. On the manual clock nothing
 * fires by itself. advance() and step() take due callbacks one at a time and set the manual time
 * to each one's due time before running it. Callbacks always run with the lock released, so they
 * may add or cancel timers.
 */
#include "platform/Timers.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

#include "platform/MainLoop.h"

namespace platform {

struct Timers::State {
  mutable std::mutex mutex;
  bool manual = false;
  // The manual reading; useRealClock keeps it, so time goes on from it rather than jumping.
  int64_t manualNow = 0;  // microseconds
  std::chrono::steady_clock::time_point origin = std::chrono::steady_clock::now();
  Id nextId = 1;
  // Ordered by due time (microseconds), then by id: the order they were made.
  std::map<std::pair<int64_t, Id>, std::function<void()>> queue;

  // The caller must hold mutex. Real time counts from origin, which clear() and useRealClock()
  // move.
  int64_t nowLocked() const {
    if (manual) return manualNow;
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now() - origin)
        .count();
  }
  // Takes the first timer due by `until`, if any.
  std::function<void()> takeDue(int64_t until, int64_t* due) {
    std::lock_guard lock(mutex);
    // Only the earliest entry is taken, and it runs unlocked. A timer made by that callback and
    // due by `until` is found by the next call.
    if (queue.empty() || queue.begin()->first.first > until) return nullptr;
    auto first = queue.begin();
    *due = first->first.first;
    std::function<void()> fn = std::move(first->second);
    queue.erase(first);
    return fn;
  }
};

namespace {

Timers::State& state() {
  static Timers::State s;
  return s;
}

// Declared ahead because armReal and runDueReal call each other.
void runDueReal();

// Real clock, main thread: wakes the event loop when the first timer falls due.
void armReal() {
  Timers::State& s = state();
  int64_t wait = -1;
  {
    std::lock_guard lock(s.mutex);
    if (s.manual || s.queue.empty()) return;
    // An overdue timer waits 0. Example: due at 2500 µs at 1000 µs gives 1500 µs, which (1500 +
    // 999) / 1000 turns into 2 ms.
    wait = std::max<int64_t>(0, s.queue.begin()->first.first - s.nowLocked());
  }
  // Rounded up: a timer woken early would only be armed again.
  if (QCoreApplication* app = QCoreApplication::instance())
    QTimer::singleShot(std::chrono::milliseconds((wait + 999) / 1000), Qt::PreciseTimer, app,
                       runDueReal);
}

void runDueReal() {
  Timers::State& s = state();
  for (;;) {
    int64_t due = 0;
    int64_t now = 0;
    {
      std::lock_guard lock(s.mutex);
      // Checked each turn: a callback that switches to the manual clock ends this loop.
      if (s.manual) return;
      now = s.nowLocked();
    }
    std::function<void()> fn = s.takeDue(now, &due);
    if (!fn) break;
    fn();
  }
  armReal();
}

}  // namespace

Timers::Id Timers::after(int64_t ms, std::function<void()> fn) {
  return afterMicros(std::max<int64_t>(0, ms) * 1000, std::move(fn));
}

Timers::Id Timers::afterMicros(int64_t us, std::function<void()> fn) {
  State& s = state();
  Id id = 0;
  bool real = false;
  {
    std::lock_guard lock(s.mutex);
    // Ids start at 1 and only grow, so 0 is never handed out, and equal due times keep creation
    // order.
    id = s.nextId++;
    s.queue.emplace(std::make_pair(s.nowLocked() + std::max<int64_t>(0, us), id), std::move(fn));
    real = !s.manual;
  }
  if (real) {
    // armReal starts a QTimer owned by the application object, so it must run on the main thread;
    // other threads post it there.
    if (mainloop::isMainThread())
      armReal();
    else
      mainloop::post(armReal);
  }
  return id;
}

bool Timers::cancel(Id id) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  // The map is keyed by time first, so an id can only be found by scanning.
  for (auto it = s.queue.begin(); it != s.queue.end(); ++it) {
    if (it->first.second != id) continue;
    s.queue.erase(it);
    return true;
  }
  return false;
}

size_t Timers::pending() const {
  std::lock_guard lock(state().mutex);
  return state().queue.size();
}

void Timers::useManualClock() {
  std::lock_guard lock(state().mutex);
  state().manual = true;
}

void Timers::useRealClock() {
  {
    std::lock_guard lock(state().mutex);
    state().manual = false;
    // origin is set back by manualNow, so the real clock reads the manual time at once. Example:
    // 5000 µs manual reads 5000 µs real.
    state().origin = std::chrono::steady_clock::now() - std::chrono::microseconds(state().manualNow);
  }
  armReal();
}

bool Timers::manual() const {
  std::lock_guard lock(state().mutex);
  return state().manual;
}

int64_t Timers::now() const { return nowMicros() / 1000; }

int64_t Timers::nowMicros() const {
  std::lock_guard lock(state().mutex);
  return state().nowLocked();
}

void Timers::advance(int64_t ms) { advanceMicros(std::max<int64_t>(0, ms) * 1000); }

void Timers::advanceMicros(int64_t us) {
  State& s = state();
  int64_t until = 0;
  {
    std::lock_guard lock(s.mutex);
    until = s.manualNow + std::max<int64_t>(0, us);
  }
  for (;;) {
    int64_t due = 0;
    std::function<void()> fn = s.takeDue(until, &due);
    if (!fn) break;
    {
      std::lock_guard lock(s.mutex);
      // max keeps the clock from going back when a taken timer is due before the current manual
      // time.
      s.manualNow = std::max(s.manualNow, due);
    }
    fn();
  }
  std::lock_guard lock(s.mutex);
  // The clock ends at `until` even when the last timer was due earlier.
  s.manualNow = until;
}

bool Timers::step() {
  State& s = state();
  int64_t due = 0;
  // INT64_MAX lets any pending timer qualify, however far ahead.
  std::function<void()> fn = s.takeDue(INT64_MAX, &due);
  if (!fn) return false;
  {
    std::lock_guard lock(s.mutex);
    s.manualNow = std::max(s.manualNow, due);
  }
  fn();
  return true;
}

void Timers::clear() {
  std::lock_guard lock(state().mutex);
  state().queue.clear();
  // Both clocks restart at 0: the manual reading and, through origin, the real one.
  state().manualNow = 0;
  state().origin = std::chrono::steady_clock::now();
}

Timers& timers() {
  static Timers t;
  return t;
}

}  // namespace platform
