// The mouse tools on a full point table in an 800 x 200 box: the hover search of one
// move with 8192 points in use, Lock All with 8192 found points all in use, and an add
// into 8191 points. A move must take far less than a frame.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "analysis/Document.h"
#include "analysis/DocumentHost.h"
#include "analysis/Sensitivity.h"
#include "editor/EditState.h"
#include "editor/MouseTools.h"

namespace {

constexpr int64_t kSpacing = 1000;  // bytes between points

editor::MouseContext boxContext() {
  editor::MouseContext context;
  context.W = 800;
  context.H = 200;
  return context;
}

// A mono sample with `count` points in use, evenly spaced, whole view.
void makePoints(int32_t count) {
  doc::FileLoaded = true;
  doc::SampleChannels = 1;
  doc::SampleBits = 16;
  doc::StereoLinked = false;
  doc::SampleSize = (doc::kMaxPoints + 1) * kSpacing;
  doc::ViewStart = 0;
  doc::ViewEnd = doc::ViewLength = doc::SampleSize;
  doc::Threshold = 0;
  doc::FoundPoints = {};
  for (int32_t i = 1; i <= count; ++i)
    doc::FoundPoints[size_t(i)] = {.Position = uint32_t(i * kSpacing), .Strength = 1000,
                                   .Enabled = 1, .Channel = 1};
  doc::FoundPoints[size_t(count) + 1].Position = uint32_t(doc::SampleSize);
  doc::FoundCount = count;
  analysis::rebuildSegmentPoints();
  editor::resetEditState();
}

// One move after another across the box, with the tool's searches.
void hoverMoves(benchmark::State& state, int16_t tool) {
  makePoints(doc::kMaxPoints);
  editor::selectTool(tool, 800);
  const editor::MouseContext context = boxContext();
  int x = 0;
  for (auto _ : state) {
    x = (x + 7) % 800;
    benchmark::DoNotOptimize(editor::mouseMove(context, x, 190));
  }
}

void HoverSearchOneMove(benchmark::State& state) { hoverMoves(state, editor::SelectTool); }
BENCHMARK(HoverSearchOneMove);

// The lock tool also walks the whole table for a locked icon.
void HoverSearchOneMoveLockTool(benchmark::State& state) { hoverMoves(state, editor::LockTool); }
BENCHMARK(HoverSearchOneMoveLockTool);

void LockAllFullTable(benchmark::State& state) {
  makePoints(doc::kMaxPoints);
  for (auto _ : state) {
    editor::lockAll();
    benchmark::DoNotOptimize(doc::FoundPoints[1].Locked);
  }
}
BENCHMARK(LockAllFullTable);

void AddIntoAlmostFullTable(benchmark::State& state) {
  makePoints(doc::kMaxPoints - 1);
  const doc::PointTable table = doc::FoundPoints;
  const editor::MouseContext context = boxContext();
  analysis::DocumentHost host;
  for (auto _ : state) {
    state.PauseTiming();
    doc::FoundPoints = table;
    doc::FoundCount = doc::kMaxPoints - 1;
    doc::AddLineX = 3;  // near the start: almost every record moves up
    state.ResumeTiming();
    benchmark::DoNotOptimize(editor::addPoint(context, host));
  }
}
BENCHMARK(AddIntoAlmostFullTable);

}  // namespace

BENCHMARK_MAIN();
