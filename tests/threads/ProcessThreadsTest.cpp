// The four processing threads rewriting the sample from a work file while the main
// thread serves their calls, as the disabled window does; a failing copy shows its box
// through the main thread. No Qt event loop runs here, so the thread sanitizer's build
// of this program checks our code alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/FileStream.h"
#include "platform/MainLoop.h"
#include "platform/MemoryStream.h"
#include "platform/TempFiles.h"
#include "processing/ProcessThreads.h"
#include "processing/WorkStores.h"
#include "support/RecordingBoxes.h"
#include "support/ServeMainLoop.h"
#include "support/WaveFixtures.h"

namespace {

class ProcessThreads : public testing::Test {
 protected:
  void SetUp() override {
    platform::mainloop::install(nullptr);
    platform::installDialogService(&boxes);
  }
  void TearDown() override { platform::installDialogService(nullptr); }

  // Runs one thread to its end handler; the sample is 100000 bytes, off the block grid.
  processing::ProcessResult run(processing::ProcessJob job, platform::MemoryStream& sample,
                                processing::WorkStore& work) {
    job.sampleSize = sample.size();
    bool done = false;
    processing::ProcessResult got;
    processing::startProcessThread(processing::makeProcessThread(job, sample, work),
                                   [&](const processing::ProcessResult& result) {
                                     got = result;
                                     done = true;
                                   });
    EXPECT_TRUE(testing_support::serveMainLoop([&] { return done; }, std::chrono::seconds(60)));
    return got;
  }

  testing_support::RecordingBoxes boxes;
};

std::vector<int16_t> ramp() {
  std::vector<int16_t> s;
  for (int i = 0; i < 50000; ++i) s.push_back(int16_t(i * 31 % 65536 - 32768));
  return s;
}

TEST_F(ProcessThreads, EachThreadRewritesTheSampleFromItsWorkFile) {
  using processing::ProcessKind;
  struct Row {
    const char* what;
    ProcessKind kind;
    uint16_t channels;
    int64_t size;
  };
  const std::vector<Row> rows = {
      {"normalise", ProcessKind::Normalise, 1, 100000},
      {"quantise", ProcessKind::Quantise, 1, 100000},
      {"invert", ProcessKind::Invert, 1, 100000},
      {"mono to stereo", ProcessKind::Convert, 1, 200000},
      {"stereo to mono", ProcessKind::Convert, 2, 50000},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    std::optional<platform::TempFile> file = platform::createTempFile("BLRND");
    ASSERT_TRUE(file);
    platform::FileStream stream(*file);
    processing::FileWorkStore work(stream);
    platform::MemoryStream sample;
    sample.assign(fixtures::pcm16(ramp(), fixtures::Order::Little));
    processing::ProcessJob job;
    job.kind = r.kind;
    job.channels = r.channels;
    job.centre = true;
    job.choice = 2;
    const processing::ProcessResult result = run(job, sample, work);
    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(sample.size(), r.size);
    EXPECT_EQ(stream.size(), 100000);
    EXPECT_TRUE(file->remove());
  }
  EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(ProcessThreads, AFailedCopyShowsOneBoxFromTheMainThread) {
  // Every write refused: the copy into the work file fails at once.
  processing_testing::MemoryWork memory;
  processing_testing::FailingWork work(&memory);
  work.failWriteAfter = 0;
  platform::MemoryStream sample;
  sample.assign(fixtures::pcm16(ramp(), fixtures::Order::Little));
  const std::vector<uint8_t> before(sample.data(), sample.data() + sample.size());
  processing::ProcessJob job;
  job.kind = processing::ProcessKind::Invert;
  const processing::ProcessResult result = run(job, sample, work);
  EXPECT_FALSE(result.copyComplete);
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], processing::kProcessFailedText);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), sample.data()));
}

}  // namespace
