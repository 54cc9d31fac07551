// Strip silence on a 10-minute stereo 44.1 kHz sample of noise with 100 quiet frames at
// the start of every scan block (gap 10, points set between, linked): the scan and the
// rebuild over memory, and the thread's work with its copy into a work file in $TMPDIR.
// Also a 30-minute mono sample of the same kind, whose joins reach the 8,192-point cap,
// and both rebuilt keeping a full table of old points.
// Each rebuild is timed, CPU (user + system) and wall, beside the scan of the same bytes
// and one memcpy of them into a buffer already touched (memory speed), in the same
// iterations: rebuild_to_scan_bytes is the rebuild's CPU over three such passes, and the
// aim is at most 1. The thread's work is timed beside a cp of a file of the same bytes.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "Anchors.h"
#include "BenchSupport.h"
#include "RandomSample.h"
#include "WorkFile.h"
#include "analysis/Document.h"
#include "platform/RawBytes.h"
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

// A full table of old points, one every (size / 8193) bytes rounded to a frame.
std::vector<doc::TPointRecord> fullTable(int64_t size, uint16_t channels) {
  std::vector<doc::TPointRecord> points(doc::kMaxPoints);
  const int64_t frame = 2 * channels;
  for (int i = 0; i < doc::kMaxPoints; ++i) {
    points[size_t(i)].Position =
        doc::toPosition((size * (i + 1) / (doc::kMaxPoints + 1)) / frame * frame);
    points[size_t(i)].Enabled = 1;
    points[size_t(i)].Channel = 1;
  }
  return points;
}

// One memcpy of the whole sample into a buffer touched before: the memory-speed pass.
bench_support::Spent memcpyPass(const std::vector<uint8_t>& bytes, platform::RawBytes& into) {
  const bench_support::ProcessClock clock;
  std::memcpy(into.data(), bytes.data(), bytes.size());
  benchmark::ClobberMemory();
  return clock.elapsed();
}

void BM_StripRebuild(benchmark::State& state) {
  const uint16_t channels = uint16_t(state.range(0));
  const std::vector<uint8_t>& bytes = gappedNoise(channels);
  const int64_t size = int64_t(bytes.size());
  const auto runs = *processing::findSilentRuns(readerOver(bytes), size, job(channels).scan);
  processing::Rebuild how;
  if (state.range(1) == 1) {
    how.mode = processing::StripPoints::KeepOld;
    how.oldPoints = fullTable(size, channels);
  }
  platform::RawBytes warm(bytes.size());
  std::memset(warm.data(), 0, warm.size());
  bench_support::Spent rebuildTotal, scanTotal, copyTotal;
  size_t points = 0;
  for (auto _ : state) {
    state.PauseTiming();
    copyTotal += memcpyPass(bytes, warm);
    {
      const bench_support::ProcessClock clock;
      benchmark::DoNotOptimize(
          processing::findSilentRuns(readerOver(bytes), size, job(channels).scan));
      scanTotal += clock.elapsed();
    }
    state.ResumeTiming();
    const bench_support::ProcessClock clock;
    auto rebuilt = processing::rebuildWithoutRuns(readerOver(bytes), size, runs, how);
    benchmark::DoNotOptimize(rebuilt);
    rebuildTotal += clock.elapsed();
    points = rebuilt ? rebuilt->points.size() : 0;
  }
  state.counters["points"] = double(points);
  bench_support::reportOurs(state, rebuildTotal);
  bench_support::reportAnchor(state, "scan", rebuildTotal, scanTotal);
  bench_support::reportAnchor(state, "memcpy", rebuildTotal, copyTotal);
  if (copyTotal.cpuMs > 0)
    state.counters["rebuild_to_scan_bytes"] = rebuildTotal.cpuMs / (3 * copyTotal.cpuMs);
  state.SetBytesProcessed(int64_t(state.iterations()) * size);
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
  const std::string folder = bench_support::processScratchFolder("strip-silence");
  const std::string source = folder + "/sample.raw";
  std::ofstream(source, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  processing::WorkStore& work = *file.store();
  bench_support::Spent oursTotal, cpTotal;
  bool cpWhole = true;
  for (auto _ : state) {
    state.PauseTiming();
    const std::optional<bench_support::Spent> cp =
        bench_support::copyLikeCp(source, folder + "/copy.raw");
    if (cp) cpTotal += *cp;
    cpWhole = cpWhole && cp.has_value();
    state.ResumeTiming();
    const bench_support::ProcessClock clock;
    const processing::SilenceResult result = processing::runSilence(job(2), sample, work);
    oursTotal += clock.elapsed();
    if (!result.succeeded()) state.SkipWithError("the strip failed");
  }
  std::filesystem::remove_all(folder);
  bench_support::reportOurs(state, oursTotal);
  if (cpWhole)
    bench_support::reportAnchor(state, "cp", oursTotal, cpTotal);
  else
    std::fprintf(stderr, "strip_silence: no cp anchor, the copy of %s failed\n", source.c_str());
  state.SetBytesProcessed(int64_t(state.iterations()) * kStereoBytes);
}

}  // namespace

BENCHMARK(BM_StripScan)->Arg(2)->Arg(1)->Unit(benchmark::kMillisecond);
// {channels, 0 points set between / 1 old points kept}
BENCHMARK(BM_StripRebuild)
    ->Args({2, 0})
    ->Args({1, 0})
    ->Args({2, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StripThreadWork)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
