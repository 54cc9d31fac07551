/*
 * Checks RoundHalfEven, which turns a double into an integer of the chosen type. Exact halves go
 * to the even neighbour, NaN gives zero, and values past the type's range clamp to its minimum or
 * maximum. The last test compares it with std::nearbyint over fixed and pseudo-random inputs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/Rounding.h"

using platform::RoundHalfEven;

TEST(Rounding, HalvesGoToEven) {
  struct Case {
    double in;
    int64_t out;
  } cases[] = {{0.5, 0},   {1.5, 2},         {2.5, 2},   {-0.5, 0},
               {-1.5, -2}, {32767.5, 32768}, {0.49, 0},  {-2.51, -3}};
  for (const Case& c : cases) EXPECT_EQ(RoundHalfEven(c.in), c.out) << c.in;
}

TEST(Rounding, NanAndOutOfRangeAreDefined) {
  EXPECT_EQ(RoundHalfEven(std::nan("")), 0);
  EXPECT_EQ(RoundHalfEven<int16_t>(40000.0), 32767);
  EXPECT_EQ(RoundHalfEven<int16_t>(-40000.0), -32768);
  EXPECT_EQ(RoundHalfEven<int32_t>(HUGE_VAL), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(RoundHalfEven<int32_t>(-HUGE_VAL), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(RoundHalfEven<int64_t>(1e300), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(RoundHalfEven<uint32_t>(-3.0), 0u);
  // 4294967295.4 rounds down to exactly the uint32 maximum, so it is in range, not clamped.
  EXPECT_EQ(RoundHalfEven<uint32_t>(4294967295.4), 4294967295u);
}

// Every value, whatever its size, rounds as std::nearbyint rounds it in the default
// mode: halves at every magnitude, the edges of 2^51 and 2^52, signs, tiny values, and
// a sweep over the exponents.
TEST(Rounding, AgreesWithNearbyintAtEveryMagnitude) {
  std::vector<double> values = {0.0, -0.0, 5e-324, -5e-324, 0.25, 0.75, -0.75, 1e-300};
  for (int e = 0; e <= 62; ++e) {
    const double p = std::ldexp(1.0, e);
    for (const double v : {p, p + 0.5, p - 0.5, p + 1.5, std::nextafter(p, 0.0),
                           std::nextafter(p, 1e300), p * 1.5 + 0.5})
      values.insert(values.end(), {v, -v});
  }
  // A fixed seed with xorshift steps makes the random sweep identical on every run.
  uint64_t x = 88172645463325252ull;
  for (int i = 0; i < 100000; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    // The top 53 bits over 2^53 give a mantissa in [0, 1), and exponents from -4 to 59 spread
    // values from fractions up to about 2^59.
    const double mantissa = double(x >> 11) / double(1ull << 53);
    const double v = std::ldexp(mantissa, int(x % 64) - 4);
    values.insert(values.end(), {v, -v});
  }
  for (const double v : values) {
    const double expected = std::nearbyint(v);
    if (std::fabs(expected) >= 9.2e18) continue;  // saturates, checked above
    ASSERT_EQ(RoundHalfEven(v), int64_t(expected)) << std::hexfloat << v;
  }
}
