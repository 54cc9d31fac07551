// Strip Silence through the main window and its dialog: the stripped sample, its points,
// view and locators committed together with the undo copy (code 11), the analysis its
// mode asks for, and a failure that leaves every one of them as it was.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QSlider>

#include <cstring>
#include <string>
#include <vector>

#include "ProcessWindow.h"
#include "analysis/Document.h"
#include "editor/Settings.h"
#include "editor/UndoModel.h"
#include "processing/forms/StripForm.h"
#include "support/MouseDocument.h"
#include "support/PcmBytes.h"
#include "support/ScriptedModalDialogs.h"

namespace {

using processing_testing::FailingWork;
using processing_testing::Samples;
using processing_testing::workFiles;
using testing_support::dialogs;
using testing_support::modalDialogs;

using testing_support::frames;

// Scenario 1's loop: one quiet run of 60 frames at bytes 200 .. 320.
const Samples kOneRun = frames({{100, 1000}, {60, 0}, {100, 1000}, {30, 5}, {100, 1000}});

// Fixture for the Strip Silence command. Its helpers open a loop in a known state and run the
// command through the scripted dialog, so each test only sets locators or points and checks what
// the command committed.
class StripCommands : public processing_testing::ProcessWindow {
 protected:
  // StripGapValue is cleared before the base teardown. The next test's dialog then starts as on
  // first use, from the settings gap, and not from a gap an earlier test confirmed
  // (TheDialogStartsFromTheLastGap sets it to 777).
  void TearDown() override {
    processing::StripGapValue = 0;
    ProcessWindow::TearDown();
  }
  // Opens the samples and puts the window into a fixed state before the strip. Status field 1 is
  // set to "before" so tests can check that neither a strip nor a failure rewrites it.
  void openForStrip(const Samples& samples) {
    openLoop(samples);
    window->action("Smooth1")->setChecked(false);
    editor::AddAtCurrentLength = false;
    window->setStatusText(1, "before");
  }
  // Scripts the StripForm to answer OK with threshold 20, gap 10 and the given mode, then triggers
  // the StripSilence1 action and calls finish() before the test reads the document. The default
  // mode is the first combo entry.
  void strip(const char* mode = "Set between 'stripped' samples") {
    modalDialogs().answerOk("StripForm", {{"thresh", "20"}, {"gap", "10"}, {"ComboBox1", mode}});
    window->action("StripSilence1")->trigger();
    finish();
  }
};

// kOneRun is 390 mono frames, 780 bytes. Its one run, bytes 200..320, goes, so 780 - 120 = 660
// bytes remain. One point is left at the join (200), and the end sentinel sits at the new size.
TEST_F(StripCommands, ARunGoesWithAPointAtItsJoin) {
  openForStrip(kOneRun);
  doc::LeftLocator = 100;
  doc::RightLocator = 500;
  const doc::PointTable pointsBefore = doc::FoundPoints;
  const int32_t countBefore = doc::FoundCount;
  strip();
  // Expected sample: frames 0..99, then every frame from 160 on, which skips the 60 quiet frames.
  Samples kept(kOneRun.begin(), kOneRun.begin() + 100);
  kept.insert(kept.end(), kOneRun.begin() + 160, kOneRun.end());
  EXPECT_EQ(doc::SampleSize, 660);
  EXPECT_EQ(sampleNow(), kept);
  ASSERT_EQ(doc::FoundCount, 1);
  // Index 1 because index 0 of the table holds the start sentinel.
  const doc::TPointRecord& p = doc::FoundPoints[1];
  EXPECT_EQ(p.Position, 200u);
  EXPECT_EQ(p.Channel, 1);
  EXPECT_EQ(p.Enabled, 1);
  EXPECT_EQ(p.Locked, 1);
  EXPECT_EQ(p.Strength, 32640);
  // The entry after the last point is the end sentinel at the new sample size.
  EXPECT_EQ(doc::FoundPoints[2].Position, 660u);
  EXPECT_EQ(doc::LeftLocator, 0);
  EXPECT_EQ(doc::RightLocator, 660);
  EXPECT_EQ(doc::ViewStart, 0);
  EXPECT_EQ(doc::ViewEnd, 660);
  EXPECT_EQ(doc::ZoomFactor, 1.0);
  EXPECT_FALSE(doc::AnalysisPending);
  EXPECT_FALSE(doc::AnalysisRunning);
  EXPECT_EQ(window->statusText(1), "before");
  EXPECT_EQ(doc::UndoState, editor::kUndoReplacedKeep);
  EXPECT_EQ(title(), "loop.wav* - Brackenloop");
  EXPECT_FALSE(doc::Busy);
  // OK remembers the threshold and the gap.
  EXPECT_EQ(editor::settings.StripThreshold, 20);
  EXPECT_EQ(editor::settings.StripGap, 10);

  // Undo brings back the original bytes, the point count and first point from before the strip,
  // and the title without its '*'.
  undo();
  EXPECT_EQ(sampleNow(), kOneRun);
  EXPECT_EQ(doc::FoundCount, countBefore);
  EXPECT_EQ(doc::FoundPoints[1].Position, pointsBefore[1].Position);
  EXPECT_EQ(title(), "loop.wav - Brackenloop");
}

// 240 mono frames, 480 bytes. The 40 quiet frames make no run, so the size stays 480, yet the
// locators and view still move to the whole sample.
TEST_F(StripCommands, NoRunStillResetsTheViewAndRecutFindsThePointsAnew) {
  openForStrip(frames({{100, 1000}, {40, 0}, {100, 1000}}));
  doc::LeftLocator = 100;
  doc::RightLocator = 300;
  // A marker no hit finder run would leave.
  editor_testing::setFoundPoints({{.Position = 6, .Strength = 12345}});
  strip("Recut");
  EXPECT_EQ(doc::SampleSize, 480);
  EXPECT_EQ(doc::LeftLocator, 0);
  EXPECT_EQ(doc::RightLocator, 480);
  EXPECT_EQ(doc::ViewEnd, 480);
  // The re-analysis ran and kept the locators the strip set; the undo copy kept the
  // points from before.
  EXPECT_FALSE(doc::AnalysisPending);
  // The marker is gone: the Recut mode's analysis replaced the table. This holds both when the
  // table is empty and when it holds other points.
  EXPECT_FALSE(doc::FoundCount >= 1 && doc::FoundPoints[1].Strength == 12345);
  EXPECT_EQ(doc::UndoState, editor::kUndoReplacedKeep);
  // The undo copy still holds the one marker point that was in the document before the strip.
  EXPECT_EQ(doc::UndoFoundCount, 1);
  EXPECT_EQ(doc::UndoPoints[1].Strength, 12345);
}

// The strip is made to fail at the second read, the first piece's read after the scan. This runs
// with undo on and with undo off. Every piece of document state must match what it was before, and
// no work file may be left.
TEST_F(StripCommands, AFailedReadAfterTheScanLeavesEverythingAsItWas) {
  openForStrip(kOneRun);
  doc::LeftLocator = 100;
  doc::RightLocator = 500;
  const doc::PointTable pointsBefore = doc::FoundPoints;
  const int32_t countBefore = doc::FoundCount;
  const int64_t viewEnd = doc::ViewEnd;
  for (const bool undoOn : {true, false}) {
    SCOPED_TRACE(undoOn ? "undo on" : "undo off");
    doc::UndoEnabled = undoOn;
    FailingWork failing;
    failing.failRead = 2;  // the scan's one block read, then the first piece's
    failEveryCopyThrough(failing);
    dialogs().reset();
    // One OK is scripted for the single error box the failure shows.
    dialogs().answer(platform::BoxButton::Ok);
    strip();
    ASSERT_EQ(dialogs().boxes().size(), 1u);
    EXPECT_EQ(dialogs().boxes()[0].request.text,
              "Cannot create file to perform task;\r\nNot enough disk space?");
    EXPECT_EQ(sampleNow(), kOneRun);
    EXPECT_EQ(doc::SampleSize, 780);
    EXPECT_EQ(doc::FoundCount, countBefore);
    // memcmp over the whole table compares every entry byte for byte, including entries past
    // FoundCount, so stray writes beyond the count would also show.
    EXPECT_EQ(std::memcmp(doc::FoundPoints.data(), pointsBefore.data(), sizeof pointsBefore), 0);
    EXPECT_EQ(doc::LeftLocator, 100);
    EXPECT_EQ(doc::RightLocator, 500);
    EXPECT_EQ(doc::ViewEnd, viewEnd);
    // No undo copy is committed even with undo on, and the undo command stays disabled.
    EXPECT_EQ(doc::UndoState, 0);
    EXPECT_FALSE(undoEnabled());
    EXPECT_EQ(title(), "loop.wav - Brackenloop");
    EXPECT_FALSE(doc::Busy);
    EXPECT_TRUE(window->isEnabled());
    EXPECT_EQ(window->statusText(1), "before");
    EXPECT_TRUE(workFiles().empty());
  }
}

// A region of 50 bytes (200..250). The dialog is still shown once, but OK starts no processing
// thread, leaves the sample and title alone, and does not store the dialog's threshold of 30 in
// the settings.
TEST_F(StripCommands, OkOnARegionOf50BytesDoesNothing) {
  openForStrip(kOneRun);
  doc::LeftLocator = 200;
  doc::RightLocator = 250;
  editor::settings.StripThreshold = 20;
  editor::settings.StripGap = 10000;
  modalDialogs().answerOk("StripForm", {{"thresh", "30"}});
  window->chopbutClick();
  EXPECT_EQ(modalDialogs().shown().size(), 1u);
  EXPECT_FALSE(processing::ProcessingThread.alive());
  EXPECT_EQ(sampleNow(), kOneRun);
  EXPECT_EQ(title(), "loop.wav - Brackenloop");
  EXPECT_EQ(editor::settings.StripThreshold, 20);
  EXPECT_EQ(doc::RightLocator, 250);
}

// The slider ranges and combo entries of a fresh dialog. FormShow takes the gap from the settings,
// clamped to the slider, and copies the settings threshold into StripThresholdValue. Button1Click
// stores both slider values for the next dialog but leaves the settings gap untouched.
TEST_F(StripCommands, TheDialogStartsFromTheLastGapAndKeepsWhatCancelSaw) {
  editor::settings.StripThreshold = 20;
  editor::settings.StripGap = 99999;
  TStripForm form;
  EXPECT_EQ(form.windowTitle().toStdString(), "Remove silence");
  EXPECT_EQ(form.gap->minimum(), 10);
  EXPECT_EQ(form.gap->maximum(), 15000);
  EXPECT_EQ(form.gap->pageStep(), 1000);
  EXPECT_EQ(form.thresh->minimum(), 1);
  EXPECT_EQ(form.thresh->maximum(), 61);
  ASSERT_EQ(form.ComboBox1->count(), 3);
  EXPECT_EQ(form.ComboBox1->itemText(0).toStdString(), "Set between 'stripped' samples");
  EXPECT_EQ(form.ComboBox1->itemText(2).toStdString(), "Recut");
  // The remembered gap, clamped, on first use; then the last gap seen.
  form.FormShow();
  // 99999 clamps to the slider maximum of 15000.
  EXPECT_EQ(form.gap->value(), 15000);
  EXPECT_EQ(processing::StripThresholdValue, 20);
  form.gap->setValue(777);
  form.thresh->setValue(9);
  form.Button1Click();
  EXPECT_EQ(processing::StripGapValue, 777);
  EXPECT_EQ(processing::StripThresholdValue, 9);
  TStripForm again;
  again.FormShow();
  EXPECT_EQ(again.gap->value(), 777);
  // The settings gap is still 99999: the form's button writes only the processing values. The
  // command's OK, in ARunGoesWithAPointAtItsJoin, is what updates the settings.
  EXPECT_EQ(editor::settings.StripGap, 99999);
}

// Under the sliders, named: the quiet frames a later run needs (channels x gap) and the level
// below which a frame is quiet, 20 log10(t / 32768) dB of full scale.
TEST_F(StripCommands, TheSlidersShowTheQuietFramesAndTheLevel) {
  struct Row {
    uint16_t channels;
    int gap;
    int threshold;
    std::string gapShown;
    std::string thresholdShown;
  };
  // For example, 2 channels x gap 2000 shows 4000 frames, and threshold 20 gives 20 log10(20 /
  // 32768) = -64.3 dBFS.
  const std::vector<Row> rows = {
      {1, 2000, 20, "Gap: 2000 frames", "Threshold: 20 (-64.3 dBFS)"},
      {2, 2000, 1, "Gap: 4000 frames", "Threshold: 1 (-90.3 dBFS)"},
      {2, 15000, 61, "Gap: 30000 frames", "Threshold: 61 (-54.6 dBFS)"},
      {1, 10, 2, "Gap: 10 frames", "Threshold: 2 (-84.3 dBFS)"}};
  // The channel count is saved here and restored after the loop, because each row overwrites it.
  const uint16_t channels = doc::SampleChannels;
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.channels) + " channels, gap " + std::to_string(r.gap));
    doc::SampleChannels = r.channels;
    TStripForm form;
    form.FormShow();
    // Both readings must exist before their text is read.
    ASSERT_NE(form.GapReading, nullptr);
    ASSERT_NE(form.ThresholdReading, nullptr);
    form.gap->setValue(r.gap);
    form.thresh->setValue(r.threshold);
    EXPECT_EQ(form.GapReading->text().toStdString(), r.gapShown);
    EXPECT_EQ(form.ThresholdReading->text().toStdString(), r.thresholdShown);
  }
  doc::SampleChannels = channels;
}

}  // namespace
