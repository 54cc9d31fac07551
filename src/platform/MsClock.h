#pragma once
// The millisecond clock of the timers: 32 bits of the monotonic clock, wrapping after
// about 49.7 days. Compare two readings only through their wrapping difference.

#include <cstdint>

namespace platform {

class MsClock {
 public:
  virtual ~MsClock() = default;
  virtual std::uint32_t now() = 0;

  // The system's monotonic clock; it keeps no state, so every timer may share it.
  static MsClock& system();
};

// How far `later` lies after `earlier`, negative when it lies before; right across a wrap
// as long as the two are less than 2^31 ms apart.
inline std::int32_t msAfter(std::uint32_t later, std::uint32_t earlier) {
  return static_cast<std::int32_t>(later - earlier);
}

}  // namespace platform
