// The Sampler Transfer window's two long exchanges against the simulated SMDI sampler on
// the simulated bus, with the main thread served by hand: Send all in loop of ten minutes
// of mono 44.1 kHz (52,920,000 bytes) with 8192 points, packets of 0x20000 bytes (segments
// per second), the send thread's hand-off alone (synchronize plus resume per segment, no
// driver), and the receive of ten minutes of stereo (105,840,000 bytes) into the
// transfer buffer and its commit over the open document (bytes per second, and the peak
// resident memory beyond what was there before).

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

#include "BenchSupport.h"
#include "QuietWindow.h"
#include "RandomSample.h"
#include "analysis/Document.h"
#include "analysis/DocumentHost.h"
#include "analysis/Sensitivity.h"
#include "editor/UndoModel.h"
#include "export/SaveJob.h"
#include "platform/Aspi.h"
#include "platform/MainLoop.h"
#include "platform/TempFiles.h"
#include "platform/Timers.h"
#include "support/SimSmdiRig.h"
#include "support/SimSmdiSampler.h"
#include "transfer/MSDISend.h"
#include "transfer/ReceiveCommit.h"
#include "transfer/TransferPlan.h"
#include "transfer/TransferState.h"

namespace {

namespace aspi = platform::aspi;
// Ten minutes of 16-bit audio at 44.1 kHz: 600 × 44,100 × 2 = 52,920,000 bytes for mono, and twice
// that, 105,840,000, for stereo.
constexpr int64_t kMonoBytes = 52'920'000;
constexpr int64_t kStereoBytes = 105'840'000;
// The hand-off benchmark sizes its plan to kPoints + 1 pieces, the segments these points cut the
// sample into.
constexpr int kPoints = 8192;

// Serves the main thread's queue and the bus until the thread has ended.
void serveUntil(const std::atomic<bool>& ended) {
  // Pending main-thread work is run first, then one bus step. Only when neither had anything to do
  // does it wait, at most 1 ms, for a post, so the loop neither spins idle nor sleeps while work
  // is queued.
  while (!ended) {
    if (platform::mainloop::runPending()) continue;
    if (aspi::SimBus::step()) continue;
    platform::mainloop::waitForPosted(std::chrono::milliseconds(1));
  }
  // Work posted before the end flag was seen still runs before the caller joins the thread.
  platform::mainloop::runPending();
}

// Mono, kPoints evenly spaced points, locators over the whole sample.
void makeMonoDocument() {
  // The fill comes first, because the right locator and the end marker below read doc::SampleSize.
  bench_support::fillRandomSample(kMonoBytes);
  doc::FileLoaded = true;
  doc::SampleChannels = 1;
  doc::SampleBits = 16;
  doc::SampleRate = 44100;
  doc::StereoLinked = false;
  doc::FirstChannel = doc::LastChannel = 1;
  doc::CurrentFile = "/bench/Loop.wav";
  doc::LeftLocator = 0;
  doc::RightLocator = doc::SampleSize;
  doc::FoundPoints = {};
  // For example, 52,920,000 / 8193 = 6459; clearing the low bit gives 6458, so every point is even
  // and falls on a 16-bit sample boundary. The last point, 8192 × 6458 = 52,903,936, stays below
  // the end.
  const int64_t step = (kMonoBytes / (kPoints + 1)) & ~int64_t(1);
  for (int i = 1; i <= kPoints; ++i)
    doc::FoundPoints[size_t(i)] = {.Position = uint32_t(step * i), .Strength = 65535,
                                   .Enabled = 1, .Channel = 1};
  // Slot kPoints + 1 marks the sample's end. It lies beyond FoundCount and keeps the default
  // strength and enabled values.
  doc::FoundPoints[kPoints + 1] = {.Position = uint32_t(doc::SampleSize), .Channel = 1};
  doc::FoundCount = kPoints;
  doc::Threshold = 1000;
  // It is called last, once the points, count, threshold and locators are in place.
  analysis::rebuildSegmentPoints();
}

// A Segments save job for a generic SCSI SMDI sampler with key-map smoothing off; planTransfer
// turns that snapshot into the pieces the send thread walks.
transfer::TransferPlan loopPlan() {
  transfer::TransferSnapshot snapshot;
  snapshot.job = exporting::makeSaveJob(exporting::SaveKind::Segments);
  snapshot.currentFile = doc::CurrentFile;
  snapshot.samplerType = transfer::GenericScsiSmdi;
  snapshot.keymap.smooth = false;
  return transfer::planTransfer(snapshot);
}

// The window's steps over the SMDI driver.
class DriverSteps final : public transfer::SendSteps {
 public:
  DriverSteps(transfer::TSMIDIDriver& driver, const analysis::WaveFormat& format)
      : driver_(driver), format_(format) {}
  bool aborted() override { return driver_.IsAborted(); }
  void sendCurrent(const transfer::PlannedPiece& piece) override {
    driver_.SendSample(transfer::sampleSendFor(piece, format_, false, false));
  }
  // It always answers 2, and sendMapping does nothing, so only the samples themselves cross the
  // bus.
  uint8_t askNext() override { return 2; }
  void sendMapping(const transfer::PlannedMapping&) override {}

 private:
  transfer::TSMIDIDriver& driver_;
  analysis::WaveFormat format_;
};

// The sampler, rig, steps and thread are built with timing paused. The timed span runs from the
// thread's start through serving the loop and the join.
void SendAllInLoopTenMinutesMono(benchmark::State& state) {
  bench_support::installManualMainLoop();
  makeMonoDocument();
  const transfer::TransferPlan plan = loopPlan();
  for (auto _ : state) {
    state.PauseTiming();
    testing_support::SimSmdiSampler sampler;
    sampler.keepMessages = false;
    // Packets of 0x20000 bytes (131,072) on this run.
    sampler.packetLength = 0x20000;
    testing_support::SimSmdiRig rig(sampler);
    rig.driver.SetStream(&doc::SampleStream);
    DriverSteps steps(rig.driver, {44100, 16, 1});
    std::atomic<bool> ended{false};
    transfer::TSMDISend thread(plan, steps);
    // The flag that serveUntil polls. It is set before start, so an end is never missed.
    thread.OnTerminate = [&] { ended = true; };
    rig.driver.SetBatchThread(&thread);
    state.ResumeTiming();
    thread.start();
    serveUntil(ended);
    thread.waitFor();
    state.PauseTiming();
    // Each planned piece must arrive as one stored sample; the check itself is not timed.
    if (sampler.samples().size() != plan.pieces.size()) state.SkipWithError("a segment was not stored");
    state.ResumeTiming();
  }
  // kIsRate divides by the elapsed time, which gives segments per second over all iterations.
  state.counters["segments/s"] = benchmark::Counter(
      double(plan.pieces.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(int64_t(state.iterations()) * kMonoBytes);
  // Cleared so that the benchmarks that follow start with it false, whatever the send left.
  doc::Busy = false;
}
BENCHMARK(SendAllInLoopTenMinutesMono)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// Resumes the thread inside each step, as a driver that stores at once would.
class ResumingSteps final : public transfer::SendSteps {
 public:
  bool aborted() override { return false; }
  // The thread pointer must be set before start. Resuming from inside the step makes each segment
  // cost one suspend and resume with no driver work.
  void sendCurrent(const transfer::PlannedPiece&) override { thread->resume(); }
  uint8_t askNext() override { return 2; }
  void sendMapping(const transfer::PlannedMapping&) override {}
  platform::Thread* thread = nullptr;
};

void SendThreadHandOffPerSegment(benchmark::State& state) {
  bench_support::installManualMainLoop();
  transfer::TransferPlan plan;
  // Default pieces are enough, because sendCurrent ignores them and only their count matters.
  plan.pieces.resize(kPoints + 1);
  for (auto _ : state) {
    ResumingSteps steps;
    std::atomic<bool> ended{false};
    transfer::TSMDISend thread(plan, steps);
    steps.thread = &thread;
    thread.OnTerminate = [&] { ended = true; };
    thread.start();
    serveUntil(ended);
    thread.waitFor();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * (kPoints + 1));
  doc::Busy = false;
}
BENCHMARK(SendThreadHandOffPerSegment)->Unit(benchmark::kMillisecond)->UseRealTime();

class QuietHost final : public analysis::DocumentHost {
 public:
  bool commandEnabled(const std::string&) const override { return true; }
};

void ReceiveTenMinutesStereo(benchmark::State& state) {
  bench_support::installManualMainLoop();
  QuietHost host;
  analysis::installDocumentHost(&host);
  bench_support::NoTransport transport;
  bench_support::NoWindow view(800);
  editor::UndoModel undo(host, transport, view);
  // The undo stream is created once and reused by later runs in the same process.
  if (!doc::UndoStream) doc::UndoStream = platform::createTempFile("BLT");
  doc::UndoEnabled = true;
  testing_support::SimSmdiSampler sampler;
  sampler.keepMessages = false;
  // Smaller packets than the send's: 0x8000 bytes (32,768).
  sampler.packetLength = 0x8000;
  // Slot 1 holds one two-channel sample of random bytes, the sample that each receive fetches.
  sampler.store(1, testing_support::SimSmdiSampler::sample("BENCH", bench_support::randomBytes(kStereoBytes), 2));
  testing_support::SimSmdiRig rig(sampler);
  long peakBeyond = 0;
  for (auto _ : state) {
    state.PauseTiming();
    bench_support::fillRandomSample(kStereoBytes);  // the open document the receive replaces
    doc::FileLoaded = true;
    doc::SampleChannels = 2;
    doc::StereoLinked = true;
    // The peak is reset and its baseline read while timing is paused, so peakBeyond counts only
    // the growth during the receive and commit.
    bench_support::resetPeak();
    const long before = bench_support::peakKb();
    state.ResumeTiming();
    // Emptied each iteration so the buffer holds only this receive.
    transfer::ReceiveBuffer.clear();
    rig.driver.SetStream(&transfer::ReceiveBuffer);
    bool done = false;
    transfer::ReceiveOutcome outcome = transfer::ReceiveOutcome::Failed;
    rig.driver.ReceiveSample(1, [&](uint8_t channels, uint32_t rate, int32_t bytes) {
      outcome = transfer::commitReceivedSample(channels, rate, bytes, true, undo);
      done = true;
    });
    while (!done) aspi::SimBus::step();
    state.PauseTiming();
    // Only the last iteration's value survives to the counter; it is converted from KB to MB
    // below.
    peakBeyond = bench_support::peakKb() - before;
    if (outcome != transfer::ReceiveOutcome::Committed) state.SkipWithError("the receive did not commit");
    state.ResumeTiming();
  }
  state.counters["peak MB beyond the document"] = double(peakBeyond) / 1024.0;
  state.SetBytesProcessed(int64_t(state.iterations()) * kStereoBytes);
  // Uninstalled because host is a local that dies when the function returns.
  analysis::installDocumentHost(nullptr);
}
BENCHMARK(ReceiveTenMinutesStereo)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
