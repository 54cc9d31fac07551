// "L / R" then "L + R" on a linked stereo sample with 4,096 found points: the split
// doubles them into 8,192 (a full table) and sorts them, the merge folds them back.
// The window's steps are empty here, so the figure is the point tables' work alone.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "QuietWindow.h"
#include "analysis/Document.h"
#include "editor/TransportControl.h"
#include "editor/ViewModel.h"

namespace {

constexpr int kPoints = 4096;
constexpr int64_t kBytes = int64_t(44100) * 4 * 60 * 10;  // 10 minutes of stereo

using bench_support::NoTransport;
using bench_support::NoWindow;

// Hits on whole frames at uneven gaps, in order, as the analysis leaves them.
doc::PointTable linkedPoints() {
  doc::PointTable points{};
  uint32_t state = 7;
  uint32_t position = 0;
  for (int i = 1; i <= kPoints; ++i) {
    state = state * 1664525u + 1013904223u;
    position += 4 * (1000 + (state >> 20) % 9000);
    points[size_t(i)] = {position, 1000, 1, 0, 1, 0};
  }
  points[kPoints + 1].Position = uint32_t(kBytes);
  return points;
}

void BM_SplitThenLink(benchmark::State& state) {
  doc::FileLoaded = true;
  doc::SampleSize = kBytes;
  doc::SampleChannels = 2;
  doc::SampleBits = 16;
  doc::SampleRate = 44100;
  const doc::PointTable start = linkedPoints();
  analysis::DocumentHost host;
  NoTransport transport;
  NoWindow window;
  editor::ViewModel model(host, transport, window);
  for (auto _ : state) {
    state.PauseTiming();
    doc::FoundPoints = start;
    doc::FoundCount = kPoints;
    doc::StereoLinked = true;
    state.ResumeTiming();
    model.SplitChannels();
    model.LinkChannels(false);
    benchmark::DoNotOptimize(doc::FoundCount.load());
  }
}
BENCHMARK(BM_SplitThenLink)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
