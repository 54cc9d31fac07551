// The processing commands on a 10-minute stereo 44.1 kHz sample (105,840,000 bytes), the
// work file in $TMPDIR: bytes per second of Normalise (D.C. centre on and off) and of
// Convert stereo to mono (Merge) through the real frame and thread, and of the kernels
// alone on memory, which shows the work file's share.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "RandomSample.h"
#include "WorkFile.h"
#include "analysis/Document.h"
#include "platform/FileStream.h"
#include "platform/MainLoop.h"
#include "platform/TempFiles.h"
#include "processing/ProcessThreads.h"
#include "processing/SampleKernels.h"

namespace {

// Ten minutes of 16-bit stereo at 44.1 kHz: 600 s × 44,100 frames × 4 bytes = 105,840,000 bytes.
constexpr int64_t kSampleBytes = 105'840'000;

// The sample as the thread found it, so every run starts from the same bytes.
const std::vector<uint8_t>& original() {
  // The lambda runs only on the first call. It fills doc::SampleStream through fillRandomSample
  // and copies its first kSampleBytes bytes, so the thread cases and the kernel cases all read the
  // same input.
  static const std::vector<uint8_t> bytes = [] {
    bench_support::fillRandomSample(kSampleBytes);
    return std::vector<uint8_t>(doc::SampleStream.data(), doc::SampleStream.data() + kSampleBytes);
  }();
  return bytes;
}

// Each iteration restores the sample with the timer paused, starts the command's thread on
// doc::SampleStream and the work store, then serves the main loop until the completion callback
// reports. The timed span therefore covers the thread's start, its work and the wait for its
// result.
void runThread(benchmark::State& state, processing::ProcessJob job) {
  platform::mainloop::install(nullptr);
  bench_support::WorkFile file;
  if (!file.store()) {
    state.SkipWithError("no work file in $TMPDIR");
    return;
  }
  processing::WorkStore& work = *file.store();
  job.sampleSize = kSampleBytes;
  job.channels = 2;
  for (auto _ : state) {
    state.PauseTiming();
    // The thread is handed doc::SampleStream itself. Copying the original back first makes each
    // iteration start from the same bytes.
    doc::SampleStream.assign(original());
    state.ResumeTiming();
    bool done = false;
    bool ok = false;
    processing::startProcessThread(processing::makeProcessThread(job, doc::SampleStream, work),
                                   [&](const processing::ProcessResult& result) {
                                     ok = result.succeeded();
                                     done = true;
                                   });
    // The wait ends only once the completion callback has set done, which also captures whether
    // the result succeeded.
    platform::mainloop::serveUntil([&] { return done; });
    if (!ok) state.SkipWithError("the command failed");
  }
  // Throughput counts the source bytes of each iteration, so for Merge this is the stereo input
  // and not the smaller output.
  state.SetBytesProcessed(int64_t(state.iterations()) * kSampleBytes);
}

void BM_NormaliseCentred(benchmark::State& state) {
  processing::ProcessJob job;
  job.kind = processing::ProcessKind::Normalise;
  job.centre = true;
  runThread(state, job);
}

void BM_NormalisePlain(benchmark::State& state) {
  processing::ProcessJob job;
  job.kind = processing::ProcessKind::Normalise;
  runThread(state, job);
}

void BM_MergeToMono(benchmark::State& state) {
  processing::ProcessJob job;
  job.kind = processing::ProcessKind::Convert;
  job.choice = 2;
  runThread(state, job);
}

// The kernels alone over the sample in memory, in the frame's block size.
void BM_KernelsNormaliseCentred(benchmark::State& state) {
  const std::vector<uint8_t>& in = original();
  std::vector<uint8_t> out(in.size());
  const auto sel = processing::ChannelSelection::Whole;
  for (auto _ : state) {
    // There are three passes in order: the DC sum of the whole sample, the peak measured against
    // its mean, and then the gain applied to each block. The last block of each pass takes only
    // the bytes that remain, through the min.
    processing::DcSum dc;
    for (int64_t at = 0; at < kSampleBytes; at += processing::kBlockBytes)
      processing::addDcSum(in.data() + at, std::min(processing::kBlockBytes, kSampleBytes - at),
                           sel, dc);
    // Each blockPeak call receives the running peak from the previous block. This value is only
    // the starting point for the first call.
    double peak = -1000000.0;
    for (int64_t at = 0; at < kSampleBytes; at += processing::kBlockBytes)
      peak = processing::blockPeak(in.data() + at,
                                   std::min(processing::kBlockBytes, kSampleBytes - at), sel,
                                   dc.mean(), peak);
    // The gain comes once from the peak of the whole sample, so the peak pass must finish before
    // any block is written.
    const double gain = processing::normaliseGain(100, peak);
    for (int64_t at = 0; at < kSampleBytes; at += processing::kBlockBytes)
      processing::normaliseBlock(in.data() + at, out.data() + at,
                                 std::min(processing::kBlockBytes, kSampleBytes - at), sel,
                                 dc.mean(), gain);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kSampleBytes);
}

void BM_KernelsMergeToMono(benchmark::State& state) {
  const std::vector<uint8_t>& in = original();
  // The output is half the input's size, and each block writes at half its input offset. For
  // example, input at byte 2,000,000 lands at output byte 1,000,000.
  std::vector<uint8_t> out(in.size() / 2);
  for (auto _ : state) {
    for (int64_t at = 0; at < kSampleBytes; at += processing::kBlockBytes)
      processing::stereoToMonoBlock(in.data() + at, out.data() + at / 2,
                                    std::min(processing::kBlockBytes, kSampleBytes - at),
                                    processing::MonoChoice::Merge);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kSampleBytes);
}

}  // namespace

// The thread cases use wall time because their work runs off the calling thread. The kernel cases
// below run on it and keep the default CPU time.
BENCHMARK(BM_NormaliseCentred)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NormalisePlain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MergeToMono)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KernelsNormaliseCentred)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KernelsMergeToMono)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
