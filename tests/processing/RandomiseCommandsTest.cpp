// Randomise and Randomise and keep points through the main window: the region's undo
// copy committed only with the new order, the order drawn from a fixed time of day, a
// failed copy leaving everything as it was, and a playing loop that hears the old order
// until the player reloads and the new order from then on.

#include <gtest/gtest.h>

#include <QAction>

#include <QCoreApplication>

#include <atomic>
#include <thread>
#include <memory>
#include <vector>

#include "ProcessWindow.h"
#include "ThreeSlices.h"
#include "analysis/Document.h"
#include "editor/UndoModel.h"
#include "platform/TimeOfDay.h"
#include "platform/WaveOutVirtual.h"
#include "playback/LoopPlayer.h"
#include "processing/trandom.h"
#include "support/MouseDocument.h"
#include "support/PlayingLoop.h"
#include "support/WaveFixtures.h"

namespace {

using processing_testing::FailingWork;
using processing_testing::Samples;
using processing_testing::workFiles;
using testing_support::dialogs;

constexpr const char* kFailedText = "Cannot create file to perform randomise;\r\nNot enough disk space?";

class RandomiseCommands : public processing_testing::ProcessWindow {
 protected:
  // The loop with its points in use and the region, at a fixed time of day.
  void openWithPoints(const Samples& samples, std::initializer_list<editor_testing::FoundPoint> points,
                      int64_t left, int64_t right, uint32_t ms) {
    openLoop(samples);
    doc::Threshold = 30000;
    editor_testing::setFoundPoints(points);
    doc::LeftLocator = left;
    doc::RightLocator = right;
    clock = std::make_unique<platform::FixedTimeOfDay>(ms);
    platform::installTimeOfDay(clock.get());
  }
  std::unique_ptr<platform::FixedTimeOfDay> clock;
};

TEST_F(RandomiseCommands, KeepPointsShufflesTheRegionAndUndoesIt) {
  openWithPoints({9, 1, 2, 3}, {{4}}, 2, 8, platform::msOfDay(12, 0, 0, 4));
  window->action("Randomise2")->trigger();
  finish();
  EXPECT_EQ(sampleNow(), (Samples{9, 2, 3, 1}));
  EXPECT_EQ(doc::UndoState, editor::kUndoRandomisedKeep);
  EXPECT_EQ(doc::UndoStart, 0);
  EXPECT_EQ(doc::UndoSize, 8);
  EXPECT_TRUE(undoEnabled());
  EXPECT_EQ(title(), "loop.wav* - Brackenloop");
  EXPECT_EQ(window->statusText(1), "16 Bit / 44100 hz mono");
  EXPECT_EQ(playerCalls("Reload"), 1);
  EXPECT_EQ(playerCalls("Stop"), 0);
  EXPECT_EQ(editor_testing::foundPositions(), (std::vector<uint32_t>{4}));
  undo();
  EXPECT_EQ(sampleNow(), (Samples{9, 1, 2, 3}));
  EXPECT_EQ(title(), "loop.wav - Brackenloop");
}

TEST_F(RandomiseCommands, PlainRandomiseFindsTheHitsAgainWithTheOldPointsToUndo) {
  openWithPoints({1, 1, 2, 2, 3, 3}, {{4}, {8}}, 0, 12, platform::msOfDay(12, 0, 0, 0));
  window->action("Randomise1")->trigger();
  finish();
  EXPECT_EQ(sampleNow(), (Samples{2, 2, 1, 1, 3, 3}));
  EXPECT_EQ(doc::UndoState, editor::kUndoRandomisedFindNew);
  // The re-cut kept the points before it for the undo, and the locators.
  EXPECT_EQ(doc::UndoFoundCount, 2);
  EXPECT_EQ(doc::UndoPoints[1].Position, 4u);
  EXPECT_EQ(doc::UndoPoints[2].Position, 8u);
  EXPECT_EQ(doc::RightLocator, 12);
  EXPECT_FALSE(doc::Busy);
  undo();
  EXPECT_EQ(sampleNow(), (Samples{1, 1, 2, 2, 3, 3}));
  EXPECT_EQ(editor_testing::foundPositions(), (std::vector<uint32_t>{4, 8}));
}

// The re-cut after a plain Randomise is part of that one change: its Undo gives the
// saved file's title back, and its Redo the "*" again.
TEST_F(RandomiseCommands, PlainRandomiseThenUndoGivesTheSavedTitleBack) {
  openWithPoints({1, 1, 2, 2, 3, 3}, {{4}, {8}}, 0, 12, platform::msOfDay(12, 0, 0, 0));
  ASSERT_EQ(title(), "loop.wav - Brackenloop");
  window->action("Randomise1")->trigger();
  finish();
  EXPECT_EQ(title(), "loop.wav* - Brackenloop");
  undo();
  EXPECT_EQ(sampleNow(), (Samples{1, 1, 2, 2, 3, 3}));
  EXPECT_EQ(title(), "loop.wav - Brackenloop");
  undo();
  EXPECT_EQ(sampleNow(), (Samples{2, 2, 1, 1, 3, 3}));
  EXPECT_EQ(title(), "loop.wav* - Brackenloop");
}

TEST_F(RandomiseCommands, AFailedCopyLeavesTheSampleAndNothingToUndo) {
  Samples in;
  for (int i = 0; i < 44100; ++i) in.push_back(int16_t(i % 32768));
  for (const bool undoOn : {false, true}) {
    SCOPED_TRACE(undoOn ? "undo on" : "undo off");
    openWithPoints(in, {{29400}, {58800}}, 0, 88200, platform::msOfDay(12, 0, 0, 3));
    doc::UndoEnabled = undoOn;
    doc::UndoState = editor::kUndoPointMoved;
    window->setCommandEnabled("mnuUndo", true);
    const std::string before = title();
    FailingWork failing;
    failing.failWriteAfter = 4096;
    failEveryCopyThrough(failing);
    dialogs().reset();
    dialogs().answer(platform::BoxButton::Ok);
    window->action("Randomise2")->trigger();
    finish();
    ASSERT_EQ(dialogs().boxes().size(), 1u);
    EXPECT_EQ(dialogs().boxes()[0].request.text, kFailedText);
    EXPECT_EQ(dialogs().boxes()[0].request.icon, platform::BoxIcon::Error);
    EXPECT_EQ(sampleNow(), in);
    EXPECT_EQ(playerCalls("Reload"), 0);
    EXPECT_EQ(title(), before);
    EXPECT_TRUE(workFiles().empty());
    EXPECT_FALSE(doc::Busy);
    EXPECT_TRUE(window->isEnabled());
    EXPECT_EQ(doc::UndoState, 0);
    EXPECT_FALSE(undoEnabled());
    processing::workStoreHook() = nullptr;
    window.reset();
    testing_support::settleLoadAndAnalysis();
  }
}

// The real loop player on the virtual device, whose clock the test holds and advances.
class RandomiseWhilePlaying : public editor_testing::PlayingLoopFixture {
 protected:
  static constexpr int64_t kBytes = 88200;
  void SetUp() override {
    MainFormFixture::SetUp();
    for (int i = 0; i < kBytes / 2; ++i) old.push_back(int16_t(i % 32768));
    startPlayingDocument(old, {{29400}, {58800}});
    window->setWindowTitle("loop.wav - Brackenloop");
    window->action("Randomise2")->setEnabled(true);
    platform::installTimeOfDay(&clock);
  }
  void TearDown() override {
    processing::randomiseShuffledHook() = nullptr;
    platform::installTimeOfDay(nullptr);
    PlayingLoopFixture::TearDown();
  }
  std::vector<uint8_t> sampleBytes() const {
    return {doc::SampleStream.data(), doc::SampleStream.data() + doc::SampleStream.size()};
  }

  Samples old;
  platform::FixedTimeOfDay clock{platform::msOfDay(12, 0, 0, 3)};
};

TEST_F(RandomiseWhilePlaying, TheLoopHearsTheOldOrderUntilTheReloadThenTheNew) {
  const std::vector<uint8_t> before = fixtures::pcm16(old, fixtures::Order::Little);
  const std::vector<uint8_t> after = processing_testing::threeSlicesDrawn(before);

  window->action("Button20")->trigger();
  ASSERT_TRUE(doc::LoopPlaying);
  playTo(22050);
  std::atomic<bool> held{false};
  std::atomic<bool> release{false};
  processing::randomiseShuffledHook() = [&] {
    held = true;
    while (!release) std::this_thread::yield();
  };
  const size_t resets = audio.resets().size();
  window->action("Randomise2")->trigger();
  while (!held) QCoreApplication::processEvents();
  // The thread has its new order aside; the sample and the loop go on as before.
  EXPECT_EQ(sampleBytes(), before);
  playTo(44100 + 22050);
  EXPECT_TRUE(doc::LoopPlaying);
  release = true;
  while (processing::ProcessingThread.alive()) QCoreApplication::processEvents();

  EXPECT_EQ(sampleBytes(), after);
  const size_t reloadedAt = audio.played().size();
  playTo(4 * 44100);
  const std::vector<uint8_t>& played = audio.played();
  size_t wrongBefore = 0;
  size_t wrongAfter = 0;
  for (size_t i = 0; i < played.size(); ++i) {
    const uint8_t expected = i < reloadedAt ? before[i % kBytes] : after[i % kBytes];
    (i < reloadedAt ? wrongBefore : wrongAfter) += played[i] != expected;
  }
  EXPECT_EQ(wrongBefore, 0u);
  EXPECT_EQ(wrongAfter, 0u);
  EXPECT_GT(played.size(), reloadedAt + size_t(kBytes));
  EXPECT_EQ(audio.resets().size(), resets);  // never stopped
  EXPECT_EQ(editor_testing::foundPositions(), (std::vector<uint32_t>{29400, 58800}));
  EXPECT_EQ(doc::UndoState, editor::kUndoRandomisedKeep);
  EXPECT_EQ(window->windowTitle().toStdString(), "loop.wav* - Brackenloop");
}

}  // namespace
