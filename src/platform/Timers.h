#pragma once
// One-shot timers that run on the main thread, on one clock for the whole program: real
// time in the program, a manual clock in tests that moves only when told. The SCSI
// layers and the MIDI wire timing wait on it; the clock counts microseconds, since a MIDI
// byte takes 320 of them.

#include <cstdint>
#include <functional>

namespace platform {

class Timers {
 public:
  using Id = uint64_t;

  // After ms milliseconds (0: at the next turn), fn runs on the main thread; timers due
  // together run in the order they were made. From any thread.
  Id after(int64_t ms, std::function<void()> fn);
  // The same in microseconds.
  Id afterMicros(int64_t us, std::function<void()> fn);
  // True when the timer had not run yet; it then never runs.
  bool cancel(Id id);
  size_t pending() const;

  // ---- Clock ----
  // Manual: time stands still until advance() or step(); Real (the default): time flows
  // and the event loop runs the timers.
  void useManualClock();
  void useRealClock();
  bool manual() const;
  // Milliseconds (rounded down) and microseconds since the clock was chosen.
  int64_t now() const;
  int64_t nowMicros() const;
  // Manual clock, main thread: moves the clock by ms, running every timer that falls due
  // on the way at its time, in order (timers they make included).
  void advance(int64_t ms);
  void advanceMicros(int64_t us);
  // Manual clock, main thread: moves the clock to the next timer and runs it; false when
  // none is pending.
  bool step();
  // Drops every pending timer and sets the clock back to 0.
  void clear();

  struct State;
};

Timers& timers();

}  // namespace platform
