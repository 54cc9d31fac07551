/*
 * Exercises the document globals in namespace doc and the operations that begin, reset and close a
 * document, with a RecordingHost as the main window and scripted answers for message boxes. The
 * fixture installs the host and starts with no file. openEditedDocument builds a 1000-byte
 * document whose caption carries the * mark, and expectClosed and expectUntouched check the two
 * outcomes of a close. Free tests cover the 12-byte point record, the saturating offset
 * conversions and the found-overflow counter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "analysis/Document.h"
#include "analysis/DocumentHost.h"
#include "analysis/DocumentResets.h"
#include "support/RecordingHost.h"
#include "support/ScriptedDialogs.h"

using namespace doc;
using platform::BoxButton;
using testing_support::dialogs;
using testing_support::RecordingHost;

namespace {

class DocumentTest : public testing::Test {
 protected:
  // The doc globals persist across tests, so each test starts with no file and empty tables.
  void SetUp() override {
    analysis::installDocumentHost(&host);
    FileLoaded = false;
    CurrentFile.clear();
    SampleStream.clear();
    SampleSize = 0;
    FoundCount = 0;
    SegmentCount = 0;
  }
  // The host is a fixture member and dies with the fixture, so it must not stay installed.
  void TearDown() override { analysis::installDocumentHost(nullptr); }

  // A loaded, edited mono document of 1000 bytes at "/tmp/t/loop.wav".
  void openEditedDocument() {
    CurrentFile = "/tmp/t/loop.wav";
    FileLoaded = true;
    SampleSize = 1000;
    SampleStream.setSize(1064);
    // A known first byte lets expectUntouched see that the audio was not replaced.
    SampleStream.data()[0] = 0x7F;
    LeftLocator = 100;
    RightLocator = 900;
    ViewStart = 0;
    ViewEnd = ViewLength = 1000;
    ZoomFactor = 2.0;
    SelectedStart = 200;
    SelectedEnd = 400;
    FoundCount = 3;
    SegmentCount = 2;
    // Points 0 to 4 sit 200 bytes apart, all enabled and locked, so FoundPoints[1].Locked shows
    // the table survived.
    for (int i = 0; i <= 4; ++i) FoundPoints[i] = TPointRecord{uint32_t(i * 200), 500, 1, 1, 1, 0};
    host.caption_ = "loop.wav* - Brackenloop";
    // The * mark in the caption and promptOnClose_ together make a close ask first; without either
    // one there is no box.
    host.promptOnClose_ = true;
  }

  void expectClosed() {
    EXPECT_EQ(SampleStream.size(), 0);
    EXPECT_EQ(SampleSize, 0);
    EXPECT_EQ(FoundCount, 0);
    EXPECT_EQ(SegmentCount, 0);
    EXPECT_EQ(CurrentFile, "");
    EXPECT_FALSE(FileLoaded);
    EXPECT_EQ(LeftLocator, 0);
    EXPECT_EQ(RightLocator, 0);
    EXPECT_EQ(ViewEnd, 0);
    EXPECT_EQ(ViewLength, 0);
    EXPECT_EQ(SelectedEnd, 0);
    EXPECT_EQ(ZoomFactor, 1.0);
    EXPECT_TRUE(host.recorded("setStatusText(1,No File Loaded)"));
    EXPECT_TRUE(host.recorded("setCaption(Brackenloop)"));
    EXPECT_TRUE(host.recorded("setTempoLabel(0.0 BPM)"));
    EXPECT_TRUE(host.recorded("setSensitivityLabel(0%)"));
    EXPECT_TRUE(host.recorded("setSensitivitySlider(0,0)"));
    EXPECT_TRUE(host.recorded("setCommandEnabled(RevertItem,1)"));
    EXPECT_TRUE(host.recorded("setCommandEnabled(Saveitem,0)"));
    EXPECT_TRUE(host.recorded("setCommandEnabled(mnuUndo,0)"));
    EXPECT_TRUE(host.recorded("setCommandEnabled(SpeedButton12,0)"));
  }

  void expectUntouched() {
    EXPECT_EQ(CurrentFile, "/tmp/t/loop.wav");
    EXPECT_TRUE(FileLoaded);
    EXPECT_EQ(SampleSize, 1000);
    EXPECT_EQ(SampleStream.size(), 1064);
    EXPECT_EQ(SampleStream.data()[0], 0x7F);
    EXPECT_EQ(FoundCount, 3);
    EXPECT_EQ(LeftLocator, 100);
    EXPECT_EQ(FoundPoints[1].Locked, 1);
  }

  RecordingHost host;
};

TEST(PointRecord, TwelveBytesFieldByField) {
  const TPointRecord point{0x01020304, -1, 1, 0, 2, 0};
  uint8_t bytes[kRecordBytes];
  encodePoint(point, bytes);
  // Little-endian: a 4-byte position, a 4-byte strength (-1 is all FF), then one byte for each of
  // the remaining four fields.
  const std::vector<uint8_t> expected = {0x04, 0x03, 0x02, 0x01, 0xFF, 0xFF,
                                         0xFF, 0xFF, 0x01, 0x00, 0x02, 0x00};
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + kRecordBytes), expected);
  const TPointRecord back = decodePoint(bytes);
  EXPECT_EQ(back.Position, 0x01020304u);
  EXPECT_EQ(back.Strength, -1);
  EXPECT_EQ(back.Channel, 2);
  // 98316 / 12 = 8193 saved records.
  EXPECT_EQ(kSavedRecords * kRecordBytes, 98316);
}

TEST(PointRecord, OffsetConversionsSaturate) {
  // toPosition clamps into uint32: negative values give 0, and anything above 0xFFFFFFFF gives
  // 0xFFFFFFFF.
  EXPECT_EQ(toPosition(-4), 0u);
  EXPECT_EQ(toPosition(0x1'0000'0004), 0xFFFFFFFFu);
  EXPECT_EQ(toPosition(4000), 4000u);
  SampleBits = 16;
  SampleChannels = 2;
  // frameFloor rounds down to whole frames. 16-bit stereo frames are 4 bytes, so 4002 gives 4000
  // and -2 gives -4 (toward minus infinity); mono frames are 2 bytes, so 4003 gives 4002.
  EXPECT_EQ(frameFloor(4002), 4000);
  EXPECT_EQ(frameFloor(-2), -4);
  SampleChannels = 1;
  EXPECT_EQ(frameFloor(4003), 4002);
}

TEST_F(DocumentTest, EmptyDocumentIsOneSilentSample) {
  // One silent 16-bit mono frame of 2 bytes. Both point tables get a start at 0 and an end at 2,
  // and no question is asked.
  analysis::NewEmptyDocument();
  EXPECT_EQ(SampleSize, 2);
  ASSERT_EQ(SampleStream.size(), 2);
  EXPECT_EQ(SampleStream.data()[0], 0);
  EXPECT_EQ(SampleStream.data()[1], 0);
  EXPECT_EQ(LeftLocator, 0);
  EXPECT_EQ(RightLocator, 2);
  EXPECT_EQ(ViewStart, 0);
  EXPECT_EQ(ViewEnd, 2);
  EXPECT_EQ(ViewLength, 2);
  EXPECT_EQ(ZoomFactor, 1.0);
  EXPECT_EQ(SampleRate, 44100u);
  EXPECT_EQ(SampleChannels, 1);
  EXPECT_EQ(SampleBits, 16);
  EXPECT_TRUE(FileLoaded);
  EXPECT_EQ(CurrentFile, "Untitled");
  EXPECT_EQ(Threshold, 65536);
  EXPECT_EQ(FoundCount, 1);
  EXPECT_EQ(SegmentCount, 1);
  for (const PointTable* table : {&FoundPoints, &SegmentPoints}) {
    const TPointRecord& point = (*table)[1];
    EXPECT_EQ(point.Position, 0u);
    EXPECT_EQ(point.Strength, 0);
    EXPECT_EQ(point.Enabled, 0);
    EXPECT_EQ(point.Locked, 0);
    EXPECT_EQ(point.Channel, 1);
    EXPECT_EQ((*table)[2].Position, 2u);
  }
  EXPECT_TRUE(AnalysisPending);
  EXPECT_TRUE(dialogs().boxes().empty());

  auto& calls = host.calls();
  auto bars = std::find(calls.begin(), calls.end(), "setBarsAndBeats(1,0)");
  ASSERT_NE(bars, calls.end());
  // UpdateTempo must come after the bars and beats are set, since it works from them.
  EXPECT_NE(std::find(bars, calls.end(), "UpdateTempo()"), calls.end());
}

TEST_F(DocumentTest, CloseAsksOnceAndCancelChangesNothing) {
  openEditedDocument();
  dialogs().answer(BoxButton::Cancel);
  bool result = true;
  analysis::CloseFile([&](bool closed) { result = closed; });
  // Cancel reports false to the callback and leaves every field as it was.
  EXPECT_FALSE(result);
  ASSERT_EQ(dialogs().boxes().size(), 1u);
  const platform::BoxRequest& box = dialogs().boxes()[0].request;
  EXPECT_EQ(box.text, "Save changes to /tmp/t/loop.wav?");
  EXPECT_EQ(box.caption, "Current File Not Saved");
  EXPECT_EQ(box.icon, platform::BoxIcon::None);
  EXPECT_EQ(box.buttons,
            (std::vector<BoxButton>{BoxButton::Yes, BoxButton::No, BoxButton::Cancel}));
  expectUntouched();

  // A reset that meets Cancel keeps the old name: old audio must not take a new one.
  dialogs().answer(BoxButton::Cancel);
  bool reset = true;
  analysis::ResetToFile("/tmp/t/b.wav", [&](bool ok) { reset = ok; });
  EXPECT_FALSE(reset);
  expectUntouched();
}

TEST_F(DocumentTest, CloseWithNoDiscards) {
  openEditedDocument();
  dialogs().answer(BoxButton::No);
  bool result = false;
  analysis::CloseFile([&](bool closed) { result = closed; });
  EXPECT_TRUE(result);
  // No means discard: nothing is saved and the document is emptied.
  EXPECT_FALSE(host.recorded("save"));
  expectClosed();
}

TEST_F(DocumentTest, CloseWithYesWaitsForTheSave) {
  openEditedDocument();
  dialogs().answer(BoxButton::Yes);
  bool finished = false;
  bool result = false;
  analysis::CloseFile([&](bool closed) {
    finished = true;
    result = closed;
  });
  // The save thread still reads the stream: nothing may be emptied yet.
  ASSERT_TRUE(host.saveRunning());
  EXPECT_FALSE(finished);
  expectUntouched();

  // Only when the save thread reports success does the close go on to empty the document.
  host.finishSave(true);
  EXPECT_TRUE(finished);
  EXPECT_TRUE(result);
  expectClosed();

  auto& calls = host.calls();
  auto save = std::find(calls.begin(), calls.end(), "save");
  auto ended = std::find(calls.begin(), calls.end(), "saveEnded(1)");
  auto emptied = std::find(calls.begin(), calls.end(), "setStatusText(1,No File Loaded)");
  // Order: the save, then its end, then the emptying.
  EXPECT_LT(save, ended);
  EXPECT_LT(ended, emptied);
}

TEST_F(DocumentTest, FailedSaveAfterYesKeepsTheDocument) {
  openEditedDocument();
  dialogs().answer(BoxButton::Yes);
  bool finished = false;
  bool result = true;
  analysis::CloseFile([&](bool closed) {
    finished = true;
    result = closed;
  });
  host.finishSave(false);
  EXPECT_TRUE(finished);
  // A failed save reports false and keeps the whole document.
  EXPECT_FALSE(result);
  expectUntouched();
}

TEST_F(DocumentTest, NoQuestionWithoutTheMarkOrThePrompt) {
  struct Case {
    const char* caption;
    bool prompt;
  } cases[] = {
      {"loop.wav - Brackenloop", true},
      {"a*b.wav - Brackenloop", true},  // a "*" in the name is no modified mark
      {"loop.wav* - Brackenloop", false},
  };
  // Each case lacks one of the two conditions, so the close goes through with no box and clears
  // the name.
  for (const Case& c : cases) {
    openEditedDocument();
    host.caption_ = c.caption;
    host.promptOnClose_ = c.prompt;
    analysis::CloseFile();
    EXPECT_TRUE(dialogs().boxes().empty()) << c.caption;
    EXPECT_EQ(CurrentFile, "") << c.caption;
  }
}

TEST_F(DocumentTest, CloseWithNoDocumentDoesNothing) {
  LeftLocator = 10;
  bool result = false;
  analysis::CloseFile([&](bool closed) { result = closed; });
  // With nothing loaded the close reports success without any host call and without touching even
  // the locators.
  EXPECT_TRUE(result);
  EXPECT_TRUE(dialogs().boxes().empty());
  EXPECT_TRUE(host.calls().empty());
  EXPECT_EQ(LeftLocator, 10);
}

TEST_F(DocumentTest, ResetDocumentTakesThePendingName) {
  openEditedDocument();
  FileLoaded = false;  // the load's first step clears it, so nothing is asked
  PendingFileName = "/tmp/t/next.wav";
  AnalysisSettings.BlockSize = 1;
  raiseFoundOverflow();
  // The reset takes PendingFileName as the current file, restores BlockSize 280 and prevdiv 2.9,
  // empties the stream and selection and lowers FoundOverflow.
  analysis::ResetDocument();
  EXPECT_TRUE(dialogs().boxes().empty());
  EXPECT_EQ(CurrentFile, "/tmp/t/next.wav");
  EXPECT_EQ(AnalysisSettings.BlockSize, 280);
  EXPECT_EQ(AnalysisSettings.prevdiv, 2.9);
  EXPECT_EQ(SampleStream.size(), 0);
  EXPECT_EQ(SelectedStart, 0);
  EXPECT_EQ(SelectedChannel, 1);
  EXPECT_FALSE(FoundOverflow);
}

// Whatever way a document begins, the undo of the one before cannot reach into it: code
// 0, the Undo item and its button off, the copy empty. A close leaves the same.
TEST_F(DocumentTest, EveryNewDocumentLeavesNothingToUndo) {
  struct Case {
    const char* name;
    std::function<void()> begin;
  } cases[] = {
      // As the load's first step leaves it: no file, FileLoaded clear.
      {"a load's reset",
       [] {
         CurrentFile.clear();
         FileLoaded = false;
         PendingFileName = "/tmp/t/next.wav";
         analysis::ResetDocument();
       }},
      {"a received sample",
       [] {
         CurrentFile.clear();
         FileLoaded = false;
         PendingFileName = "/tmp/t/Untitled.wav";
         analysis::ResetDocumentKeepingAudio();
       }},
      // A paste into no file: the document before was closed first.
      {"an empty document",
       [] {
         analysis::CloseFile();
         analysis::NewEmptyDocument();
       }},
      {"a close", [] { analysis::CloseFile(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    openEditedDocument();
    host.promptOnClose_ = false;
    // Undo is set up as if the previous document had a Redo pending, so every way of starting must
    // clear the code, the size, both controls and the caption.
    UndoState = 5;  // a point added in the document before
    UndoSize = 1000;
    host.setCommandEnabled("mnuUndo", true);
    host.setCommandEnabled("SpeedButton12", true);
    host.setUndoCaption("&Redo");
    host.calls().clear();
    c.begin();
    EXPECT_EQ(UndoState, 0);
    EXPECT_EQ(UndoSize, 0);
    EXPECT_EQ(host.lastEnabled("mnuUndo"), 0);
    EXPECT_EQ(host.lastEnabled("SpeedButton12"), 0);
    EXPECT_EQ(host.undoCaption(), "&Undo");
    EXPECT_TRUE(host.recorded("truncateUndoFile()"));
  }
}

TEST(FoundOverflow, CountsEachChangeFromClearToSet) {
  clearFoundOverflow();
  const uint32_t before = FoundOverflowRaises;
  // Only a change from clear to set is counted: the second raise, while already set, adds nothing.
  raiseFoundOverflow();
  raiseFoundOverflow();
  EXPECT_TRUE(FoundOverflow);
  EXPECT_EQ(FoundOverflowRaises, before + 1);
  clearFoundOverflow();
  raiseFoundOverflow();
  EXPECT_EQ(FoundOverflowRaises, before + 2);
  // Left clear for whatever test runs next.
  clearFoundOverflow();
}

}  // namespace
