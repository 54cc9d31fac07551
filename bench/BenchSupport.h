#pragma once
// What several benchmarks share: a scratch folder under $TMPDIR (one of the process's
// own where a run removes it), and the peak resident memory, reset per case.

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/MainLoop.h"
#include "platform/Timers.h"

namespace bench_support {

// $TMPDIR (or /tmp) + "/" + name, made when missing.
inline std::string scratchFolder(const std::string& name) {
  const char* dir = std::getenv("TMPDIR");
  const std::string folder = std::string(dir && *dir ? dir : "/tmp") + "/" + name;
  std::filesystem::create_directories(folder);
  return folder;
}

// A scratch folder of this process's own, so that two runs at once never clear each
// other's files.
inline std::string processScratchFolder(const std::string& name) {
  return scratchFolder(name + "-" + std::to_string(getpid()));
}

// Makes the next getrusage() peak start from what is resident now.
inline void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The drivers' world without a window: the main loop's queue, served by hand, and the
// manual clock; once a process.
inline void installManualMainLoop() {
  static const bool ready = [] {
    platform::mainloop::install([] {});
    platform::timers().useManualClock();
    return true;
  }();
  (void)ready;
}

inline long peakKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace bench_support
