// The undo model over the document with a recording host: the title's "*" through a
// change, its undo and its redo; the range and whole-sample exchanges; the point codes;
// the rate relabel; undo switched off; and a copy that cannot be written.

#include <gtest/gtest.h>

#include <fcntl.h>

#include <functional>
#include <string>
#include <vector>

#include "analysis/Document.h"
#include "analysis/PointsUndo.h"
#include "support/MouseDocument.h"
#include "editor/UndoFixture.h"
#include "platform/FileStream.h"
#include "platform/TempFiles.h"

namespace {

using editor_testing::foundPositions;

using editor_testing::UndoTest;

// n bytes that differ from their neighbours and from another seed's.
std::vector<uint8_t> patterned(size_t n, uint8_t seed) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = uint8_t(i * 37 + i / 251 + seed);
  return bytes;
}

void setSample(const std::vector<uint8_t>& bytes, uint16_t channels, uint32_t rate) {
  doc::SampleStream.assign(bytes);
  doc::SampleSize = int64_t(bytes.size());
  doc::SampleChannels = channels;
  doc::SampleRate = rate;
  doc::SampleByteRate = rate * channels * 2;
}

std::vector<uint8_t> sampleBytes() {
  return {doc::SampleStream.data(), doc::SampleStream.data() + doc::SampleStream.size()};
}

// What the undo file holds, whole.
std::vector<uint8_t> undoFileBytes() {
  platform::FileStream file(*doc::UndoStream);
  std::vector<uint8_t> bytes(size_t(file.size().value_or(0)));
  EXPECT_TRUE(file.readAt(0, bytes.data(), int64_t(bytes.size())));
  return bytes;
}

// An audio change as the edits make it: caption reset, the range recorded, the bytes
// changed, then the title's "*".
void silenceRange(editor::UndoModel& model, int64_t start, int64_t end) {
  model.ResetUndoCaption();
  ASSERT_TRUE(model.recordRange(editor::kUndoSilenced, start, end));
  std::fill(doc::SampleStream.data() + start, doc::SampleStream.data() + end, uint8_t(0));
  model.markModified();
}

TEST_F(UndoTest, UndoAndRedoOfARangeExchangeTheBytesAndReloadThePlayer) {
  silenceRange(model, 1500, 3000);
  EXPECT_EQ(doc::UndoStart, 1500);
  EXPECT_EQ(doc::UndoSize, 1500);
  EXPECT_EQ(host.caption_, "loop.wav* - Brackenloop");
  EXPECT_EQ(lastEnabled("mnuUndo"), 1);
  EXPECT_EQ(lastEnabled("SpeedButton12"), 1);

  host.calls().clear();
  model.mnuUndoClick();
  for (int64_t at : {1500, 2000, 2998}) EXPECT_EQ(sampleAt(at), 1000) << at;
  EXPECT_EQ(host.caption_, "loop.wav - Brackenloop");
  EXPECT_EQ(host.undoCaption_, "&Redo");
  EXPECT_TRUE(host.recorded("reloadPlayer()"));
  EXPECT_FALSE(host.recorded("stopPlayback()"));
  EXPECT_EQ(transport.stops, 0);
  EXPECT_FALSE(doc::Busy);

  model.mnuUndoClick();
  for (int64_t at : {1500, 2998}) EXPECT_EQ(sampleAt(at), 0) << at;
  EXPECT_EQ(sampleAt(3000), 1000);
  EXPECT_EQ(host.caption_, "loop.wav* - Brackenloop");
  EXPECT_EQ(host.undoCaption_, "&Undo");
}

// Before the fix, the point edit left UndoTitleClean set, and its Undo dropped the "*" over
// silenced audio.
TEST_F(UndoTest, APointEditAfterAnAudioChangeKeepsTheStarThroughItsUndo) {
  silenceRange(model, 1500, 3000);
  doc::UndoState = editor::kUndoPointAdded;
  editor_testing::setFoundPoints({{22000}, {44000}, {50000}, {66000}});
  analysis::recordPointUndo(editor::kUndoPointAdded, 3, host);
  model.mnuUndoClick();
  EXPECT_EQ(foundPositions(), (std::vector<uint32_t>{22000, 44000, 66000}));
  EXPECT_EQ(doc::UndoState, editor::kUndoAdditionUndone);
  EXPECT_EQ(host.caption_, "loop.wav* - Brackenloop");
  model.mnuUndoClick();
  EXPECT_EQ(foundPositions(), (std::vector<uint32_t>{22000, 44000, 50000, 66000}));
  EXPECT_EQ(doc::UndoState, editor::kUndoPointAdded);
  EXPECT_EQ(host.caption_, "loop.wav* - Brackenloop");
}

TEST_F(UndoTest, UndoWithTheItemDisabledOnlyRepaints) {
  silenceRange(model, 1500, 3000);
  host.setCommandEnabled("mnuUndo", false);
  host.calls().clear();
  model.mnuUndoClick();
  EXPECT_EQ(sampleAt(1500), 0);
  EXPECT_EQ(host.calls(), (std::vector<std::string>{"SetBusy()", "ClearBusy()", "paintWaveform()",
                                                    "UpdateTempo()"}));
  EXPECT_EQ(window.barDraws, 1);
}

// Before the fix, the format step swapped the rates back, and the stale channel count
// relabelled the mono sample as stereo; SampleByteRate stayed as it was.
TEST_F(UndoTest, ARateRelabelExchangesOnlyTheRates) {
  doc::SampleRate = 22050;
  doc::SampleByteRate = 44100;
  doc::UndoRate = 44100;
  doc::UndoSize = 88200;
  doc::UndoChannels = 2;
  doc::UndoState = editor::kUndoRateRelabelled;
  host.setCommandEnabled("mnuUndo", true);
  host.calls().clear();
  model.mnuUndoClick();
  EXPECT_EQ(doc::SampleRate, 44100u);
  EXPECT_EQ(doc::SampleByteRate, 88200u);
  EXPECT_EQ(doc::UndoRate, 22050u);
  EXPECT_EQ(doc::SampleChannels, 1);
  EXPECT_EQ(doc::SampleSize, 88200);
  EXPECT_EQ(sampleAt(0), 1000);
  EXPECT_EQ(count("closePlayer()"), 1);
  EXPECT_EQ(count("openPlayer()"), 1);
  EXPECT_TRUE(host.recorded("setPlayerFormat(44100,1)"));
  EXPECT_EQ(host.statusText(1), "16 Bit / 44100 hz mono");
}

// Before the fix, codes 9 to 11 recorded nothing with undo off and left the point edit's Undo
// live, which then restored nothing and cleared the "*".
TEST_F(UndoTest, WithUndoOffAnAudioChangeLeavesNothingToUndo) {
  doc::UndoEnabled = false;
  analysis::recordPointUndo(editor::kUndoPointAdded, 2, host);
  ASSERT_EQ(lastEnabled("mnuUndo"), 1);
  for (uint8_t code : {editor::kUndoSilenced, editor::kUndoReplacedKeep}) {
    SCOPED_TRACE(int(code));
    analysis::recordPointUndo(editor::kUndoPointAdded, 2, host);
    const bool recorded = code == editor::kUndoSilenced ? model.recordRange(code, 0, 100)
                                                        : model.recordWholeSample(code);
    EXPECT_TRUE(recorded);
    EXPECT_EQ(doc::UndoState, 0);
    EXPECT_EQ(lastEnabled("mnuUndo"), 0);
    EXPECT_EQ(lastEnabled("SpeedButton12"), 0);
  }
}

TEST_F(UndoTest, SwitchingUndoOffEmptiesTheCopy) {
  silenceRange(model, 1500, 3000);
  model.switchUndoOff();
  EXPECT_FALSE(doc::UndoEnabled);
  EXPECT_EQ(doc::UndoState, 0);
  EXPECT_EQ(doc::UndoSize, 0);
  EXPECT_TRUE(host.recorded("truncateUndoFile()"));
  EXPECT_EQ(lastEnabled("SpeedButton12"), 0);
}

// Before the fix, the search by Position took the first of two equal records, not the moved one.
TEST_F(UndoTest, UndoOfAMoveTakesBackExactlyTheMovedRecord) {
  editor_testing::setFoundPoints({{1000}, {2000, 1, 1, 0, 111}, {2000, 1, 1, 0, 222}});
  doc::UndoStart = 500;  // the record at index 3 came from 500
  analysis::recordPointUndo(editor::kUndoPointMoved, 3, host);
  model.mnuUndoClick();
  EXPECT_EQ(foundPositions(), (std::vector<uint32_t>{500, 1000, 2000}));
  EXPECT_EQ(doc::FoundPoints[1].Strength, 222);
  EXPECT_EQ(doc::FoundPoints[3].Strength, 111);
  EXPECT_EQ(doc::UndoStart, 2000);
  EXPECT_EQ(doc::UndoFoundCount, 1);
  EXPECT_EQ(doc::FoundCount, 3);
  model.mnuUndoClick();
  EXPECT_EQ(foundPositions(), (std::vector<uint32_t>{1000, 2000, 2000}));
  EXPECT_EQ(doc::UndoStart, 500);
}

// Before the fix, each code flipped one byte, so an edit that changed both lost the other.
TEST_F(UndoTest, UndoOfAFlagEditRestoresBothBytesAndRedoReappliesTheTool) {
  struct Row {
    uint8_t code, beforeEnabled, beforeLocked, afterEnabled, afterLocked, flipped;
  };
  const Row rows[] = {
      {editor::kUndoPointUnlocked, 0, 1, 1, 0, editor::kUndoPointLocked},
      {editor::kUndoPointEnabled, 0, 1, 1, 1, editor::kUndoPointDisabled},
      {editor::kUndoPointDisabled, 1, 1, 0, 0, editor::kUndoPointEnabled},
      {editor::kUndoPointLocked, 0, 0, 1, 1, editor::kUndoPointUnlocked},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(int(row.code));
    editor_testing::setFoundPoints({{22000, 1, row.afterEnabled, row.afterLocked}});
    doc::UndoPointEnabled = row.beforeEnabled;
    doc::UndoPointLocked = row.beforeLocked;
    analysis::recordPointUndo(row.code, 1, host);
    host.setUndoCaption("&Undo");
    model.mnuUndoClick();
    EXPECT_EQ(doc::FoundPoints[1].Enabled, row.beforeEnabled);
    EXPECT_EQ(doc::FoundPoints[1].Locked, row.beforeLocked);
    EXPECT_EQ(doc::UndoState, row.flipped);
    model.mnuUndoClick();
    EXPECT_EQ(doc::FoundPoints[1].Enabled, row.afterEnabled);
    EXPECT_EQ(doc::FoundPoints[1].Locked, row.afterLocked);
    EXPECT_EQ(doc::UndoState, row.code);
  }
}

TEST_F(UndoTest, AWholeSampleUndoBringsBackSizePointsLinkAndTheStereoControls) {
  // Stereo edited apart, 16000 bytes, two left-channel points; then a mono replacement.
  fillSamples(16000, 7, 2);
  doc::StereoLinked = false;
  editor_testing::setFoundPoints({{4000, 2}, {8000, 2}});
  doc::SegmentSelected = true;
  doc::SelectedIndex = 3;
  model.ResetUndoCaption();
  ASSERT_TRUE(model.recordWholeSample(editor::kUndoReplacedKeep));
  EXPECT_EQ(doc::UndoSize, 16000);
  fillSamples(4000, -5, 1);
  doc::StereoLinked = true;  // a stereo-to-mono paste may leave it set
  editor_testing::setFoundPoints({{2000}});
  model.markModified();

  host.calls().clear();
  model.mnuUndoClick();
  EXPECT_EQ(doc::SampleSize, 16000);
  EXPECT_EQ(doc::SampleChannels, 2);
  EXPECT_EQ(doc::SampleByteRate, 176400u);
  EXPECT_EQ(sampleAt(0), 7);
  EXPECT_EQ(foundPositions(), (std::vector<uint32_t>{4000, 8000}));
  EXPECT_EQ(doc::FoundPoints[3].Position, 16000u);
  EXPECT_FALSE(doc::StereoLinked);
  EXPECT_EQ(doc::LastChannel, 2);
  EXPECT_EQ(window.topBarHeight, 9);
  EXPECT_EQ(window.caption, "L / R");
  EXPECT_TRUE(host.recorded("setCommandVisible(CButton,1)"));
  EXPECT_EQ(lastEnabled("LeftChannel"), 1);
  EXPECT_EQ(doc::LeftLocator, 0);
  EXPECT_EQ(doc::RightLocator, 16000);
  EXPECT_EQ(doc::ViewEnd, 16000);
  EXPECT_FALSE(doc::SegmentSelected);
  EXPECT_EQ(doc::SelectedIndex, 1);
  EXPECT_EQ(lastEnabled("button4"), 0);
  EXPECT_EQ(lastEnabled("SaveSelectItem"), 0);
  EXPECT_GE(transport.stops, 1);
  EXPECT_TRUE(host.recorded("setPlayerFormat(44100,2)"));
  EXPECT_EQ(host.caption_, "loop.wav - Brackenloop");
  EXPECT_EQ(doc::UndoSize, 4000);

  model.mnuUndoClick();
  EXPECT_EQ(doc::SampleSize, 4000);
  EXPECT_EQ(doc::SampleChannels, 1);
  EXPECT_EQ(sampleAt(0), -5);
  EXPECT_TRUE(doc::StereoLinked);
  EXPECT_EQ(doc::LastChannel, 1);
  EXPECT_EQ(window.topBarHeight, 0);
  EXPECT_TRUE(host.recorded("setCommandVisible(CButton,0)"));
  EXPECT_EQ(lastEnabled("RightChannel"), 0);
  EXPECT_EQ(foundPositions(), (std::vector<uint32_t>{2000}));
  EXPECT_EQ(host.caption_, "loop.wav* - Brackenloop");
}

// Before the fix, the format step ran without an audio copy: a stale channel count relabelled
// the sample.
TEST_F(UndoTest, AWholeSampleCodeWithoutACopyChangesNoFormat) {
  doc::UndoState = editor::kUndoReplacedKeep;
  doc::UndoSize = 0;
  doc::UndoChannels = 2;
  doc::UndoRate = 22050;
  host.setCommandEnabled("mnuUndo", true);
  model.mnuUndoClick();
  EXPECT_EQ(doc::SampleChannels, 1);
  EXPECT_EQ(doc::SampleRate, 44100u);
  EXPECT_EQ(doc::SampleSize, 88200);
  EXPECT_FALSE(host.recorded("closePlayer()"));
}

TEST_F(UndoTest, FindNewAsksForAnAnalysisOnUndoAndRedo) {
  ASSERT_TRUE(model.recordWholeSample(editor::kUndoReplacedFindNew));
  fillSamples(4000, 3);
  for (int pass = 0; pass < 2; ++pass) {
    doc::AnalysisPending = false;
    model.mnuUndoClick();
    EXPECT_TRUE(doc::AnalysisPending) << pass;
  }
}

// An undo copy counts only once it is whole: the device that cannot take it leaves
// nothing to undo, and the caller refuses the change.
TEST_F(UndoTest, ACopyThatCannotBeWrittenLeavesNothingToUndo) {
  const int full = ::open("/dev/full", O_RDWR);
  if (full < 0) GTEST_SKIP() << "no /dev/full";
  doc::UndoStream->remove();
  doc::UndoStream.emplace(full, "/dev/full");
  analysis::recordPointUndo(editor::kUndoPointAdded, 1, host);
  EXPECT_FALSE(model.recordRange(editor::kUndoSilenced, 1500, 3000));
  EXPECT_EQ(doc::UndoState, 0);
  EXPECT_EQ(doc::UndoSize, 0);
  EXPECT_EQ(lastEnabled("mnuUndo"), 0);
  EXPECT_FALSE(model.recordWholeSample(editor::kUndoReplacedKeep));
  EXPECT_EQ(doc::UndoState, 0);
  // Closed only: the device stays where it is.
  doc::UndoStream->close();
  doc::UndoStream.reset();
}

TEST_F(UndoTest, ARefillThatFailsLeavesNothingToRedo) {
  silenceRange(model, 1500, 3000);
  // The copy is read back, but the file then refuses the current bytes.
  std::optional<platform::TempFile> readOnly;
  {
    const int fd = ::open(doc::UndoStream->path().c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    readOnly.emplace(fd, doc::UndoStream->path());
  }
  std::swap(readOnly, doc::UndoStream);
  model.mnuUndoClick();
  EXPECT_EQ(sampleAt(1500), 1000);
  EXPECT_EQ(doc::UndoState, 0);
  EXPECT_EQ(lastEnabled("mnuUndo"), 0);
  EXPECT_EQ(lastEnabled("SpeedButton12"), 0);
  doc::UndoStream->close();
  doc::UndoStream = std::move(readOnly);
}

// Each exchange gives back every byte, the size, the format, the link state and the
// points of the other side, and leaves this side in the undo file, however often the
// change is undone and redone.
TEST_F(UndoTest, UndoAndRedoOfAWholeSampleChangeGiveBackEveryByteEachTime) {
  const std::vector<uint8_t> before = patterned(16000, 3);
  setSample(before, 2, 44100);
  doc::StereoLinked = false;
  editor_testing::setFoundPoints({{4000, 2}, {8000, 2}});
  model.ResetUndoCaption();
  ASSERT_TRUE(model.recordWholeSample(editor::kUndoReplacedKeep));
  const std::vector<uint8_t> after = patterned(6002, 101);
  setSample(after, 1, 22050);
  doc::StereoLinked = true;
  editor_testing::setFoundPoints({{3000}});
  model.markModified();

  for (int pass = 1; pass <= 5; ++pass) {
    SCOPED_TRACE(pass);
    model.mnuUndoClick();
    const bool undone = pass % 2 == 1;
    const std::vector<uint8_t>& now = undone ? before : after;
    const std::vector<uint8_t>& other = undone ? after : before;
    EXPECT_EQ(sampleBytes(), now);
    EXPECT_EQ(doc::SampleSize, int64_t(now.size()));
    EXPECT_EQ(doc::SampleChannels, undone ? 2 : 1);
    EXPECT_EQ(doc::SampleRate, undone ? 44100u : 22050u);
    EXPECT_EQ(doc::SampleByteRate, undone ? 176400u : 44100u);
    EXPECT_EQ(doc::StereoLinked, !undone);
    EXPECT_EQ(foundPositions(), undone ? (std::vector<uint32_t>{4000, 8000})
                                       : (std::vector<uint32_t>{3000}));
    EXPECT_EQ(doc::FoundPoints[size_t(doc::FoundCount) + 1].Position, uint32_t(now.size()));
    EXPECT_EQ(doc::UndoSize, int64_t(other.size()));
    EXPECT_EQ(undoFileBytes(), other);
    EXPECT_EQ(doc::UndoState, editor::kUndoReplacedKeep);
    EXPECT_EQ(host.undoCaption_, undone ? "&Redo" : "&Undo");
    EXPECT_EQ(host.caption_, undone ? "loop.wav - Brackenloop" : "loop.wav* - Brackenloop");
  }
}

// After an undo and a redo, whatever writes the undo file next is what the next undo
// brings back: never the bytes an earlier exchange had in hand (all of the same size).
TEST_F(UndoTest, AfterAnExchangeTheNextUndoBringsBackWhatWasRecordedSince) {
  struct Row {
    const char* name;
    // Records the change that replaces the sample; gives the bytes its undo must bring.
    std::function<std::vector<uint8_t>(editor::UndoModel&)> record;
  };
  const std::vector<Row> rows = {
      {"a whole-sample record",
       [](editor::UndoModel& undo) {
         EXPECT_TRUE(undo.recordWholeSample(editor::kUndoReplacedKeep));
         return sampleBytes();
       }},
      {"a processing command's copy, written by its thread",
       [this](editor::UndoModel& undo) {
         undo.prepareWholeSample();
         const std::vector<uint8_t> copy = patterned(8000, 77);
         platform::FileStream file(*doc::UndoStream);
         EXPECT_TRUE(file.truncate(0) && file.writeAt(0, copy.data(), 8000));
         editor::UndoModel::commitWholeSample(host, 8000, editor::kUndoProcessed);
         return copy;
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    setSample(patterned(8000, 1), 1, 44100);
    ASSERT_TRUE(model.recordWholeSample(editor::kUndoReplacedKeep));
    setSample(patterned(8000, 2), 1, 44100);
    model.mnuUndoClick();
    model.mnuUndoClick();
    ASSERT_EQ(sampleBytes(), patterned(8000, 2));

    const std::vector<uint8_t> recorded = row.record(model);
    setSample(patterned(8000, 3), 1, 44100);
    model.mnuUndoClick();
    EXPECT_EQ(sampleBytes(), recorded);
    EXPECT_EQ(undoFileBytes(), patterned(8000, 3));
  }
}

}  // namespace
