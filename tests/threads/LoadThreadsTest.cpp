// The load thread's steps and the hit finder it leads to, with a recording host in the
// window's place, while the main thread looks at what a paint during the load would
// read. No Qt event loop runs here, so the thread sanitizer's build of this program
// checks our code alone. Every host call must come on the main thread: the host's
// record is read here between the queued calls, so one made from a worker would race.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/Analysis.h"
#include "analysis/Document.h"
#include "analysis/DocumentHost.h"
#include "analysis/LoadFile.h"
#include "platform/Bytes.h"
#include "platform/MainLoop.h"
#include "support/RecordingHost.h"
#include "support/ServeMainLoop.h"
#include "support/WaveFixtures.h"

namespace {

// One second at 44100 Hz with a 100-frame burst at frames 10250 and 30750 in every
// channel: the hit finder's two hits.
std::string burstWav(const std::string& name, uint16_t channels) {
  std::vector<uint8_t> samples(size_t(44100) * 2 * channels, 0);
  for (size_t start : {10250, 30750})
    for (size_t f = 0; f < 100; ++f)
      for (size_t c = 0; c < channels; ++c)
        platform::writeLE16(samples.data() + 2 * ((start + f) * channels + c),
                            uint16_t(f % 2 == 0 ? 20000 : -20000));
  fixtures::WavFormat format;
  format.channels = channels;
  const std::string path = fixtures::scratchPath(name);
  fixtures::writeFile(path, fixtures::wavFile(format, samples));
  return path;
}

class LoadThreads : public testing::Test {
 protected:
  void SetUp() override {
    platform::mainloop::install(nullptr);
    analysis::installDocumentHost(&host);
    // As the window's paint does: AnalysisPending starts the hit finder after it.
    host.onPaintWaveform = [] {
      if (doc::AnalysisPending && !doc::AnalysisRunning)
        platform::mainloop::post(analysis::StartAnalysis);
    };
  }
  void TearDown() override {
    analysis::installDocumentHost(nullptr);
    std::filesystem::remove_all(std::filesystem::path(fixtures::scratchPath("x")).parent_path());
  }

  // Serves the main loop until the load thread and the analysis after it have ended;
  // between the calls it reads what a paint or the cursor tick reads meanwhile.
  void serveLoad() {
    int32_t mostFound = 0;
    const bool ended = testing_support::serveMainLoop(
        [] { return !doc::WorkerThread && !doc::AnalysisRunning; }, std::chrono::seconds(60),
        [&] {
          mostFound = std::max<int32_t>(mostFound, doc::FoundCount);
          (void)doc::FoundOverflow.load();
          (void)doc::Busy.load();
          seenCalls = std::max(seenCalls, host.calls().size());
        });
    EXPECT_TRUE(ended) << "the load or the analysis did not end";
    EXPECT_LE(mostFound, 4);
  }

  testing_support::RecordingHost host;
  size_t seenCalls = 0;
};

TEST_F(LoadThreads, StepsRunOnTheMainThreadAndTheAnalysisFollows) {
  struct Case {
    const char* name;
    uint16_t channels;
    const char* status;
  };
  // Mono, then stereo over it: the second load closes the first document.
  const Case cases[] = {
      {"mono.wav", 1, "16 Bit / 44100 hz mono"},
      {"stereo.wav", 2, "16 Bit / 44100 hz stereo"},
      {"mono.wav", 1, "16 Bit / 44100 hz mono"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = burstWav(c.name, c.channels);
    host.calls().clear();
    ASSERT_TRUE(analysis::LoadFile(path));
    EXPECT_TRUE(doc::Busy);
    serveLoad();

    EXPECT_TRUE(doc::FileLoaded);
    EXPECT_FALSE(doc::Busy);
    EXPECT_EQ(doc::CurrentFile, path);
    EXPECT_EQ(doc::SampleSize, 44100 * 2 * c.channels);
    EXPECT_EQ(doc::StereoLinked, c.channels == 2);
    // The hit finder's status came back after "Cutting...".
    EXPECT_EQ(host.statusText(1), c.status);
    EXPECT_TRUE(host.recorded("setStatusText(1,Cutting...)"));
    // A linked stereo sample's points are merged on the main thread.
    EXPECT_EQ(host.recorded("LR2ClickFromPlayButton()"), c.channels == 2);
    if (c.channels == 1) {
      ASSERT_EQ(doc::FoundCount, 2);
      // Each hit lies inside its burst (byte offsets of mono frames).
      EXPECT_GE(doc::FoundPoints[1].Position, 2u * 10250 - 64);
      EXPECT_LE(doc::FoundPoints[1].Position, 2u * 10350);
      EXPECT_GE(doc::FoundPoints[2].Position, 2u * 30750 - 64);
      EXPECT_LE(doc::FoundPoints[2].Position, 2u * 30850);
    }
  }
  EXPECT_GT(seenCalls, 0u);
}

}  // namespace
