#pragma once
// The outside figures a whole-sample benchmark reports beside its own, timed in the same
// iterations: a program such as sox or aubioonset run on the same file, or a plain cp of
// it. Machines are shared, so both CPU time (user + system) and wall time are counted.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "DrumLoop.h"
#include "analysis/Document.h"
#include "analysis/WaveWriter.h"

extern char** environ;

namespace bench_support {

struct Spent {
  double wallMs = 0, cpuMs = 0;
  Spent& operator+=(const Spent& other) {
    wallMs += other.wallMs;
    cpuMs += other.cpuMs;
    return *this;
  }
};

inline double cpuMsOf(const rusage& usage) {
  const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// This process's CPU, every thread's, and the wall clock from construction on.
class ProcessClock {
 public:
  ProcessClock() : wall_(std::chrono::steady_clock::now()), cpuMs_(processCpuMs()) {}
  Spent elapsed() const {
    return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall_)
                .count(),
            processCpuMs() - cpuMs_};
  }

 private:
  static double processCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return cpuMsOf(usage);
  }
  std::chrono::steady_clock::time_point wall_;
  double cpuMs_;
};

// argv[0] found on PATH, run with nothing on its standard streams; its own CPU and the
// wall time until it ended. None, with why, when it is missing or fails.
inline std::optional<Spent> runAnchor(const std::vector<std::string>& argv, std::string* whyNot) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd : {0, 1, 2}) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int failed = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed) {
    if (whyNot) *whyNot = argv[0] + " is not installed";
    return std::nullopt;
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    if (whyNot) *whyNot = argv[0] + " failed";
    return std::nullopt;
  }
  return Spent{std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                   .count(),
               cpuMsOf(usage)};
}

// What cp does with a file: 128 KiB reads and writes into a new file, no sync. The copy
// is removed afterwards.
inline std::optional<Spent> copyLikeCp(const std::string& from, const std::string& to) {
  const ProcessClock clock;
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  bool whole = in >= 0 && out >= 0;
  if (whole) {
    const size_t kBlock = 128 * 1024;
    std::unique_ptr<char[]> block(new char[kBlock]);
    for (;;) {
      const ssize_t got = ::read(in, block.get(), kBlock);
      if (got <= 0) {
        whole = got == 0;
        break;
      }
      if (::write(out, block.get(), size_t(got)) != got) {
        whole = false;
        break;
      }
    }
  }
  if (in >= 0) ::close(in);
  if (out >= 0) ::close(out);
  const Spent spent = clock.elapsed();
  ::unlink(to.c_str());
  if (!whole) return std::nullopt;
  return spent;
}

// <name>_cpu_ms and <name>_wall_ms a run of the anchor, and ours over the anchor's.
inline void reportAnchor(benchmark::State& state, const std::string& name, Spent oursTotal,
                         Spent anchorTotal) {
  const double runs = double(state.iterations());
  if (runs <= 0 || anchorTotal.cpuMs <= 0 || anchorTotal.wallMs <= 0) return;
  state.counters[name + "_cpu_ms"] = anchorTotal.cpuMs / runs;
  state.counters[name + "_wall_ms"] = anchorTotal.wallMs / runs;
  state.counters["ratio_cpu_" + name] = oursTotal.cpuMs / anchorTotal.cpuMs;
  state.counters["ratio_wall_" + name] = oursTotal.wallMs / anchorTotal.wallMs;
}

// Our own figure's counters, beside the anchors'.
inline void reportOurs(benchmark::State& state, Spent oursTotal) {
  const double runs = double(state.iterations());
  if (runs <= 0) return;
  state.counters["cpu_ms"] = oursTotal.cpuMs / runs;
  state.counters["wall_ms"] = oursTotal.wallMs / runs;
}

constexpr int64_t kTenMinuteFrames = int64_t(kLoopRate) * 60 * 10;

// Ten minutes of stereo drum hits, a hit every 250 ms, written by the program's own
// writer into folder (once a process); its path, or empty when it could not be written.
inline std::string writeTenMinuteLoop(const std::string& folder) {
  const std::string path = folder + "/ten-minutes.wav";
  if (std::filesystem::exists(path)) return path;
  const int64_t bytes = kTenMinuteFrames * 4;
  doc::SampleStream.setSize(bytes + 64);
  makeDrumLoop(doc::SampleStream.data(), kTenMinuteFrames, 120, 2);
  const bool written =
      analysis::WriteWaveFile(path, 0, bytes, 3, analysis::WaveFormat{kLoopRate, 16, 2}, 0);
  doc::SampleStream.clear();
  return written ? path : std::string();
}

}  // namespace bench_support
