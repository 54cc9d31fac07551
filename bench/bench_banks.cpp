// SoundFont, GigaSampler and DLS banks of a stereo 44.1 kHz sample with 8192 points per
// channel: linked (one pass of 8193 two-channel segments) and as two channels (every
// point in each of two passes, as a bank of linked stereo with a channel item unticked
// is cut), at 2.5 and 10 minutes. A linked SoundFont takes 8190 points: its 8191
// segments give 16,382 zones, and its 16-bit bag indexes count no more than 16,383. Throughput counts the source bytes; the peak memory
// above the sample's own must stay flat as the sample grows, since the audio streams
// from the smoother into the file. Beside each, out of the timing of the same iteration,
// the real cp + sync of every bank file it wrote. Files go to a folder of the run's own under $TMPDIR.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "analysis/Document.h"
#include "export/BankJob.h"
#include "export/fontsave.h"
#include "Anchors.h"
#include "BenchSupport.h"
#include "LinkedStereo.h"

namespace {

enum class BankKind { Sf2, Gig, Dls };

constexpr int kPoints = 8192;
constexpr int kLinkedSf2Points = 8190;

void BM_Bank(benchmark::State& state) {
  const auto kind = BankKind(state.range(0));
  const bool gig = kind == BankKind::Gig;
  const bool dls = kind != BankKind::Sf2;
  const bool apart = state.range(1) == 1;
  const int64_t frames = int64_t(double(state.range(2)) / 10.0 * 60.0 * 44100);
  bench_support::fillLinkedStereo(frames, dls || apart ? kPoints : kLinkedSf2Points);
  const std::string folder = bench_support::processScratchFolder("brackenloop-bench-banks");
  exporting::KeymapSnapshot keymap;
  keymap.interval = 0;
  const char* extension = kind == BankKind::Sf2 ? "/bank.sf2" : gig ? "/bank.gig" : "/bank.dls";
  exporting::BankJob job =
      exporting::makeBankJob(folder + extension, keymap, 0, dls, gig, apart);

  bench_support::resetPeak();
  const long before = bench_support::peakKb();
  exporting::BankSaveResult result;
  bench_support::timeBesideCpSync(
      state,
      [&]() -> const char* {
        // The shipped FileIO beside the program takes the GigaSampler call.
        result = exporting::runBankSave(job);
        return result.failed.empty() ? nullptr : "a bank failed";
      },
      [&] { return bench_support::copyAndSyncEach(result.written, folder + "/copy"); });
  state.counters["passes"] = double(job.passes.size());
  state.counters["extra_peak_kB"] = double(bench_support::peakKb() - before);
  state.SetBytesProcessed(state.iterations() * frames * 4);
  std::filesystem::remove_all(folder);
}

}  // namespace

// bank 0 SoundFont / 1 GigaSampler / 2 DLS, apart 0/1, minutes x 10. The command saves
// no linked stereo as DLS.
void bankArgs(benchmark::internal::Benchmark* b) {
  for (const int minutes : {25, 100}) {
    for (const int bank : {0, 1})
      for (const int apart : {0, 1}) b->Args({bank, apart, minutes});
    b->Args({2, 1, minutes});
  }
}
BENCHMARK(BM_Bank)
    ->ArgNames({"bank", "apart", "min_x10"})
    ->Apply(bankArgs)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

BENCHMARK_MAIN();
