// Strip silence on a 10-minute stereo 44.1 kHz sample of noise with 100 quiet frames at
// the start of every scan block (gap 10, points set between, linked): the scan and the
// rebuild over memory, and the thread's work with its copy into a work file in $TMPDIR.
// Also a 30-minute mono sample of the same kind, whose joins reach the 8,192-point cap.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "RandomSample.h"
#include "WorkFile.h"
#include "analysis/Document.h"
#include "processing/Silence.h"

namespace {

constexpr int64_t kStereoBytes = 105'840'000;
constexpr int64_t kMonoBytes = 158'760'000;

// Noise with the first 100 frames of every block of 16384 x channels bytes silent.
const std::vector<uint8_t>& gappedNoise(uint16_t channels) {
  static std::vector<uint8_t> cached[3];
  std::vector<uint8_t>& bytes = cached[channels];
  if (!bytes.empty()) return bytes;
  const int64_t size = channels == 2 ? kStereoBytes : kMonoBytes;
  doc::SampleStream.clear();
  bench_support::fillRandomSample(size);
  bytes.assign(doc::SampleStream.data(), doc::SampleStream.data() + size);
  const int64_t block = 16384 * channels;
  for (int64_t at = 0; at < size; at += block)
    std::memset(bytes.data() + at, 0, size_t(std::min<int64_t>(100 * 2 * channels, size - at)));
  return bytes;
}

processing::SilenceJob job(uint16_t channels) {
  processing::SilenceJob j;
  j.sampleSize = channels == 2 ? kStereoBytes : kMonoBytes;
  j.scan = {channels, 20, 10};
  return j;
}

processing::BlockReader readerOver(const std::vector<uint8_t>& bytes) {
  return [&bytes](int64_t at, uint8_t* into, int64_t n) {
    std::memcpy(into, bytes.data() + at, size_t(n));
    return true;
  };
}

void BM_StripScan(benchmark::State& state) {
  const uint16_t channels = uint16_t(state.range(0));
  const std::vector<uint8_t>& bytes = gappedNoise(channels);
  size_t runs = 0;
  for (auto _ : state) {
    const auto found =
        processing::findSilentRuns(readerOver(bytes), int64_t(bytes.size()), job(channels).scan);
    runs = found ? found->size() : 0;
  }
  state.counters["runs"] = double(runs);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void BM_StripRebuild(benchmark::State& state) {
  const uint16_t channels = uint16_t(state.range(0));
  const std::vector<uint8_t>& bytes = gappedNoise(channels);
  const auto runs =
      *processing::findSilentRuns(readerOver(bytes), int64_t(bytes.size()), job(channels).scan);
  size_t points = 0;
  for (auto _ : state) {
    const auto rebuilt =
        processing::rebuildWithoutRuns(readerOver(bytes), int64_t(bytes.size()), runs, {});
    points = rebuilt ? rebuilt->points.size() : 0;
    benchmark::DoNotOptimize(rebuilt);
  }
  state.counters["points"] = double(points);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void BM_StripThreadWork(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = gappedNoise(2);
  platform::MemoryStream sample;
  sample.assign(bytes);
  bench_support::WorkFile file;
  if (!file.store()) {
    state.SkipWithError("no work file in $TMPDIR");
    return;
  }
  processing::WorkStore& work = *file.store();
  for (auto _ : state) {
    const processing::SilenceResult result = processing::runSilence(job(2), sample, work);
    if (!result.succeeded()) state.SkipWithError("the strip failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kStereoBytes);
}

}  // namespace

BENCHMARK(BM_StripScan)->Arg(2)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StripRebuild)->Arg(2)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StripThreadWork)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
