#pragma once
// The idle share of the processors between two readings of /proc/stat's "cpu" line.

#include <cstdint>
#include <optional>
#include <string_view>

namespace cpuprobe {

// The line's first eight fields: user, nice, system, idle, iowait, irq, softirq, steal
// (guest time is counted inside user already).
struct CpuTimes {
  uint64_t user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0, steal = 0;
};

// The "cpu " line of /proc/stat's text; nullopt when it is missing or short.
std::optional<CpuTimes> parseCpuLine(std::string_view stat);

// RoundHalfEven(100 × Δ(idle + iowait) / Δ(user … steal)); `last` when no time passed or
// the counters went back.
int32_t idlePercent(const CpuTimes& before, const CpuTimes& now, int32_t last);

}  // namespace cpuprobe
