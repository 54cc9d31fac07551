#pragma once
// The outside figures a whole-sample benchmark reports beside its own, timed in the same
// iterations: a program such as sox or aubioonset run on the same file, or a plain cp of
// it (the real cp, and sync after it where a save syncs). Machines are shared, so both CPU time (user + system) and wall time are counted.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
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

// The real cp of a file into a new one, no sync; the copy is removed afterwards.
inline std::optional<Spent> copyLikeCp(const std::string& from, const std::string& to) {
  std::optional<Spent> spent = runAnchor({"cp", from, to}, nullptr);
  ::unlink(to.c_str());
  return spent;
}

// What a save pays beyond the writing: the real cp of the file over `to`, then the real
// sync of `to`. The copy stays, so the next call replaces it as the next save replaces
// the file it wrote; the caller removes it at the end.
inline std::optional<Spent> copyAndSync(const std::string& from, const std::string& to) {
  std::optional<Spent> spent = runAnchor({"cp", from, to}, nullptr);
  if (!spent) return spent;
  const std::optional<Spent> sync = runAnchor({"sync", to}, nullptr);
  if (!sync) return std::nullopt;
  *spent += *sync;
  return spent;
}

// copyAndSync of each file in turn, file i to `to` + i, summed.
inline std::optional<Spent> copyAndSyncEach(const std::vector<std::string>& files,
                                            const std::string& to) {
  Spent total;
  for (size_t i = 0; i < files.size(); ++i) {
    const std::optional<Spent> spent = copyAndSync(files[i], to + std::to_string(i));
    if (!spent) return std::nullopt;
    total += *spent;
  }
  return total;
}

// Every file of a folder copied by the real cp into folder `to` (over the files of an
// earlier call), then the real sync of each copy, as a save of many files syncs each.
// The copies stay; the caller removes them at the end.
inline std::optional<Spent> copyFolderAndSync(const std::string& from, const std::string& to) {
  std::filesystem::create_directories(to);
  std::optional<Spent> spent = runAnchor({"cp", "-r", from + "/.", to}, nullptr);
  if (!spent) return spent;
  std::vector<std::string> argv{"sync"};
  for (const auto& entry : std::filesystem::directory_iterator(to))
    argv.push_back(entry.path().string());
  const std::optional<Spent> sync = runAnchor(argv, nullptr);
  if (!sync) return std::nullopt;
  *spent += *sync;
  return spent;
}

// One anchor's runs beside our own, summed over the iterations; the counters at the
// end, or the case's label saying why there are none.
class AnchorTotal {
 public:
  explicit AnchorTotal(std::string name) : name_(std::move(name)) {}
  void add(const std::optional<Spent>& spent) {
    if (spent)
      total_ += *spent;
    else
      whole_ = false;
  }
  void report(benchmark::State& state, Spent ours) const;

 private:
  std::string name_;
  Spent total_;
  bool whole_ = true;
};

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

inline void AnchorTotal::report(benchmark::State& state, Spent ours) const {
  if (whole_)
    reportAnchor(state, name_, ours, total_);
  else
    state.SetLabel("no " + name_ + " anchor: a run of it failed");
}

// Each iteration times `save`, which gives the error that stops the run or nullptr;
// then, out of the timing, the real cp + sync of what it wrote, as `copy` runs them.
// Our own figures and the cp + sync beside them at the end; our own total, for another
// anchor the copy step ran.
template <class Save, class Copy>
Spent timeBesideCpSync(benchmark::State& state, Save save, Copy copy) {
  Spent ours;
  AnchorTotal cpSync("cpsync");
  for (auto _ : state) {
    const ProcessClock clock;
    if (const char* error = save()) {
      state.SkipWithError(error);
      break;
    }
    ours += clock.elapsed();
    state.PauseTiming();
    cpSync.add(copy());
    state.ResumeTiming();
  }
  reportOurs(state, ours);
  cpSync.report(state, ours);
  return ours;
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
