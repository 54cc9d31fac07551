#include "platform/MsClock.h"

#include <chrono>

namespace platform {

namespace {
class SteadyMsClock final : public MsClock {
 public:
  std::uint32_t now() override {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    // Keeps the low 32 bits: the clock wraps as the timers expect.
    return static_cast<std::uint32_t>(ms.count());
  }
};
}  // namespace

MsClock& MsClock::system() {
  static SteadyMsClock clock;
  return clock;
}

}  // namespace platform
