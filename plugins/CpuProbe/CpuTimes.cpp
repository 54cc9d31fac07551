/*
 * Parses the aggregate "cpu " line of /proc/stat's text into eight counters, and turns two such
 * readings into an idle percentage. The denominator is the sum of all eight counters.
 */
#include "CpuTimes.h"

#include <charconv>

#include "platform/Rounding.h"

namespace cpuprobe {
namespace {

uint64_t total(const CpuTimes& t) {
  return t.user + t.nice + t.system + t.idle + t.iowait + t.irq + t.softirq + t.steal;
}

}  // namespace

std::optional<CpuTimes> parseCpuLine(std::string_view stat) {
  // The search goes line by line. Lines such as "cpu0" do not match because the space is required.
  // Text with no "cpu " line runs out here or at the next check, giving nullopt.
  while (!stat.empty() && !stat.starts_with("cpu ")) {
    const size_t newline = stat.find('\n');
    if (newline == std::string_view::npos) return std::nullopt;
    stat.remove_prefix(newline + 1);
  }
  if (stat.empty()) return std::nullopt;
  stat.remove_prefix(4);
  CpuTimes t;
  uint64_t* fields[] = {&t.user, &t.nice, &t.system, &t.idle, &t.iowait, &t.irq, &t.softirq, &t.steal};
  for (uint64_t* field : fields) {
    while (!stat.empty() && stat.front() == ' ') stat.remove_prefix(1);
    // from_chars fails where no digits follow, so a line with fewer than eight numbers gives
    // nullopt. Fields after the eighth are ignored.
    const auto [end, error] = std::from_chars(stat.data(), stat.data() + stat.size(), *field);
    if (error != std::errc()) return std::nullopt;
    stat.remove_prefix(size_t(end - stat.data()));
  }
  return t;
}

int32_t idlePercent(const CpuTimes& before, const CpuTimes& now, int32_t last) {
  const uint64_t was = total(before), is = total(now);
  const uint64_t idleWas = before.idle + before.iowait, idleIs = now.idle + now.iowait;
  // For example, a total of 1000→1200 with idle+iowait of 600→650 gives 100 × 50 / 200 = 25.
  if (is <= was || idleIs < idleWas) return last;
  const double idle = double(idleIs - idleWas);
  return platform::RoundHalfEven<int32_t>(100.0 * idle / double(is - was));
}

}  // namespace cpuprobe
