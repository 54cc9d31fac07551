// The whole hit finder (detection, the refining stages, the sort and the strengths) on
// synthetic stereo loops at 44.1 kHz, made in memory. Frames per second should stay flat
// as the loop grows, and the memory beyond the sample's own should not grow with it.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <cstdint>
#include <fstream>

#include "analysis/Document.h"
#include "analysis/HitFinder.h"
#include "analysis/SampleView.h"
#include "platform/Bytes.h"
#include "platform/MemoryStream.h"

namespace {

constexpr uint32_t kRate = 44100;

// Decaying noise hits on every note of the grid, both channels, over faint noise.
void makeLoop(uint8_t* bytes, int64_t frames, int bpm, int notesPerBeat) {
  const int64_t note = int64_t(kRate) * 60 / bpm / notesPerBeat;
  uint32_t state = 1;
  for (int64_t f = 0; f < frames; ++f) {
    const int64_t since = f % note;
    const double envelope = 20000.0 * std::exp(-double(since) / 900.0) + 40.0;
    for (int c = 0; c < 2; ++c) {
      state = state * 1664525u + 1013904223u;
      const double unit = double(state >> 8) / double(1u << 24) * 2.0 - 1.0;
      platform::writeLE16(bytes + 4 * f + 2 * c, uint16_t(int16_t(unit * envelope)));
    }
  }
}

// Makes the next getrusage() peak start from what is resident now.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

long peakKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void HitFinder(benchmark::State& state) {
  const int bpm = int(state.range(0));
  const int notesPerBeat = int(state.range(1));
  const int64_t frames = int64_t(double(state.range(2)) / 10.0 * 60.0 * kRate);
  const int64_t size = frames * 4;

  platform::MemoryStream stream;
  stream.setSize(size + 64);
  makeLoop(stream.data(), frames, bpm, notesPerBeat);
  const analysis::SampleView view(stream, size, 2);
  static doc::PointTable points{};

  resetPeak();
  const long before = peakKb();
  int32_t count = 0;
  for (auto _ : state) {
    count = analysis::findHits(view, kRate, doc::TAnalysisSettings{}, 0.63, false, points, 0).count;
    benchmark::DoNotOptimize(points.data());
  }
  state.counters["frames_per_s"] =
      benchmark::Counter(double(frames), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["points"] = count;
  state.counters["extra_peak_kB"] = double(peakKb() - before);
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
