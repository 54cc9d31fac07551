// The whole hit finder (detection, the refining stages, the sort and the strengths) on
// synthetic stereo loops at 44.1 kHz, made in memory. Frames per second should stay flat
// as the loop grows, and the memory beyond the sample's own should not grow with it.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdint>
#include <fstream>

#include "analysis/Document.h"
#include "analysis/HitFinder.h"
#include "analysis/SampleView.h"
#include "platform/MemoryStream.h"
#include "BenchSupport.h"
#include "DrumLoop.h"

namespace {

constexpr uint32_t kRate = bench_support::kLoopRate;

void HitFinder(benchmark::State& state) {
  const int bpm = int(state.range(0));
  const int notesPerBeat = int(state.range(1));
  const int64_t frames = int64_t(double(state.range(2)) / 10.0 * 60.0 * kRate);
  const int64_t size = frames * 4;

  platform::MemoryStream stream;
  stream.setSize(size + 64);
  bench_support::makeDrumLoop(stream.data(), frames, bpm, notesPerBeat);
  const analysis::SampleView view(stream, size, 2);
  static doc::PointTable points{};

  bench_support::resetPeak();
  const long before = bench_support::peakKb();
  int32_t count = 0;
  for (auto _ : state) {
    count = analysis::findHits(view, kRate, doc::TAnalysisSettings{}, 0.63, false, points, 0).count;
    benchmark::DoNotOptimize(points.data());
  }
  state.counters["frames_per_s"] =
      benchmark::Counter(double(frames), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["points"] = count;
  state.counters["extra_peak_kB"] = double(bench_support::peakKb() - before);
}

// bpm, notes per beat, minutes x 10.
BENCHMARK(HitFinder)
    ->ArgNames({"bpm", "per_beat", "min_x10"})
    ->Args({120, 2, 10})
    ->Args({120, 2, 25})
    ->Args({120, 2, 100})
    ->Args({180, 4, 10})
    ->Args({180, 4, 25})
    ->Args({180, 4, 100})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
