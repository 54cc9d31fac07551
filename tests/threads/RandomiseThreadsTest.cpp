// The randomise thread shuffling a region from its work file while the main thread keeps
// reading the sample, as the loop player does; the new order is put in place only in
// the end handler, on the main thread. No Qt event loop runs here, so the thread
// sanitizer's build of this program checks our code alone.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/FileStream.h"
#include "platform/MainLoop.h"
#include "platform/MemoryStream.h"
#include "platform/TempFiles.h"
#include "processing/ThreeSlices.h"
#include "processing/WorkStores.h"
#include "processing/trandom.h"
#include "support/RecordingBoxes.h"
#include "support/ServeMainLoop.h"
#include "support/WaveFixtures.h"

namespace {

class RandomiseThreads : public testing::Test {
 protected:
  static constexpr int64_t kBytes = 88200;
  void SetUp() override {
    platform::mainloop::install(nullptr);
    platform::installDialogService(&boxes);
    before = processing_testing::threeSliceBytes();
    sample.assign(before);
  }
  void TearDown() override { platform::installDialogService(nullptr); }

  // Runs the thread while the main thread reads the whole sample over and over; the end
  // handler puts the result in place. True when every read saw the old bytes.
  bool runWhileReading(processing::WorkStore& work, bool& succeeded) {
    bool done = false;
    bool unchanged = true;
    std::vector<uint8_t> read(static_cast<size_t>(kBytes));
    processing::startCommandThread(
        std::make_unique<processing::trandom>(processing_testing::threeSliceJob(), sample, work),
        processing::kRandomiseFailedText, [&](processing::trandom& thread) {
          succeeded = thread.result().succeeded();
          if (succeeded) sample.writeAt(0, thread.result().region.data(), kBytes);
          done = true;
        });
    EXPECT_TRUE(testing_support::serveMainLoop(
        [&] { return done; }, std::chrono::seconds(60), [&] {
          if (done) return;
          sample.readAt(0, read.data(), kBytes);
          unchanged = unchanged && read == before;
        }));
    return unchanged;
  }

  testing_support::RecordingBoxes boxes;
  platform::MemoryStream sample;
  std::vector<uint8_t> before;
};

TEST_F(RandomiseThreads, TheSampleStaysAsItWasUntilTheEndHandler) {
  std::optional<platform::TempFile> file = platform::createTempFile("BLRND");
  ASSERT_TRUE(file);
  platform::FileStream stream(*file);
  processing::FileWorkStore work(stream);
  bool succeeded = false;
  EXPECT_TRUE(runWhileReading(work, succeeded));
  EXPECT_TRUE(succeeded);
  EXPECT_EQ(std::vector<uint8_t>(sample.data(), sample.data() + sample.size()),
            processing_testing::threeSlicesDrawn(before));
  EXPECT_EQ(stream.size(), kBytes);
  EXPECT_TRUE(boxes.texts.empty());
  EXPECT_TRUE(file->remove());
}

TEST_F(RandomiseThreads, AFailedCopyShowsOneBoxFromTheMainThread) {
  // Every write refused: the copy into the work file fails at once.
  processing_testing::MemoryWork memory;
  processing_testing::FailingWork work(&memory);
  work.failWriteAfter = 0;
  bool succeeded = true;
  EXPECT_TRUE(runWhileReading(work, succeeded));
  EXPECT_FALSE(succeeded);
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], processing::kRandomiseFailedText);
  EXPECT_EQ(std::vector<uint8_t>(sample.data(), sample.data() + sample.size()), before);
}

}  // namespace
