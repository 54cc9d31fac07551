// Silence, Reverse, Crop and Undo through the offscreen main window over T/loop.wav,
// Paintbox1 800 x 200: the title's "*" through changes, saves and undos, the player
// reloaded or stopped, and the window's controls after a whole-sample undo.

#include <gtest/gtest.h>

#include <QAction>

#include <string>
#include <vector>

#include "analysis/Document.h"
#include "editor/EditState.h"
#include "editor/EditWindowFixture.h"
#include "support/MouseDocument.h"
#include "editor/UndoModel.h"
#include "export/SaveJob.h"
#include "support/ScriptedDialogs.h"

namespace {

using editor_testing::foundPositions;

using platform::BoxButton;
using testing_support::dialogs;

class MainFormEdits : public editor_testing::EditWindowFixture {
 protected:
  void silenceAt(int x, int y = 100) {
    window->breverseClick();
    click(x, y);
  }
  void addAt(int x, int y) {
    window->SpeedButton2Click();
    click(x, y);
  }
};

TEST_F(MainFormEdits, UndoAndRedoTakeTheStarAwayAndBringItBack) {
  openM();
  ASSERT_EQ(title(), "loop.wav - Brackenloop");
  silenceAt(300);
  EXPECT_EQ(doc::UndoState, editor::kUndoSilenced);
  EXPECT_EQ(title(), "loop.wav* - Brackenloop");
  EXPECT_TRUE(undoEnabled());
  window->mnuUndoClick();
  EXPECT_EQ(title(), "loop.wav - Brackenloop");
  EXPECT_EQ(window->action("mnuUndo")->text(), "&Redo");
  window->mnuUndoClick();
  EXPECT_EQ(title(), "loop.wav* - Brackenloop");
  EXPECT_EQ(window->action("mnuUndo")->text(), "&Undo");
}

// Before the fix, the point edit kept UndoTitleClean from the silence, its Undo dropped the
// "*" over silenced audio and the close asked nothing.
TEST_F(MainFormEdits, UndoOfAPointEditAfterASilenceKeepsTheStarAndTheCloseAsks) {
  openM();
  silenceAt(300);
  addAt(600, 150);
  ASSERT_EQ(doc::UndoState, editor::kUndoPointAdded);
  window->mnuUndoClick();
  EXPECT_EQ(doc::UndoState, editor::kUndoAdditionUndone);
  EXPECT_EQ(title(), "loop.wav* - Brackenloop");
  dialogs().answer(BoxButton::Cancel);
  window->CloseFile();
  ASSERT_EQ(dialogs().boxes().size(), 1u);
  EXPECT_EQ(dialogs().boxes()[0].request.text, "Save changes to " + path + "?");
}

// Before the fix, the save left UndoTitleClean set from before it, so the Undo of audio the
// file now holds showed a clean title.
TEST_F(MainFormEdits, UndoAfterASaveShowsTheStarAndRedoTakesItAway) {
  openM();
  silenceAt(300);
  window->SaveDone(exporting::SaveResult{});
  ASSERT_EQ(title(), "loop.wav - Brackenloop");
  window->mnuUndoClick();
  EXPECT_EQ(title(), "loop.wav* - Brackenloop");
  window->mnuUndoClick();
  EXPECT_EQ(title(), "loop.wav - Brackenloop");
}

TEST_F(MainFormEdits, UndoOfASilenceWritesTheBytesBackAndTheLoopPlaysOn) {
  openLoop(std::vector<int16_t>(44100, 1000));
  editor_testing::setFoundPoints({{2000}, {3000}});
  window->RenderWave();
  window->action("Button20")->trigger();
  ASSERT_GE(playerCalls("PlayRange(0,88200,loop)"), 1);
  silenceAt(20);
  EXPECT_EQ(doc::UndoStart, 1500);
  EXPECT_EQ(doc::UndoSize, 1500);
  EXPECT_EQ(samples(2000, 3000), std::vector<int16_t>(500, 0));
  clearPlayerCalls();
  window->mnuUndoClick();
  EXPECT_EQ(samples(1500, 3000), std::vector<int16_t>(750, 1000));
  EXPECT_EQ(playerCalls("Reload"), 1);
  EXPECT_EQ(playerCalls("Stop"), 0);
  window->mnuUndoClick();
  EXPECT_EQ(samples(2000, 3000), std::vector<int16_t>(500, 0));
  EXPECT_EQ(sampleAt(1502), 996);
  EXPECT_EQ(playerCalls("Stop"), 0);
}

// Before the fix, a silence with undo off left the add's Undo live.
TEST_F(MainFormEdits, WithUndoOffASilenceLeavesNothingToUndo) {
  openM();
  doc::UndoEnabled = false;
  addAt(600, 150);
  ASSERT_EQ(doc::UndoState, editor::kUndoPointAdded);
  ASSERT_TRUE(undoEnabled());
  silenceAt(300);
  EXPECT_EQ(doc::UndoState, 0);
  EXPECT_FALSE(window->commandEnabled("mnuUndo"));
  EXPECT_FALSE(window->commandEnabled("SpeedButton12"));
}

TEST_F(MainFormEdits, CropKeepsTheRegionAndUndoBringsTheWholeSampleBack) {
  std::vector<int16_t> pairs(8000);
  for (size_t i = 0; i < pairs.size(); ++i) pairs[i] = int16_t(i);
  openLoop(pairs, 2);
  window->LR1Click();  // edited apart
  ASSERT_FALSE(doc::StereoLinked);
  doc::Threshold = 30000;
  editor_testing::setFoundPoints(
      {{2000, 2}, {4000, 2}, {4002, 1}, {6000, 2}, {7000, 2}, {8000, 2}, {12000, 2}});
  doc::LeftLocator = 4000;
  doc::RightLocator = 8000;
  doc::SegmentSelected = true;
  doc::SelectedIndex = 3;
  window->CropRegion1Click();
  EXPECT_EQ(doc::SampleSize, 4000);
  EXPECT_EQ(sampleAt(0), 2000);
  EXPECT_EQ(foundPositions(), (std::vector<uint32_t>{2000, 3000}));
  EXPECT_EQ(doc::FoundPoints[3].Position, 4000u);
  EXPECT_EQ(doc::LeftLocator, 0);
  EXPECT_EQ(doc::RightLocator, 4000);
  EXPECT_FALSE(doc::SegmentSelected);
  EXPECT_FALSE(window->commandEnabled("button4"));
  EXPECT_EQ(doc::UndoState, editor::kUndoReplacedKeep);
  EXPECT_EQ(doc::UndoSize, 16000);
  EXPECT_EQ(title(), "loop.wav* - Brackenloop");

  clearPlayerCalls();
  window->mnuUndoClick();
  EXPECT_EQ(doc::SampleSize, 16000);
  EXPECT_EQ(doc::FoundCount, 7);
  EXPECT_EQ(doc::LeftLocator, 0);
  EXPECT_EQ(doc::RightLocator, 16000);
  EXPECT_GE(playerCalls("Stop"), 1);
  EXPECT_FALSE(doc::StereoLinked);
  EXPECT_EQ(title(), "loop.wav - Brackenloop");
}

// Before the fix, an empty region gave an empty sample; nothing may be recorded either.
TEST_F(MainFormEdits, CropOfAnEmptyRegionIsRefusedWithAWarning) {
  openM();
  doc::LeftLocator = doc::RightLocator = 44000;
  doc::UndoState = 0;
  dialogs().answer(BoxButton::Ok);
  window->CropRegion1Click();
  ASSERT_EQ(dialogs().boxes().size(), 1u);
  EXPECT_EQ(dialogs().boxes()[0].request.text, "Nothing to crop: the region is empty.");
  EXPECT_EQ(dialogs().boxes()[0].request.icon, platform::BoxIcon::Warning);
  EXPECT_EQ(doc::SampleSize, 88200);
  EXPECT_EQ(doc::UndoState, 0);
  EXPECT_EQ(title(), "loop.wav - Brackenloop");
}

// Before the fix, Reverse drew while Busy was still set, so the waveform kept the old audio.
TEST_F(MainFormEdits, ReverseReloadsThePlayerAndDrawsWithBusyClear) {
  std::vector<int16_t> mono(1000, 0);
  for (int i = 0; i < 5; ++i) mono[500 + size_t(i)] = int16_t(i + 1);
  openLoop(mono);
  editor_testing::setFoundPoints({{1000}, {1010}});
  window->RenderWave();
  window->busyAtRender.clear();
  clearPlayerCalls();
  window->breverseClick();
  click(401, 100, Qt::RightButton);
  EXPECT_EQ(samples(1000, 1010), (std::vector<int16_t>{5, 4, 3, 2, 1}));
  EXPECT_EQ(doc::UndoState, editor::kUndoReversed);
  EXPECT_EQ(playerCalls("Reload"), 1);
  EXPECT_EQ(playerCalls("Stop"), 0);
  ASSERT_FALSE(window->busyAtRender.empty());
  EXPECT_FALSE(window->busyAtRender.front());
  EXPECT_EQ(title(), "loop.wav* - Brackenloop");
}

// Before the fix, a point edit's index survived the switch of view, and its Undo took out or
// flipped whatever record now stood there.
TEST_F(MainFormEdits, TheUsersChannelSwitchLeavesAPointEditNothingToUndo) {
  std::vector<int16_t> pairs(8000, 100);
  openLoop(pairs, 2);
  ASSERT_TRUE(doc::StereoLinked);
  struct Row {
    const char* name;
    void (TMainForm::*switchView)();
    bool forgets;
  };
  for (const Row& row : {Row{"L / R", &TMainForm::LR1Click, true},
                         Row{"L + R", &TMainForm::LR2Click, true},
                         Row{"the analysis' merge", &TMainForm::LR2ClickFromPlayButton, false}}) {
    SCOPED_TRACE(row.name);
    doc::Threshold = 30000;
    addAt(400, 150);
    ASSERT_EQ(doc::UndoState, editor::kUndoPointAdded);
    (window.get()->*row.switchView)();
    EXPECT_EQ(doc::UndoState, row.forgets ? 0 : editor::kUndoPointAdded);
    EXPECT_EQ(undoEnabled(), !row.forgets);
  }
}

TEST_F(MainFormEdits, TheKeysActOnTheLaneUnderTheMouseAndNeedAFile) {
  window = std::make_unique<editor_testing::WatchedForm>(
      std::make_unique<testing_support::PlayerStandIn>(playerLog));
  window->Silence1Click();
  window->Reverse1Click();
  EXPECT_EQ(doc::UndoState, 0);
  EXPECT_FALSE(doc::Busy);
  window.reset();

  std::vector<int16_t> pairs(8000);
  for (size_t i = 0; i < pairs.size(); ++i) pairs[i] = i % 2 ? -1000 : 1000;
  openLoop(pairs, 2);
  window->LR1Click();
  doc::Threshold = 30000;  // the split filtered by the slider
  editor_testing::setFoundPoints({{4000, 2}, {8000, 2}});
  mouseAt(300, 50);  // byte 6000 of the top lane
  window->Silence1Click();
  EXPECT_EQ(doc::SelectedChannel, 2);
  EXPECT_EQ(samples(4000, 8000, 4), std::vector<int16_t>(1000, 0));
  EXPECT_EQ(samples(4002, 8000, 4), std::vector<int16_t>(1000, -1000));
  EXPECT_EQ(doc::UndoStart, 3000);
  EXPECT_EQ(doc::UndoSize, 5000);
}

}  // namespace
