// Randomise on a 10-minute stereo 44.1 kHz sample (105,840,000 bytes), the region the
// whole sample, 8,191 linked points: the thread's work (the copy into the work file in
// $TMPDIR, the shuffle read back from it) with its peak memory beyond the sample, and the
// swap that RandomiseDone makes on the main thread, its longest stall.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "BenchSupport.h"
#include "RandomSample.h"
#include "WorkFile.h"
#include "analysis/Document.h"
#include "processing/trandom.h"

namespace {

constexpr int64_t kSampleBytes = 105'840'000;
constexpr int kPoints = 8191;

processing::RandomiseJob wholeSampleJob() {
  processing::RandomiseJob job;
  job.regionSize = kSampleBytes;
  job.passes = processing::randomisePasses(2, true, 1, 2, 0, kSampleBytes);
  const int64_t step = (kSampleBytes / (kPoints + 1)) & ~int64_t(3);
  for (int i = 1; i <= kPoints; ++i) {
    doc::TPointRecord point;
    point.Position = uint32_t(i * step);
    point.Channel = 1;
    job.points.push_back(point);
  }
  job.seed = 43'200'003;
  return job;
}

void BM_RandomiseThreadWork(benchmark::State& state) {
  bench_support::fillRandomSample(kSampleBytes);
  bench_support::WorkFile file;
  if (!file.store()) {
    state.SkipWithError("no work file in $TMPDIR");
    return;
  }
  processing::WorkStore& work = *file.store();
  const processing::RandomiseJob job = wholeSampleJob();
  long extraPeak = 0;
  for (auto _ : state) {
    bench_support::resetPeak();
    const long before = bench_support::peakKb();
    processing::RandomiseResult result = processing::runRandomise(job, doc::SampleStream, work);
    extraPeak = std::max(extraPeak, bench_support::peakKb() - before);
    if (!result.succeeded()) state.SkipWithError("the shuffle failed");
    benchmark::DoNotOptimize(result.region.data());
  }
  state.counters["extra_peak_kB"] = double(extraPeak);
  state.SetBytesProcessed(int64_t(state.iterations()) * kSampleBytes);
}

// The main thread's part: the new order written over the region at once.
void BM_RandomiseSwap(benchmark::State& state) {
  bench_support::fillRandomSample(kSampleBytes);
  const std::vector<uint8_t> region(doc::SampleStream.data(),
                                    doc::SampleStream.data() + kSampleBytes);
  for (auto _ : state) {
    doc::SampleStream.writeAt(0, region.data(), kSampleBytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kSampleBytes);
}

}  // namespace

BENCHMARK(BM_RandomiseThreadWork)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RandomiseSwap)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
