// Writing a 10-minute stereo 44100 Hz 16-bit range (105,840,000 bytes) from SampleStream
// to $TMPDIR as WAV and AIFF, plain and smoothed. Bytes per second count source bytes;
// every write ends with the flush, sync and rename of a real save.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/Document.h"
#include "analysis/WaveWriter.h"
#include "RandomSample.h"

namespace {

constexpr int64_t kRangeBytes = int64_t(10) * 60 * 44100 * 4;

void fillSampleStream() { bench_support::fillRandomSample(kRangeBytes); }

std::string targetName(bool aiff) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/brackenloop-bench" + (aiff ? ".aif" : ".wav");
}

void BM_WriteWaveFile(benchmark::State& state) {
  fillSampleStream();
  const bool aiff = state.range(0) != 0;
  const auto level = uint8_t(state.range(1));
  const std::string name = targetName(aiff);
  const analysis::WaveFormat format{44100, 16, 2};
  for (auto _ : state) {
    if (!analysis::WriteWaveFile(name, 0, kRangeBytes, 3, format, level)) {
      state.SkipWithError("the write failed");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * kRangeBytes);
  std::remove(name.c_str());
}

}  // namespace

BENCHMARK(BM_WriteWaveFile)
    ->ArgNames({"aiff", "level"})
    ->ArgsProduct({{0, 1}, {0, 30}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
