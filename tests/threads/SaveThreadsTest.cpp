// The save threads writing their files while the main thread reads the points, the
// locators and the sample, as a paint or the play cursor would. A save works from the
// job taken when it starts, so the document's points and locators stay as they were
// throughout, also for the channel passes of stereo edited apart. No Qt event loop runs
// here, so the thread sanitizer's build of this program checks our code alone.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/Document.h"
#include "export/SaveJob.h"
#include "export/SaveThread.h"
#include "export/SegmentTables.h"
#include "export/mainsave.h"
#include "export/regionsave.h"
#include "export/saveas.h"
#include "export/saveseg.h"
#include "export/selseg.h"
#include "export/wavecut.h"
#include "platform/MainLoop.h"
#include "support/ServeMainLoop.h"
#include "support/StereoApart.h"
#include "support/WaveFixtures.h"

namespace {

constexpr int64_t kSampleBytes = testing_support::kStereoApartBytes;
constexpr int64_t kWavHeader = 44;

bool samePoint(const doc::TPointRecord& a, const doc::TPointRecord& b) {
  return a.Position == b.Position && a.Channel == b.Channel && a.Enabled == b.Enabled &&
         a.Locked == b.Locked && a.Strength == b.Strength;
}

struct SaveCase {
  const char* what;
  exporting::SaveKind kind;
  const char* chosen;  // the name the dialog gives; none for Save, which takes CurrentFile
  std::function<std::unique_ptr<exporting::SaveThread>(exporting::SaveJob)> make;
  // Files and their sizes, worked out by hand from the points above.
  std::vector<std::pair<std::string, int64_t>> files;
  exporting::ViewClick click = {};
};

class SaveThreads : public testing::Test {
 protected:
  void SetUp() override {
    platform::mainloop::install(nullptr);
    folder = std::filesystem::path(fixtures::scratchPath("x")).parent_path();
    testing_support::openStereoApart((folder / "main.wav").string());
  }
  void TearDown() override {
    doc::SampleStream.clear();
    doc::FileLoaded = false;
    std::filesystem::remove_all(folder);
  }

  // Serves the main loop until the completion has run, reading the points, the
  // locators and the sample between the calls; they must never change meanwhile.
  void serveUntilDone(const bool& done) {
    const int32_t count = doc::SegmentCount;
    const doc::PointTable points = doc::SegmentPoints;
    const int64_t left = doc::LeftLocator;
    const int64_t right = doc::RightLocator;
    uint8_t buffer[4096];
    int64_t at = 0;
    bool changed = false;
    const bool ended = testing_support::serveMainLoop(
        [&] { return done; }, std::chrono::seconds(60),
        [&] {
          changed |=
              doc::SegmentCount != count || doc::LeftLocator != left || doc::RightLocator != right;
          for (int i = 0; i <= count + 1; ++i)
            changed |= !samePoint(doc::SegmentPoints[size_t(i)], points[size_t(i)]);
          doc::SampleStream.readAt(at, buffer, sizeof buffer);
          at = (at + int64_t(sizeof buffer)) % kSampleBytes;
        });
    EXPECT_TRUE(ended) << "the save did not end";
    EXPECT_FALSE(changed) << "a save thread changed the document's points or locators";
  }

  std::filesystem::path folder;
};

TEST_F(SaveThreads, WriteWhileTheMainThreadReadsThePoints) {
  using exporting::SaveJob;
  using exporting::SaveKind;
  const SaveCase cases[] = {
      {"Save (tmainsave)",
       SaveKind::Sample,
       nullptr,
       [](SaveJob job) { return std::make_unique<exporting::tmainsave>(std::move(job)); },
       {{"main.wav", kWavHeader + kSampleBytes}}},
      {"Save As (tsaveas)",
       SaveKind::Sample,
       "as.wav",
       [](SaveJob job) { return std::make_unique<exporting::tsaveas>(std::move(job)); },
       {{"as.wav", kWavHeader + kSampleBytes}}},
      // The locators hold the whole sample, both channels.
      {"Save Region (ttsregion)",
       SaveKind::Region,
       "region.wav",
       [](SaveJob job) { return std::make_unique<exporting::ttsregion>(std::move(job)); },
       {{"region.wav", kWavHeader + kSampleBytes}}},
      // The right channel of 0.5 s to 1 s: 22050 frames of one channel.
      {"Save Selected Segment (ttseg)",
       SaveKind::SelectedSegment,
       "seg.wav",
       [](SaveJob job) { return std::make_unique<exporting::ttseg>(std::move(job)); },
       {{"seg.wav", kWavHeader + 44100}}},
      // The pointer at 0.6 s over the left channel: its segment from 0.5 s to 1 s.
      {"Save Segment at the pointer (tsaveselseg)",
       SaveKind::SegmentAt,
       "at.wav",
       [](SaveJob job) { return std::make_unique<exporting::tsaveselseg>(std::move(job)); },
       {{"at.wav", kWavHeader + 44100}},
       {30, 100}},
      // One pass per channel; the segments before the last end at the channel's points.
      {"Save Segments In Loop (TCutWave)",
       SaveKind::Segments,
       "cut.wav",
       [](SaveJob job) { return std::make_unique<exporting::TCutWave>(std::move(job)); },
       {{"cut1L.wav", kWavHeader + 44100},
        {"cut2L.wav", kWavHeader + 44100},
        {"cut3L.wav", -1},
        {"cut1R.wav", kWavHeader + 44100},
        {"cut2R.wav", kWavHeader + 88200},
        {"cut3R.wav", -1}}},
  };
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string chosen = c.chosen ? (folder / c.chosen).string() : doc::CurrentFile;
    bool done = false;
    exporting::SaveResult result;
    exporting::startSaveThread(c.make(exporting::makeSaveJob(c.kind, chosen, 0, c.click)),
                               [&](const exporting::SaveResult& r) {
                                 result = r;
                                 if (c.kind == SaveKind::Segments) exporting::keepSegmentTables(r);
                                 done = true;
                               });
    serveUntilDone(done);

    EXPECT_EQ(result.filesFailed, 0);
    EXPECT_EQ(result.filesWritten, int(c.files.size()));
    for (const auto& [name, size] : c.files) {
      SCOPED_TRACE(name);
      const std::filesystem::path path = folder / name;
      ASSERT_TRUE(std::filesystem::exists(path));
      if (size >= 0) {
        EXPECT_EQ(int64_t(std::filesystem::file_size(path)), size);
      }
    }
    if (c.kind == SaveKind::Segments) {
      EXPECT_EQ(exporting::SegmentFileCounts[0], 3);
      EXPECT_EQ(exporting::SegmentFileCounts[1], 3);
      EXPECT_EQ(exporting::SegmentFileLengths[0][0], 44100);
      EXPECT_EQ(exporting::SegmentFileLengths[1][1], 88200);
    }
  }
}

}  // namespace
