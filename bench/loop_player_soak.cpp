// Loops a region for ten minutes of virtual time on the virtual device, pumping as the
// event loop would, and reports the gaps (must be 0), the refills and the main-thread
// time per refill; also times Reload at the largest ring. With --device it loops a
// one-second region with a click on the RtAudio device for ten minutes while the main
// thread stalls, and reports gaps and start/stop latency (by hand, not in CI).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/MainLoop.h"
#include "platform/MemoryStream.h"
#include "platform/WaveOutVirtual.h"
#include "playback/WaveAudiotest.h"

namespace {

using Clock = std::chrono::steady_clock;
using platform::waveout::VirtualAudio;

void fillSample(platform::MemoryStream& stream, int64_t bytes) {
  std::vector<uint8_t> data(static_cast<size_t>(bytes));
  for (int64_t i = 0; i < bytes; ++i) data[size_t(i)] = uint8_t(i * 31 + (i >> 9));
  stream.assign(std::move(data));
}

struct Soak {
  uint8_t channels;
  uint32_t rate;
  uint8_t seconds;
  uint8_t buffers;
  double regionSeconds;
};

void loopOnVirtualDevice(benchmark::State& state, const Soak& soak) {
  VirtualAudio& audio = VirtualAudio::manual();
  const int64_t frameBytes = soak.channels * 2;
  const int64_t region = int64_t(soak.regionSeconds * soak.rate) * frameBytes;
  platform::MemoryStream stream;
  fillSample(stream, region + 4096);

  for (auto _ : state) {
    audio.clear();
    audio.setRecordBytes(false);
    playback::twabeAudio player;
    player.Stream = &stream;
    player.Channels = soak.channels;
    player.Rate = soak.rate;
    player.BufferSeconds = soak.seconds;
    player.BufferCount = soak.buffers;
    player.Open();
    player.PlayRange(0, region, true);
    const size_t firstWrites = audio.writes().size();

    const uint64_t step = soak.rate / 100;
    const uint64_t end = uint64_t(soak.rate) * 600;
    double total = 0, worst = 0;
    size_t refills = 0;
    while (audio.now() < end) {
      audio.advance(step);
      const size_t before = audio.writes().size();
      const auto t0 = Clock::now();
      VirtualAudio::pump();
      const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
      const size_t made = audio.writes().size() - before;
      if (made == 0) continue;
      refills += made;
      total += us;
      worst = std::max(worst, us / double(made));
    }
    state.counters["starved_frames"] = double(audio.starvedFrames());
    state.counters["refills"] = double(refills);
    state.counters["refill_mean_us"] = refills ? total / double(refills) : 0;
    state.counters["refill_max_us"] = worst;
    state.counters["first_writes"] = double(firstWrites);
    player.Stop();
    player.Close();
  }
}

void BM_RingLoop1sMonoDefaults(benchmark::State& state) {
  loopOnVirtualDevice(state, {1, 44100, 4, 6, 1.0});
}
void BM_StreamedLoop30sStereo(benchmark::State& state) {
  loopOnVirtualDevice(state, {2, 44100, 4, 6, 30.0});
}
void BM_RingLoop96kStereo10sx8(benchmark::State& state) {
  loopOnVirtualDevice(state, {2, 96000, 10, 8, 1.0});
}

// Reload of the largest ring: eight blocks of 3,840,000 bytes.
void BM_ReloadLargestRing(benchmark::State& state) {
  VirtualAudio& audio = VirtualAudio::manual();
  audio.clear();
  audio.setRecordBytes(false);
  platform::MemoryStream stream;
  fillSample(stream, 96000 * 4 + 4096);
  playback::twabeAudio player;
  player.Stream = &stream;
  player.Channels = 2;
  player.Rate = 96000;
  player.BufferSeconds = 10;
  player.BufferCount = 8;
  player.Open();
  player.PlayRange(0, 96000 * 4, true);
  for (auto _ : state) {
    player.Reload();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 8 * 3840000);
  player.Stop();
  player.Close();
}

BENCHMARK(BM_RingLoop1sMonoDefaults)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamedLoop30sStereo)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RingLoop96kStereo10sx8)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReloadLargestRing)->Unit(benchmark::kMillisecond);

// ---- --device: the real output -----------------------------------------------------------

void serveFor(std::chrono::milliseconds span) {
  const auto until = Clock::now() + span;
  while (Clock::now() < until) {
    platform::mainloop::runPending();
    platform::mainloop::waitForPosted(std::chrono::milliseconds(5));
  }
}

int soakOnDevice() {
  platform::MemoryStream stream;
  std::vector<uint8_t> second(88200, 0);
  for (int i = 0; i < 64; i += 2) second[size_t(i + 1)] = 0x7F;  // a click at the start
  stream.assign(std::move(second));

  playback::twabeAudio player;
  player.Stream = &stream;
  player.setDeviceID(-1);
  if (player.Open() != 0) {
    std::fprintf(stderr, "no audio output device\n");
    return 1;
  }
  std::printf("device: %s\n", player.ProductName().c_str());
  const auto begin = Clock::now();
  player.PlayRange(0, 88200, true);
  const auto end = begin + std::chrono::minutes(10);
  while (Clock::now() < end) {
    serveFor(std::chrono::seconds(3));
    std::this_thread::sleep_for(std::chrono::seconds(2));  // the main thread stalls
  }
  // A loop that stopped being refilled ends in silence, which is no gap: the played
  // time shows it.
  const double played = double(player.GetPosition()) / 88200;
  const double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
  player.Stop();
  std::printf("played %.1f s of %.1f s\n", played, elapsed);
  std::printf("starved frames over 10 minutes: %llu\n",
              static_cast<unsigned long long>(player.WaveOut->starvedFrames()));

  double startSum = 0, startMax = 0, stopSum = 0, stopMax = 0;
  for (int cycle = 0; cycle < 100; ++cycle) {
    const auto t0 = Clock::now();
    player.PlayRange(0, 88200, true);
    while (player.GetPosition() == 0)
      platform::mainloop::waitForPosted(std::chrono::milliseconds(1));
    const double start = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    serveFor(std::chrono::milliseconds(200));
    const auto t1 = Clock::now();
    player.Stop();  // resets the device: output stops before it returns
    const double stop = std::chrono::duration<double, std::milli>(Clock::now() - t1).count();
    startSum += start;
    stopSum += stop;
    startMax = std::max(startMax, start);
    stopMax = std::max(stopMax, stop);
    serveFor(std::chrono::milliseconds(50));
  }
  std::printf("start latency ms: mean %.2f max %.2f\n", startSum / 100, startMax);
  std::printf("stop latency ms: mean %.2f max %.2f\n", stopSum / 100, stopMax);
  player.Close();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // This thread serves the notices; there is no event loop to wake.
  platform::mainloop::install([] {});
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--device") == 0) return soakOnDevice();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
