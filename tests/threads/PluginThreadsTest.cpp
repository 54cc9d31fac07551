// The plug-in threads against the scripted host library, whose callbacks come from a
// thread of its own, while the main thread serves their calls and the writer's done
// notices: processing to the end (into a work file of its own, or into the undo copy
// between the snapshot's steps) and cancelled mid-block, and the preview started and
// stopped over and over. No Qt event loop runs here, so the thread sanitizer's build of
// this program checks our code alone.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/MainLoop.h"
#include "platform/MemoryStream.h"
#include "platform/WaveOutVirtual.h"
#include "processing/AudioDriver.h"
#include "processing/DXBridgeCallback.h"
#include "processing/DXProcThread.h"
#include "processing/DXState.h"
#include "processing/PreviewThread.h"
#include "processing/TDLib.h"
#include "processing/WorkStores.h"
#include "support/ServeMainLoop.h"

namespace {

using namespace std::chrono_literals;

class OkBoxes final : public platform::DialogService {
 public:
  platform::BoxButton ask(const platform::BoxRequest& request) override {
    texts.push_back(request.text);
    return platform::BoxButton::Ok;
  }
  std::vector<std::string> texts;
};

class AudioSink final : public processing::PreviewSink {
 public:
  explicit AudioSink(processing::TAudioDriver& driver) : driver_(driver) {}
  void write(const void* data, int64_t bytes) override { driver_.Write(data, bytes); }
  void takeCpuSample() override { ++samples; }
  std::atomic<int> samples{0};

 private:
  processing::TAudioDriver& driver_;
};

class PluginThreads : public testing::Test {
 protected:
  void SetUp() override {
    platform::mainloop::install(nullptr);
    platform::installDialogService(&boxes);
    platform::waveout::installBackend(&platform::waveout::VirtualAudio::manual());
    platform::waveout::VirtualAudio::manual().clear();
    ASSERT_FALSE(bridge.Unavailable);
    script = bridge.Library->function<void(const char*)>("FakeBridgeScript");
    ASSERT_NE(script, nullptr);
    bridge.SetCallback(&processing::DXBridgeCallback);
    std::vector<int16_t> samples(40000);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(i * 7);
    input.assign(reinterpret_cast<const uint8_t*>(samples.data()),
                 reinterpret_cast<const uint8_t*>(samples.data() + samples.size()));
    sample.assign(input);
  }
  void TearDown() override {
    processing::setCallbackTargets({});
    bridge.KillFilter(0);
    platform::waveout::installBackend(nullptr);
    platform::installDialogService(nullptr);
  }

  // Processing of the whole sample; returns once the end handler has run.
  // The output goes to `output`, or into the sample itself as the program's run writes.
  processing::DXOutcome process(const std::function<void(processing::TDXProcThread&)>& meanwhile,
                                processing::DXSnapshot snapshot = {}, bool intoSample = false) {
    processing::DXReadPos = 0;
    processing::DXBytesLeft = sample.size();
    processing::DXRangeTotal = sample.size();
    processing::DXWritePos = 0;
    processing::DXWriteFailed = 0;
    processing::DXPreviewMode = 0;
    processing::CallbackTargets targets;
    targets.bridge = &bridge;
    targets.sample = intoSample ? &sample : &output;
    targets.showProgress = [this](int percent) { progress.push_back(percent); };
    processing::setCallbackTargets(std::move(targets));
    processing::DXProcJob job;
    job.bytes = sample.size();
    job.sampleSize = sample.size();
    auto* thread = new processing::TDXProcThread(bridge, job, sample, copy, std::move(snapshot));
    processing::DXOutcome outcome = processing::DXOutcome::Failed;
    bool ended = false;
    thread->OnTerminate = [&] {
      bridge.StopGraph();
      outcome = thread->outcome();
      ended = true;
    };
    thread->FreeOnTerminate = true;
    thread->start();
    if (meanwhile) meanwhile(*thread);
    EXPECT_TRUE(testing_support::serveMainLoop([&] { return ended; }, 60s));
    // The library's thread may post its last gauge calls after the end handler's post:
    // they run before the gauge goes.
    while (platform::mainloop::runPending()) {
    }
    processing::setCallbackTargets({});
    return outcome;
  }

  TDLib bridge{"DXBridgeFake.dll"};
  void (*script)(const char*) = nullptr;
  OkBoxes boxes;
  std::vector<uint8_t> input;
  platform::MemoryStream sample;
  platform::MemoryStream output;
  processing_testing::MemoryWork work;
  // The thread's copy goes to `work`; the threads that wrote it are noted.
  class NotingWork final : public processing::WorkStore {
   public:
    explicit NotingWork(processing::WorkStore& inner) : inner_(inner) {}
    bool truncate(int64_t size) override { return inner_.truncate(size); }
    bool readAt(int64_t offset, void* dst, int64_t n) override {
      return inner_.readAt(offset, dst, n);
    }
    bool writeAt(int64_t offset, const void* src, int64_t n) override {
      if (std::this_thread::get_id() == mainThread) ++writesOnMain;
      return inner_.writeAt(offset, src, n);
    }
    const std::thread::id mainThread = std::this_thread::get_id();
    int writesOnMain = 0;

   private:
    processing::WorkStore& inner_;
  } copy{work};
  std::vector<int> progress;
};

TEST_F(PluginThreads, ProcessingWithCallbacksFromTheLibrarysThread) {
  script("reset\nnames=Fake\nthread=1\n");
  bridge.SetSampleParams(16, 44100, 1);
  ASSERT_EQ(bridge.SetupFilter(0, nullptr), 0);
  EXPECT_EQ(process({}), processing::DXOutcome::Done);
  ASSERT_EQ(output.size(), int64_t(input.size()));
  EXPECT_EQ(std::memcmp(output.data(), input.data(), input.size()), 0);
  EXPECT_EQ(work.bytes, input);
  ASSERT_FALSE(progress.empty());
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_LE(progress.back(), 100);
  EXPECT_TRUE(boxes.texts.empty());
}

// The output written into the sample itself while the thread reads the blocks still to
// deliver: of the same size or twice it (mono made stereo, which overtakes the input),
// the callbacks inline or from the library's thread; each block's input as it was.
TEST_F(PluginThreads, ProcessingIntoTheSampleItselfReadsEachBlockAsItWas) {
  const struct {
    const char* name;
    const char* script;
    bool doubled;
  } rows[] = {{"inline, same size", "", false},
              {"library's thread, same size", "thread=1\n", false},
              {"inline, stereo", "channels=2\n", true},
              {"library's thread, stereo", "thread=1\nchannels=2\n", true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    script(("reset\nnames=Fake\n" + std::string(row.script)).c_str());
    sample.assign(input);
    work.bytes.clear();
    bridge.SetSampleParams(16, 44100, 1);
    ASSERT_EQ(bridge.SetupFilter(0, nullptr), 0);
    EXPECT_EQ(process({}, {}, true), processing::DXOutcome::Done);
    std::vector<uint8_t> expected;
    for (size_t i = 0; i < input.size(); i += 2)
      for (int copies = row.doubled ? 2 : 1; copies > 0; --copies)
        expected.insert(expected.end(), {input[i], input[i + 1]});
    EXPECT_EQ(processing::DXWritePos, int64_t(expected.size()));
    ASSERT_GE(sample.size(), int64_t(expected.size()));
    EXPECT_EQ(std::vector<uint8_t>(sample.data(), sample.data() + expected.size()), expected);
    EXPECT_EQ(work.bytes, input);
    EXPECT_TRUE(boxes.texts.empty());
    bridge.KillFilter(0);
  }
}

// Undo on: the snapshot's steps run on the main thread, before the copy and once it is
// whole; the copy itself is the processing thread's.
TEST_F(PluginThreads, TheUndoCopyIsTakenOnTheThreadBetweenTheSnapshotsSteps) {
  script("reset\nnames=Fake\nthread=1\n");
  bridge.SetSampleParams(16, 44100, 1);
  ASSERT_EQ(bridge.SetupFilter(0, nullptr), 0);
  work.bytes.assign(10, 0xAA);  // an earlier snapshot's bytes
  std::vector<std::string> steps;
  processing::DXSnapshot snapshot;
  snapshot.prepare = [&] {
    steps.push_back("prepare");
    EXPECT_EQ(std::this_thread::get_id(), copy.mainThread);
    EXPECT_EQ(work.bytes, std::vector<uint8_t>(10, 0xAA));
  };
  snapshot.commit = [&](int64_t bytes) {
    steps.push_back("commit " + std::to_string(bytes));
    EXPECT_EQ(std::this_thread::get_id(), copy.mainThread);
    EXPECT_EQ(work.bytes, input);
  };
  EXPECT_EQ(process({}, std::move(snapshot)), processing::DXOutcome::Done);
  EXPECT_EQ(steps, (std::vector<std::string>{"prepare", "commit 80000"}));
  EXPECT_EQ(copy.writesOnMain, 0);
  ASSERT_EQ(output.size(), int64_t(input.size()));
  EXPECT_EQ(std::memcmp(output.data(), input.data(), input.size()), 0);
  EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(PluginThreads, CancelWhileTheLibraryHoldsABlock) {
  script("reset\nnames=Fake\nthread=1\nhold=2\n");
  bridge.SetSampleParams(16, 44100, 1);
  ASSERT_EQ(bridge.SetupFilter(0, nullptr), 0);
  const processing::DXOutcome outcome = process([&](processing::TDXProcThread& thread) {
    // The first block is through; the second will be held inside the library.
    EXPECT_TRUE(testing_support::serveMainLoop([] { return processing::DXReadPos >= 4096; }, 30s));
    processing::DXCancelled = 1;
    thread.terminate();
    script("release\n");
  });
  EXPECT_EQ(outcome, processing::DXOutcome::Cancelled);
  EXPECT_LT(processing::DXReadPos, int64_t(input.size()));
  processing::DXCancelled = 0;
}

TEST_F(PluginThreads, PreviewStartedAndStoppedWhileTheDevicePlays) {
  script("reset\nnames=Fake\nthread=1\n");
  bridge.SetSampleParams(16, 44100, 1);
  ASSERT_EQ(bridge.SetupFilter(0, nullptr), 0);
  processing::TAudioDriver driver;
  ASSERT_EQ(driver.Open(0, 2, 16384, 16, 44100), 0);
  AudioSink sink(driver);
  auto& audio = platform::waveout::VirtualAudio::manual();
  for (int cycle = 0; cycle < 20; ++cycle) {
    SCOPED_TRACE(cycle);
    processing::DXChannels = 1;
    const processing::PreviewRegion region = processing::previewRegion(0, 20000, sample.size());
    processing::DXReadPos = region.first;
    processing::DXBytesLeft = region.bytes;
    driver.ClearAbort();
    processing::CallbackTargets targets;
    targets.bridge = &bridge;
    targets.preview = &sink;
    processing::setCallbackTargets(std::move(targets));
    auto* thread = new processing::TPreviewThread(bridge, sample, region);
    bool ended = false;
    thread->OnTerminate = [&] { ended = true; };
    thread->FreeOnTerminate = true;
    thread->start();
    const uint64_t playedBefore = audio.played().size();
    EXPECT_TRUE(testing_support::serveMainLoop(
        [&] { return audio.played().size() >= playedBefore + 16384; }, 30s, [&] {
          audio.advance(1024);
          platform::waveout::VirtualAudio::pump();
        }));
    driver.Reset();
    thread->terminate();
    EXPECT_TRUE(testing_support::serveMainLoop([&] { return ended; }, 30s,
                                               [] { platform::waveout::VirtualAudio::pump(); }));
    bridge.StopGraph();
    bridge.Disconnect();
    processing::DXPreviewMode = 0;
    processing::setCallbackTargets({});
    platform::waveout::VirtualAudio::pump();
    EXPECT_EQ(driver.freeBuffers(), 6);
  }
  EXPECT_GT(sink.samples, 0);
}

}  // namespace
