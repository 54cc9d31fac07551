// SoundFont and GigaSampler banks of a stereo 44.1 kHz sample with 8192 points per
// channel: linked (one pass of 8193 two-channel segments) and as two channels (every
// point in each of two passes, as a bank of linked stereo with a channel item unticked
// is cut), at 2.5 and 10 minutes. A linked SoundFont takes 8190 points: its 8191
// segments give 16,382 zones, and its 16-bit bag indexes count no more than 16,383. Throughput counts the source bytes; the peak memory
// above the sample's own must stay flat as the sample grows, since the audio streams
// from the smoother into the file. Files go to a folder of the run's own under $TMPDIR.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "analysis/Document.h"
#include "export/BankJob.h"
#include "export/fontsave.h"
#include "BenchSupport.h"
#include "RandomSample.h"

namespace {

constexpr int kPoints = 8192;
constexpr int kLinkedSf2Points = 8190;

void fillSample(int64_t frames, int points) {
  const int64_t bytes = frames * 4;
  bench_support::fillRandomSample(bytes);
  doc::SampleChannels = 2;
  doc::SampleRate = 44100;
  doc::SampleBits = 16;
  doc::StereoLinked = true;
  doc::FirstChannel = 1;
  doc::LastChannel = 2;
  doc::LeftLocator = 0;
  doc::RightLocator = bytes;
  doc::SegmentPoints = {};
  const int64_t step = frames / (points + 1);
  for (int i = 1; i <= points; ++i) {
    doc::TPointRecord& p = doc::SegmentPoints[size_t(i)];
    p.Position = uint32_t(step * i * 4);
    p.Channel = 1;
    p.Enabled = 1;
  }
  doc::SegmentCount = points;
  doc::SegmentPoints[size_t(points + 1)].Position = uint32_t(bytes);
}

void BM_Bank(benchmark::State& state) {
  const bool gig = state.range(0) == 1;
  const bool apart = state.range(1) == 1;
  const int64_t frames = int64_t(double(state.range(2)) / 10.0 * 60.0 * 44100);
  fillSample(frames, gig || apart ? kPoints : kLinkedSf2Points);
  const std::string folder = bench_support::processScratchFolder("brackenloop-bench-banks");
  exporting::KeymapSnapshot keymap;
  keymap.interval = 0;
  exporting::BankJob job = exporting::makeBankJob(folder + (gig ? "/bank.gig" : "/bank.sf2"),
                                                  keymap, 0, gig, gig, apart);

  bench_support::resetPeak();
  const long before = bench_support::peakKb();
  for (auto _ : state) {
    // The shipped FileIO beside the program takes the GigaSampler call.
    if (!exporting::runBankSave(job).failed.empty()) {
      state.SkipWithError("a bank failed");
      break;
    }
  }
  state.counters["passes"] = double(job.passes.size());
  state.counters["extra_peak_kB"] = double(bench_support::peakKb() - before);
  state.SetBytesProcessed(state.iterations() * frames * 4);
  std::filesystem::remove_all(folder);
}

}  // namespace

// gig 0/1, apart 0/1, minutes x 10.
BENCHMARK(BM_Bank)
    ->ArgNames({"gig", "apart", "min_x10"})
    ->ArgsProduct({{0, 1}, {0, 1}, {25, 100}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

BENCHMARK_MAIN();
