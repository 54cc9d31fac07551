// Save Segments In Loop on a 10-minute stereo 44100 Hz sample with the channels edited
// apart: 4096 points per channel (4097 files per pass), or all 8192 on one channel
// (8193 files in its pass); and Save of the whole sample, whose throughput counts the
// source bytes, beside the real cp + sync of the saved file (over the copy before it) in
// the same iterations.
// Files go to a folder of the run's own under $TMPDIR; every file ends with the sync and
// rename of a save.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/Document.h"
#include "export/SaveBody.h"
#include "export/SaveJob.h"
#include "Anchors.h"
#include "BenchSupport.h"
#include "LinkedStereo.h"

namespace {

constexpr int64_t kFrames = int64_t(10) * 60 * 44100;
constexpr int64_t kBytes = kFrames * 4;

// Points evenly over the sample in position order: all on the left channel, or taking
// turns between the channels.
void setPoints(int left, int right) {
  doc::SegmentPoints = {};
  const int count = left + right;
  const int64_t step = kFrames / (count + 1);
  for (int i = 1; i <= count; ++i) {
    const bool isLeft = right == 0 || i % 2 == 1;
    doc::TPointRecord& p = doc::SegmentPoints[size_t(i)];
    p.Position = uint32_t(step * i * 4 + (isLeft ? 0 : 2));
    p.Channel = isLeft ? 2 : 1;
    p.Enabled = 1;
  }
  doc::SegmentCount = count;
  doc::LastChannel = right == 0 ? 1 : 2;  // all on the left: that pass alone
  doc::SegmentPoints[size_t(count + 1)].Position = uint32_t(kBytes);
}

void BM_SaveSegmentsInLoop(benchmark::State& state) {
  bench_support::fillStereo(kFrames, false);
  setPoints(int(state.range(0)), int(state.range(1)));
  const std::string folder = bench_support::processScratchFolder("brackenloop-bench-seg");
  const exporting::SaveJob job =
      exporting::makeSaveJob(exporting::SaveKind::Segments, folder + "/loop.wav");
  int files = 0;
  for (auto _ : state) {
    const exporting::SaveResult result = exporting::runSave(job);
    if (result.failed()) {
      state.SkipWithError("a segment file failed");
      break;
    }
    files = result.filesWritten;
  }
  state.counters["files"] = files;
  state.SetBytesProcessed(state.iterations() * kBytes);
  std::filesystem::remove_all(folder);
}

void BM_SaveSample(benchmark::State& state) {
  bench_support::fillStereo(kFrames, false);
  const std::string folder = bench_support::processScratchFolder("brackenloop-bench-seg");
  const exporting::SaveJob job =
      exporting::makeSaveJob(exporting::SaveKind::Sample, folder + "/whole.wav");
  bench_support::timeBesideCpSync(
      state, [&] { return exporting::runSave(job).failed() ? "the save failed" : nullptr; },
      [&] { return bench_support::copyAndSync(job.name, folder + "/copy.wav"); });
  state.SetBytesProcessed(state.iterations() * kBytes);
  std::filesystem::remove_all(folder);
}

}  // namespace

BENCHMARK(BM_SaveSegmentsInLoop)
    ->ArgNames({"left", "right"})
    ->Args({4096, 4096})  // taking turns
    ->Args({8192, 0})
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_SaveSample)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
