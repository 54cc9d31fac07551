// The hit finder on its own thread while another reads the same sample, as the player
// does during a re-cut, and a third watches the shared flags. No Qt runs here, so the
// thread sanitizer's build of this program checks our code alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "analysis/Document.h"
#include "analysis/HitFinder.h"
#include "platform/Bytes.h"

namespace {

void openBursts() {
  // Mono 44100 Hz, one second, bursts at frames 10250 and 30750.
  std::vector<uint8_t> bytes(88200 + 64, 0);
  for (int64_t start : {10250, 30750})
    for (int64_t f = 0; f < 100; ++f)
      platform::writeLE16(bytes.data() + 2 * (start + f), uint16_t(f % 2 == 0 ? 20000 : -20000));
  doc::SampleStream.assign(std::move(bytes));
  doc::SampleSize = 88200;
  doc::SampleRate = 44100;
  doc::SampleChannels = 1;
  doc::FoundCount = 0;
  doc::RefineOnly = false;
}

TEST(HitFinderThreads, RunsBesideAReaderAndAWatcher) {
  openBursts();
  std::atomic<bool> done{false};
  doc::AnalysisRunning = true;
  doc::AnalysisPending = true;

  std::thread player([&] {
    uint8_t buffer[4096];
    int64_t sum = 0;
    // At least one pass, even when the analysis ends before this thread gets to run.
    do {
      for (int64_t at = 0; at < doc::SampleSize; at += sizeof buffer)
        sum += doc::SampleStream.readAt(at, buffer, sizeof buffer);
    } while (!done);
    EXPECT_GT(sum, 0);
  });
  std::thread watcher([&] {
    int32_t most = 0;
    while (!done) {
      most = std::max<int32_t>(most, doc::FoundCount);
      (void)doc::FoundOverflow.load();
      (void)doc::RefineOnly.load();
    }
    EXPECT_LE(most, 2);
  });
  std::thread analysis([&] {
    analysis::analyseDocument();
    doc::AnalysisPending = false;
    doc::AnalysisRunning = false;
  });

  analysis.join();
  done = true;
  player.join();
  watcher.join();

  ASSERT_EQ(doc::FoundCount, 2);
  EXPECT_EQ(doc::FoundPoints[1].Position, 20498u);
  EXPECT_EQ(doc::FoundPoints[2].Position, 61498u);
  EXPECT_EQ(doc::FoundPoints[1].Strength, 65533);
  EXPECT_FALSE(doc::FoundOverflow);
}

}  // namespace
