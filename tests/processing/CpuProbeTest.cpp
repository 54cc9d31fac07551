// The CPU meter's library: the idle share between two readings of /proc/stat.

#include <gtest/gtest.h>

#include "CpuTimes.h"
#include "platform/Library.h"

namespace {

using cpuprobe::CpuTimes;

// The CpuTimes fields run user, nice, system, idle, iowait, irq, softirq, steal. In "iowait is
// idle", 2 of 3 ticks are idle, 66.7%, giving 67. In the half rows, 1 of 200 is 0.5%, giving 0,
// and 3 of 200 is 1.5%, giving 2. A zero or negative span returns `last`.
TEST(CpuProbe, IdleShareBetweenTwoReadings) {
  const struct {
    const char* what;
    CpuTimes before, now;
    int32_t last, idle;
  } rows[] = {
      {"half idle", {100, 0, 0, 100}, {150, 0, 0, 150}, 100, 50},
      {"iowait is idle", {}, {1, 0, 0, 1, 1}, 100, 67},
      {"steal, irq and softirq are busy", {}, {0, 0, 0, 40, 0, 20, 20, 20}, 100, 40},
      {"nice and system are busy", {}, {0, 30, 30, 40}, 100, 40},
      {"a half goes to even, down", {}, {199, 0, 0, 1}, 7, 0},
      {"a half goes to even, up", {}, {197, 0, 0, 3}, 7, 2},
      {"all idle", {5, 5, 5, 5}, {5, 5, 5, 105}, 0, 100},
      {"none idle", {5, 5, 5, 5}, {105, 5, 5, 5}, 100, 0},
      {"no time passed: the last figure", {5, 5, 5, 5}, {5, 5, 5, 5}, 37, 37},
      {"counters went back: the last figure", {50, 5, 5, 50}, {10, 5, 5, 10}, 37, 37},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(cpuprobe::idlePercent(row.before, row.now, row.last), row.idle);
  }
}

TEST(CpuProbe, TheCpuLineOfProcStat) {
  // Only the aggregate "cpu " line counts, not "intr" or "cpu0"; the first eight fields are read
  // and the rest ignored.
  const auto times = cpuprobe::parseCpuLine("intr 5 6\ncpu  1 2 3 4 5 6 7 8 9 10\ncpu0 9 9 9 9 9 9 9 9\n");
  ASSERT_TRUE(times);
  EXPECT_EQ(times->user, 1u);
  EXPECT_EQ(times->nice, 2u);
  EXPECT_EQ(times->system, 3u);
  EXPECT_EQ(times->idle, 4u);
  EXPECT_EQ(times->iowait, 5u);
  EXPECT_EQ(times->irq, 6u);
  EXPECT_EQ(times->softirq, 7u);
  EXPECT_EQ(times->steal, 8u);
  // Empty text, too few fields, a per-CPU line only, and a non-number must all fail.
  for (const char* bad : {"", "cpu 1 2 3\n", "cpu0 1 2 3 4 5 6 7 8\n", "cpu x 2 3 4 5 6 7 8\n"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(cpuprobe::parseCpuLine(bad));
  }
}

TEST(CpuProbe, TheLibraryReadsThisMachine) {
  // Runs against this machine, so only the 0..100 range is checked, over three readings after
  // InitQuery.
  std::optional<platform::Library> probe = platform::Library::load("CpuProbe.dll");
  ASSERT_TRUE(probe);
  const auto init = probe->function<int32_t()>("InitQuery");
  const auto get = probe->function<int32_t()>("GetCPU");
  const auto end = probe->function<void()>("EndQuery");
  ASSERT_TRUE(init && get && end);
  EXPECT_EQ(init(), 0);
  for (int i = 0; i < 3; ++i) {
    const int32_t idle = get();
    EXPECT_GE(idle, 0);
    EXPECT_LE(idle, 100);
  }
  end();
}

}  // namespace
