#pragma once
// The one path from floating point to integer. Halves go to even (std::nearbyint under
// the default rounding mode); NaN gives 0 and anything out of range saturates, since a
// plain conversion of such a value is undefined behaviour in C++.

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>

namespace platform {

template <std::integral T = int64_t>
T RoundHalfEven(double value) {
  if (std::isnan(value)) return 0;
  // Below 2^51 in magnitude, adding and taking away 1.5 × 2^52 rounds halves to even as
  // nearbyint does in the default mode, without its call: a fade rounds every sample.
  constexpr double kShift = 6755399441055744.0;
  const double rounded =
      std::fabs(value) < 2251799813685248.0 ? (value + kShift) - kShift : std::nearbyint(value);
  constexpr T lo = std::numeric_limits<T>::min();
  constexpr T hi = std::numeric_limits<T>::max();
  if (rounded <= static_cast<double>(lo)) return lo;
  // static_cast<double>(hi) may round up to 2^N, which itself does not fit.
  if (rounded >= static_cast<double>(hi)) return hi;
  return static_cast<T>(rounded);
}

}  // namespace platform
