/*
 * Tests MsClock's wrapping millisecond difference, and that a SystemSleeper wake ends a sleep,
 * whether it comes first or from another thread.
 */
#include "platform/Sleeper.h"

#include <gtest/gtest.h>

#include <thread>

#include "Gate.h"
#include "platform/MsClock.h"

namespace {

TEST(MsClock, DifferencesHoldAcrossTheWrap) {
  EXPECT_EQ(platform::msAfter(5, 0xFFFF'FFFEu), 7);
  EXPECT_EQ(platform::msAfter(0xFFFF'FFFEu, 5), -7);
  // A gap of 2^31 + 1000 is past the signed range, so it reads as 0x800003E8 in int32, which is
  // negative.
  EXPECT_EQ(platform::msAfter(0x8000'0000u + 1000, 0), -0x7FFF'FC18);
  platform::MsClock& clock = platform::MsClock::system();
  const std::uint32_t first = clock.now();
  EXPECT_GE(platform::msAfter(clock.now(), first), 0);
}

// Sleeps far longer than any test may take: only a wake can end them.
constexpr std::uint32_t kForever = 24u * 3600 * 1000;

TEST(SystemSleeper, AWakeBeforeTheSleepEndsTheNextSleepOnce) {
  platform::SystemSleeper sleeper;
  sleeper.wake();
  sleeper.sleep(kForever);
  SUCCEED();
}

TEST(SystemSleeper, AWakeFromAnotherThreadEndsTheSleepUnderWay) {
  platform::SystemSleeper sleeper;
  testing_support::Gate slept;
  std::thread sleeping([&] {
    sleeper.sleep(kForever);
    slept.open();
  });
  // This wake may land before or after the sleep begins, and the test ends in either order.
  sleeper.wake();
  slept.wait();
  sleeping.join();
}

}  // namespace
