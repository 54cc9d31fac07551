// The SMDI driver sending and receiving ten minutes of stereo at 44100 Hz (105,840,000
// bytes) against the simulated sampler on the simulated bus, pumped by hand: packets of
// 0x20000 bytes out and 0x8000 in. Reports bytes per second through the driver, the
// simulated sampler's own copying included.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "BenchSupport.h"
#include "RandomSample.h"
#include "platform/Aspi.h"
#include "platform/MainLoop.h"
#include "platform/Timers.h"
#include "support/SimSmdiRig.h"
#include "support/SimSmdiSampler.h"
#include "transfer/SMIDIDriver.h"

namespace {

namespace aspi = platform::aspi;
constexpr int64_t kBytes = 105840000;

// The simulated sampler with the driver beside it.
struct Rig {
  Rig() {
    bench_support::installManualMainLoop();
    sampler.keepMessages = false;
  }
  testing_support::SimSmdiSampler sampler;
  testing_support::SimSmdiRig wired{sampler};
};

void BM_SmdiSendTenMinutesStereo(benchmark::State& state) {
  Rig rig;
  rig.sampler.packetLength = 0x20000;
  rig.wired.stream.assign(bench_support::randomBytes(kBytes));
  transfer::SampleSend send;
  send.Name = "BENCH";
  send.Number = 1;
  send.Length = int32_t(kBytes / 2);
  send.Channels = 2;
  send.Linked = true;
  send.OutChannels = 2;
  send.Batch = true;
  int stored = 0;
  send.Next = [&stored] { ++stored; };
  for (auto _ : state) {
    rig.wired.driver.SendSample(send);
    aspi::SimBus::runUntilIdle();
  }
  if (stored != int(state.iterations())) state.SkipWithError("a send did not end stored");
  state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
}
BENCHMARK(BM_SmdiSendTenMinutesStereo)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SmdiReceiveTenMinutesStereo(benchmark::State& state) {
  Rig rig;
  rig.sampler.packetLength = 0x8000;
  rig.sampler.store(1, testing_support::SimSmdiSampler::sample("BENCH", bench_support::randomBytes(kBytes), 2));
  int32_t received = 0;
  for (auto _ : state) {
    rig.wired.driver.ReceiveSample(1, [&received](uint8_t, uint32_t, int32_t bytes) { received = bytes; });
    aspi::SimBus::runUntilIdle();
  }
  if (received != kBytes) state.SkipWithError("the receive did not complete");
  state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
}
BENCHMARK(BM_SmdiReceiveTenMinutesStereo)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
