// The MIDI Sample Dump Standard on the largest dump it carries: 2,097,151 words in
// 52,429 packets (47.6 s at 44.1 kHz). Building and parsing every packet of it (packets
// per second), and the dump sent by the driver to the simulated sampler over the MIDI
// loopback on the manual clock, closed loop, one packet and its ACK a step: the CPU each
// packet costs the main thread and the send thread, against its 40.64 ms on the wire.
// The sends follow each other, so a long run crosses whole dumps and their headers.

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "BenchSupport.h"
#include "RandomSample.h"
#include "analysis/WaveSmoother.h"
#include "platform/MainLoop.h"
#include "platform/MemoryStream.h"
#include "platform/Midi.h"
#include "platform/MidiBackend.h"
#include "platform/MidiLoopback.h"
#include "platform/Timers.h"
#include "support/SimSdsLink.h"
#include "support/SimSdsSampler.h"
#include "transfer/SDSDriver.h"
#include "transfer/SdsCodec.h"

namespace {

constexpr uint32_t kWords = transfer::kSdsMaxField;
const uint32_t kPackets = transfer::SdsPacketCount(kWords);

// The dump's words: noise, the same on every run.
const std::vector<int16_t>& largestDump() {
  static const std::vector<int16_t> words = [] {
    const std::vector<uint8_t> bytes = bench_support::randomBytes(int64_t(kWords) * 2);
    std::vector<int16_t> out(kWords);
    for (size_t i = 0; i < out.size(); ++i) out[i] = int16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return out;
  }();
  return words;
}

std::span<const int16_t> packetWords(uint32_t packet) {
  const size_t from = size_t(packet) * transfer::kSdsWordsPerPacket;
  return std::span(largestDump()).subspan(from, std::min(transfer::kSdsWordsPerPacket, kWords - from));
}

void SdsEncodeLargestDump(benchmark::State& state) {
  largestDump();
  for (auto _ : state) {
    for (uint32_t k = 0; k < kPackets; ++k) {
      auto packet = transfer::BuildSdsPacket(0, uint8_t(k & 0x7F), packetWords(k));
      benchmark::DoNotOptimize(packet);
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kPackets);
  state.counters["packets"] = kPackets;
}
BENCHMARK(SdsEncodeLargestDump)->Unit(benchmark::kMillisecond);

void SdsDecodeLargestDump(benchmark::State& state) {
  std::vector<transfer::SdsMessage> packets;
  for (uint32_t k = 0; k < kPackets; ++k)
    packets.push_back(*transfer::BuildSdsPacket(0, uint8_t(k & 0x7F), packetWords(k)));
  std::vector<int16_t> words;
  words.reserve(kWords);
  for (auto _ : state) {
    words.clear();
    for (uint32_t k = 0; k < kPackets; ++k) {
      const auto packet = transfer::ParseSdsPacket(packets[k]);
      if (!packet || !packet->checksumOk) return state.SkipWithError("a packet did not parse");
      const std::vector<int16_t> got = transfer::SdsPacketSamples(*packet, packetWords(k).size());
      words.insert(words.end(), got.begin(), got.end());
    }
    benchmark::DoNotOptimize(words.data());
  }
  if (words != largestDump()) state.SkipWithError("the words came back different");
  state.SetItemsProcessed(int64_t(state.iterations()) * kPackets);
  state.counters["packets"] = kPackets;
}
BENCHMARK(SdsDecodeLargestDump)->Unit(benchmark::kMillisecond);

int64_t cpuNanos(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// The driver, its ports on the loopback with the simulated sampler behind them, closed
// loop on channel 1, the main thread served by hand. Each stored dump starts the next.
class LoopbackRig {
 public:
  LoopbackRig() {
    bench_support::installManualMainLoop();
    platform::midi::installBackend(&platform::midi::loopback());
    sampler_.keepLog = false;
    std::vector<uint8_t> bytes;
    bytes.reserve(size_t(kWords) * 2);
    for (const int16_t w : largestDump()) {
      bytes.push_back(uint8_t(uint16_t(w) & 0xFF));
      bytes.push_back(uint8_t(uint16_t(w) >> 8));
    }
    source_.assign(bytes);
    transfer::TSamplerProfile profile;
    profile.MidiChannel = 1;
    driver_.SetProfile(profile);
    driver_.SetMidiPorts(&in_, &out_);
    driver_.SetSmoother(&smoother_);
    driver_.SetAltStream(&source_);
    send_.Number = 1;
    send_.Length = int32_t(kWords * 2);
    send_.Rate = 44100;
    send_.RegionOnly = true;
    send_.Batch = true;
    send_.Next = [this] {
      ++stored;
      driver_.SendSample(send_);
    };
    send_.Failed = [this] { ++failed; };
  }
  ~LoopbackRig() {
    driver_.Abort();
    while (driver_.transferRunning()) {
      settle();
      if (!platform::timers().step()) break;
    }
    // The CANCEL's last byte, and what the sampler had queued.
    while (platform::timers().step()) platform::mainloop::runPending();
    platform::midi::loopback().reset();
  }

  void start() { driver_.SendSample(send_); }
  // Until the next answer has reached the driver and the send thread sleeps on the wire
  // again, the next block sent.
  void nextAnswer() {
    link_.sent.clear();
    link_.pushed.clear();
    for (;;) {
      settle();
      if (!link_.pushed.empty() || !platform::timers().step()) return;
    }
  }

  int stored = 0;
  int failed = 0;

 private:
  void settle() {
    for (;;) {
      platform::mainloop::serveUntil([this] { return driver_.quiet(); });
      if (platform::mainloop::runPending()) continue;
      if (driver_.quiet()) return;
    }
  }

  testing_support::SimSdsSampler sampler_;
  testing_support::SimSdsLink link_{sampler_};
  platform::MidiInput in_;
  platform::MidiOutput out_;
  analysis::TWaveSmoother smoother_;
  platform::MemoryStream source_;
  transfer::TSDSDriver driver_;
  transfer::SampleSend send_;
};

void SdsLoopbackLargestDump(benchmark::State& state) {
  LoopbackRig rig;
  rig.start();
  int64_t mainNanos = 0;
  int64_t allNanos = 0;
  for (auto _ : state) {
    const int64_t main0 = cpuNanos(CLOCK_THREAD_CPUTIME_ID);
    const int64_t all0 = cpuNanos(CLOCK_PROCESS_CPUTIME_ID);
    rig.nextAnswer();
    mainNanos += cpuNanos(CLOCK_THREAD_CPUTIME_ID) - main0;
    allNanos += cpuNanos(CLOCK_PROCESS_CPUTIME_ID) - all0;
  }
  if (rig.failed > 0) state.SkipWithError("a send failed");
  const double packets = double(state.iterations());
  state.SetItemsProcessed(int64_t(state.iterations()));
  state.counters["main_us_per_packet"] = double(mainNanos) / 1000.0 / packets;
  state.counters["send_us_per_packet"] = double(allNanos - mainNanos) / 1000.0 / packets;
  state.counters["dumps_stored"] = rig.stored;
}
// One iteration is one packet (the header at the start of each dump): a short run sends
// part of a dump, a long one several.
BENCHMARK(SdsLoopbackLargestDump)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
