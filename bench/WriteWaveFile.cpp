// Writing a 10-minute stereo 44100 Hz 16-bit range (105,840,000 bytes) from SampleStream
// to $TMPDIR as WAV and AIFF, plain and smoothed. Bytes per second count source bytes;
// every write ends with the flush, sync and rename of a real save. Beside it, out of the
// benchmark's timing, in the same iterations: the real cp + sync of the file written
// (over the copy of the iteration before, as each save replaces the file of the one
// before), and for AIFF sox converting the sample's WAV file to AIFF.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "Anchors.h"
#include "BenchSupport.h"
#include "analysis/Document.h"
#include "analysis/WaveWriter.h"
#include "RandomSample.h"

namespace {

constexpr int64_t kRangeBytes = int64_t(10) * 60 * 44100 * 4;

void BM_WriteWaveFile(benchmark::State& state) {
  bench_support::fillRandomSample(kRangeBytes);
  const bool aiff = state.range(0) != 0;
  const auto level = uint8_t(state.range(1));
  const std::string folder = bench_support::processScratchFolder("brackenloop-bench-write");
  const std::string name = folder + (aiff ? "/written.aif" : "/written.wav");
  const analysis::WaveFormat format{44100, 16, 2};
  // The sample as a WAV file, for sox to convert.
  const std::string wav = folder + "/s600.wav";
  if (aiff && !analysis::WriteWaveFile(wav, 0, kRangeBytes, 3, format, 0)) {
    state.SkipWithError("the sample's WAV file could not be written");
    return;
  }
  bench_support::AnchorTotal sox("sox");
  const bench_support::Spent ours = bench_support::timeBesideCpSync(
      state,
      [&]() -> const char* {
        return analysis::WriteWaveFile(name, 0, kRangeBytes, 3, format, level) ? nullptr
                                                                                : "the write failed";
      },
      [&] {
        const auto copied = bench_support::copyAndSync(name, folder + "/copy");
        // sox too writes over its file of the iteration before.
        if (aiff) sox.add(bench_support::runAnchor({"sox", wav, folder + "/o.aiff"}, nullptr));
        return copied;
      });
  if (aiff) sox.report(state, ours);
  state.SetBytesProcessed(state.iterations() * kRangeBytes);
  std::filesystem::remove_all(folder);
}

}  // namespace

BENCHMARK(BM_WriteWaveFile)
    ->ArgNames({"aiff", "level"})
    ->ArgsProduct({{0, 1}, {0, 30}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
