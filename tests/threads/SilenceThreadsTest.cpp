// The strip-silence thread scanning and rebuilding from its work file while the main
// thread serves its calls; the result is committed to the document only by the end
// handler, on the main thread. No Qt event loop runs here, so the thread sanitizer's
// build of this program checks our code alone.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "analysis/Document.h"
#include "platform/Dialogs.h"
#include "platform/FileStream.h"
#include "platform/MainLoop.h"
#include "platform/TempFiles.h"
#include "processing/Silence.h"
#include "support/RecordingBoxes.h"
#include "support/ServeMainLoop.h"
#include "support/WaveFixtures.h"

namespace {

TEST(SilenceThreads, TheStrippedSampleIsCommittedOnTheMainThread) {
  platform::mainloop::install(nullptr);
  testing_support::RecordingBoxes boxes;
  platform::installDialogService(&boxes);
  // Two blocks of 8192 frames, each starting with 100 quiet ones: two runs of 200 bytes.
  std::vector<int16_t> samples;
  for (int block = 0; block < 2; ++block)
    for (int i = 0; i < 8192; ++i) samples.push_back(i < 100 ? 0 : 1000);
  doc::SampleStream.assign(fixtures::pcm16(samples, fixtures::Order::Little));
  doc::SampleSize = doc::SampleStream.size();
  const std::vector<uint8_t> before(doc::SampleStream.data(),
                                    doc::SampleStream.data() + doc::SampleSize);

  std::optional<platform::TempFile> file = platform::createTempFile("BLRND");
  ASSERT_TRUE(file);
  platform::FileStream stream(*file);
  processing::FileWorkStore work(stream);
  processing::SilenceJob job;
  job.sampleSize = doc::SampleSize;
  job.scan = {1, 20, 100};
  bool done = false;
  bool unchanged = true;
  processing::startCommandThread(
      std::make_unique<processing::Silence>(job, doc::SampleStream, work),
      processing::kStripFailedText, [&](processing::Silence& thread) {
        EXPECT_TRUE(thread.result().succeeded());
        processing::applyStripResult(thread.result());
        done = true;
      });
  EXPECT_TRUE(testing_support::serveMainLoop([&] { return done; }, std::chrono::seconds(60), [&] {
    if (done) return;
    unchanged = unchanged && doc::SampleSize == int64_t(before.size()) &&
                std::equal(before.begin(), before.end(), doc::SampleStream.data());
  }));
  EXPECT_TRUE(unchanged);
  EXPECT_EQ(doc::SampleSize, 2 * 16384 - 400);
  ASSERT_EQ(doc::FoundCount, 1);
  EXPECT_EQ(doc::FoundPoints[1].Position, uint32_t(16384 - 200));  // after the piece between the runs
  EXPECT_EQ(doc::RightLocator, doc::SampleSize);
  EXPECT_TRUE(boxes.texts.empty());
  EXPECT_TRUE(file->remove());
  platform::installDialogService(nullptr);
  doc::SampleStream.clear();
}

}  // namespace
