// The Akai driver sending and receiving ten minutes of mono at 44100 Hz (52,920,000
// bytes) against the simulated Akai sampler on the simulated bus, pumped by hand: data in
// chunks of 1024 bytes both ways. Reports bytes per second through the driver and the
// SCSI commands each MiB takes.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "RandomSample.h"
#include "analysis/WaveSmoother.h"
#include "platform/Aspi.h"
#include "platform/MainLoop.h"
#include "platform/MemoryStream.h"
#include "platform/Timers.h"
#include "support/SimAkaiSampler.h"
#include "transfer/AkaiS2000Driver.h"

namespace {

namespace aspi = platform::aspi;
constexpr int64_t kBytes = 52920000;

// The driver wired to the simulated sampler at target 2 of a bus of its own.
struct Rig {
  Rig() {
    bench_support::installManualMainLoop();
    bus.commandMs = 0;
    bus.addAdapter("simhost0");
    bus.setTarget(0, 2, &sampler);
    layer = bus.openLayer();
    transfer::TSamplerProfile profile;
    profile.SamplerType = transfer::AkaiS2000;
    profile.TargetId = 2;
    driver.SetProfile(profile);
    driver.SetScsiSend(layer);
    driver.SetSmoother(&smoother);
    driver.SetStream(&stream);
    driver.SetAltStream(&stream);
  }
  ~Rig() { layer->close(); }
  double commandsPerMiB(size_t commands) const { return double(commands) / (double(kBytes) / (1 << 20)); }

  testing_support::SimAkaiSampler sampler;
  aspi::SimBus bus;
  std::shared_ptr<aspi::Layer> layer;
  analysis::TWaveSmoother smoother;
  platform::MemoryStream stream;
  transfer::TAkaiS2000Driver driver;
};

void BM_AkaiSendTenMinutesMono(benchmark::State& state) {
  Rig rig;
  rig.sampler.freeWords = 0x0FFFFFFF;
  rig.stream.assign(bench_support::randomBytes(kBytes));
  transfer::SampleSend send;
  send.Name = "BENCH";
  send.Length = int32_t(kBytes);
  send.Channels = 1;
  send.Batch = true;
  send.RegionOnly = true;
  int stored = 0;
  send.Next = [&stored] { ++stored; };
  size_t commands = 0;
  for (auto _ : state) {
    const size_t before = rig.bus.trace().size();
    rig.driver.SendSample(send);
    aspi::SimBus::runUntilIdle();
    commands = rig.bus.trace().size() - before;
  }
  if (stored != int(state.iterations())) state.SkipWithError("a send did not end stored");
  state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
  state.counters["commands_per_MiB"] = rig.commandsPerMiB(commands);
}
BENCHMARK(BM_AkaiSendTenMinutesMono)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AkaiReceiveTenMinutesMono(benchmark::State& state) {
  Rig rig;
  rig.sampler.addSample("BENCH", bench_support::randomBytes(kBytes));
  int32_t received = 0;
  size_t commands = 0;
  for (auto _ : state) {
    const size_t before = rig.bus.trace().size();
    rig.driver.ReceiveSample(0, [&received](uint8_t, uint32_t, int32_t bytes) { received = bytes; });
    aspi::SimBus::runUntilIdle();
    commands = rig.bus.trace().size() - before;
  }
  if (received != kBytes) state.SkipWithError("the receive did not complete");
  state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
  state.counters["commands_per_MiB"] = rig.commandsPerMiB(commands);
}
BENCHMARK(BM_AkaiReceiveTenMinutesMono)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
