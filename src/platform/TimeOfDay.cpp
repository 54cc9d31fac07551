/*
 * Gives the installed clock's time of day, or else the system clock's UTC milliseconds since
 * midnight; the atomic pointer lets threads install and read it concurrently.
 */
#include "platform/TimeOfDay.h"

#include <atomic>
#include <chrono>

namespace platform {

namespace {

class SystemTimeOfDay final : public TimeOfDay {
 public:
  uint32_t msSinceMidnight() override {
    using namespace std::chrono;
    const auto now = time_point_cast<milliseconds>(system_clock::now());
    // 01:00:00.250 gives 3600250.
    const auto sinceMidnight = now - floor<days>(now);
    return uint32_t(sinceMidnight.count());
  }
};

std::atomic<TimeOfDay*> installed{nullptr};

}  // namespace

TimeOfDay& timeOfDay() {
  static SystemTimeOfDay system;
  TimeOfDay* clock = installed;
  return clock ? *clock : system;
}

void installTimeOfDay(TimeOfDay* clock) { installed = clock; }

}  // namespace platform
