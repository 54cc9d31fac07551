#pragma once
// The time of day in UTC, in milliseconds since midnight (0 .. 86399999), from the
// system's wall clock. Tests install a fixed one. Not the timers' clock: that one is
// monotonic and knows no midnight.

#include <cstdint>

namespace platform {

class TimeOfDay {
 public:
  virtual ~TimeOfDay() = default;
  virtual uint32_t msSinceMidnight() = 0;
};

// A clock that always tells the same time.
class FixedTimeOfDay final : public TimeOfDay {
 public:
  explicit FixedTimeOfDay(uint32_t ms) : ms_(ms) {}
  uint32_t msSinceMidnight() override { return ms_; }

 private:
  uint32_t ms_;
};

// ((hours x 60 + minutes) x 60 + seconds) x 1000 + milliseconds.
constexpr uint32_t msOfDay(uint32_t hours, uint32_t minutes, uint32_t seconds, uint32_t ms) {
  return ((hours * 60 + minutes) * 60 + seconds) * 1000 + ms;
}

// The installed clock; the system's wall clock unless one was installed (nullptr
// uninstalls it). The installed one stays owned by the caller.
TimeOfDay& timeOfDay();
void installTimeOfDay(TimeOfDay* clock);

}  // namespace platform
