#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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
  EXPECT_EQ(RoundHalfEven<uint32_t>(4294967295.4), 4294967295u);
}
