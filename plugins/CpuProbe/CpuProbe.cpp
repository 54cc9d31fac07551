// The CPU meter's library: InitQuery takes a first reading of /proc/stat, each GetCPU the
// idle percentage since the reading before.

#include <fstream>
#include <mutex>
#include <sstream>

#include "CpuTimes.h"

namespace {

// State shared by every call and guarded by `lock`. `result` is what GetCPU returns when a reading
// fails or no time has passed.
struct Probe {
  std::mutex lock;
  cpuprobe::CpuTimes last;
  int32_t result = 100;
};

Probe& probe() {
  // Function-local static, built on first use; its initialisation is thread-safe.
  static Probe p;
  return p;
}

std::optional<cpuprobe::CpuTimes> readStat() {
  std::ifstream in("/proc/stat");
  std::stringstream text;
  text << in.rdbuf();
  return cpuprobe::parseCpuLine(text.str());
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t InitQuery(void) {
  Probe& p = probe();
  const std::lock_guard guard(p.lock);
  const std::optional<cpuprobe::CpuTimes> now = readStat();
  // Reset before reading, so a failed first reading returns 1 with the figure at 100. In that case
  // the old `last` is kept.
  p.result = 100;
  if (!now) return 1;
  p.last = *now;
  return 0;
}

extern "C" __attribute__((visibility("default"))) int32_t GetCPU(void) {
  Probe& p = probe();
  const std::lock_guard guard(p.lock);
  const std::optional<cpuprobe::CpuTimes> now = readStat();
  if (!now) return p.result;
  // The previous figure goes in so that idlePercent can return it when the counters did not
  // advance.
  p.result = cpuprobe::idlePercent(p.last, *now, p.result);
  p.last = *now;
  return p.result;
}

extern "C" __attribute__((visibility("default"))) void EndQuery(void) {}
