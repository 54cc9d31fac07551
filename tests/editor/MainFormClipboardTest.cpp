// Copy and paste through the offscreen main window and a clipboard of the test's own:
// the images the copies give, Paste All over a document and into an empty editor, Paste
// Into Segment while the loop plays, the refusals that leave everything as it was, and
// the paste items following the clipboard.

#include <gtest/gtest.h>

#include <QAction>

#include <algorithm>
#include <string>
#include <vector>

#include "analysis/Document.h"
#include "editor/ClipboardImage.h"
#include "editor/EditState.h"
#include "editor/EditWindowFixture.h"
#include "support/MouseDocument.h"
#include "editor/UndoModel.h"
#include "support/FakeClipboard.h"
#include "support/ScriptedDialogs.h"
#include "support/Settle.h"
#include "support/WaveFixtures.h"

namespace {

using editor_testing::foundPositions;
using fixtures::Bytes;
using platform::BoxButton;
using testing_support::dialogs;

// An image as another program offers it: a whole WAV file.
Bytes wavImage(uint16_t channels, uint32_t rate, const Bytes& data, uint16_t bits = 16) {
  return fixtures::wavFile({.channels = channels, .rate = rate, .bits = bits}, data);
}

Bytes constantPcm(size_t bytes, int16_t value) {
  return fixtures::pcm16(std::vector<int16_t>(bytes / 2, value), fixtures::Order::Little);
}

class MainFormClipboard : public editor_testing::EditWindowFixture {
 protected:
  void pasteNew() { window->action("mnuPasteNew")->trigger(); }
  void pasteKeep() { window->action("mnuPasteAllKeep")->trigger(); }
  std::vector<uint8_t> held() const { return clipboard.image().value_or(Bytes{}); }

  testing_support::FakeClipboard clipboard;
};

TEST_F(MainFormClipboard, CopyPutsTheWholeSampleThere) {
  openLoop({1, 2, 3, 4, 5});
  window->mnuCopyAllClick();
  const Bytes image = held();
  ASSERT_EQ(image.size(), 46u + 10);
  const editor::ClipboardAudio audio = editor::parseClipboardImage(image.data(), image.size());
  EXPECT_EQ(audio.channels, 1);
  EXPECT_EQ(audio.rate, 44100u);
  EXPECT_EQ(Bytes(image.begin() + 46, image.end()),
            fixtures::pcm16({1, 2, 3, 4, 5}, fixtures::Order::Little));
  EXPECT_FALSE(doc::Busy);
}

TEST_F(MainFormClipboard, CopySegmentOfOneChannelIsAMonoImageAtHalfTheByteRate) {
  std::vector<int16_t> pairs(8000);
  for (size_t i = 0; i < pairs.size(); ++i) pairs[i] = i % 2 ? int16_t(-int(i)) : int16_t(i);
  openLoop(pairs, 2);
  window->LR1Click();
  doc::Threshold = 30000;
  editor_testing::setFoundPoints({{4002, 1}, {8002, 1}});
  window->bcopyClick();
  click(300, 150);  // the bottom lane, byte 6000
  const Bytes image = held();
  ASSERT_EQ(image.size(), 46u + 2000);
  const editor::ClipboardAudio audio = editor::parseClipboardImage(image.data(), image.size());
  EXPECT_EQ(audio.channels, 1);
  EXPECT_EQ(image[28] | image[29] << 8 | image[30] << 16, 88200);
  // The right channel's samples from frame 1000 on.
  EXPECT_EQ(int16_t(image[46] | image[47] << 8), -2001);
  EXPECT_EQ(int16_t(image[2044] | image[2045] << 8), -3999);
}

TEST_F(MainFormClipboard, An8BitImageIsRefusedAndTheDocumentStaysAsItWas) {
  openM();
  editor::MouseX = 300;
  window->mnuSilenceClick();
  window->mnuUndoClick();
  window->action("Button20")->trigger();
  const std::vector<uint32_t> points = foundPositions();
  clipboard.hold(wavImage(1, 44100, Bytes(4410, 0x80), 8));
  clearPlayerCalls();
  dialogs().answer(BoxButton::Ok);
  pasteNew();
  ASSERT_EQ(dialogs().boxes().size(), 1u);
  EXPECT_EQ(dialogs().boxes()[0].request.text, "Pasted sample must be 16 bit!");
  EXPECT_EQ(dialogs().boxes()[0].request.icon, platform::BoxIcon::Error);
  EXPECT_EQ(doc::SampleSize, 88200);
  EXPECT_EQ(foundPositions(), points);
  EXPECT_EQ(doc::UndoState, editor::kUndoSilenced);
  EXPECT_EQ(window->action("mnuUndo")->text(), "&Redo");
  EXPECT_EQ(title(), "loop.wav - Brackenloop");
  EXPECT_EQ(playerCalls("Stop"), 0);
  EXPECT_EQ(playerCalls("Close"), 0);
  EXPECT_FALSE(doc::Busy);
}

// Before the fix, the empty document was made before the image was looked at.
TEST_F(MainFormClipboard, ARefusedImageMakesNoUntitledDocument) {
  window = std::make_unique<editor_testing::WatchedForm>(
      std::make_unique<testing_support::PlayerStandIn>(playerLog));
  window->show();
  for (const Bytes& image : {wavImage(1, 44100, Bytes(100, 1), 8),
                             wavImage(3, 44100, Bytes(120, 1)), Bytes{'R', 'I', 'F', 'F'}}) {
    clipboard.hold(image);
    dialogs().answer(BoxButton::Ok);
    pasteNew();
    EXPECT_FALSE(doc::FileLoaded);
    EXPECT_FALSE(doc::PasteIntoNew);
    EXPECT_EQ(title(), "Brackenloop");
  }
  ASSERT_EQ(dialogs().boxes().size(), 3u);
  EXPECT_EQ(dialogs().boxes()[1].request.text,
            "Clipboard does not hold a usable 16-bit PCM sample!");
}

TEST_F(MainFormClipboard, PasteIntoSegmentWritesOverTheSegmentWhileTheLoopPlays) {
  openLoop(std::vector<int16_t>(44100, 1000));
  editor_testing::setFoundPoints({{4000}, {8000}});
  window->RenderWave();
  window->action("Button20")->trigger();
  clipboard.hold(wavImage(1, 44100, constantPcm(2000, -7)));
  clearPlayerCalls();
  window->bcopyClick();
  click(50, 100, Qt::RightButton);
  EXPECT_EQ(editor_testing::documentSamples(4000, 6000), std::vector<int16_t>(1000, -7));
  EXPECT_EQ(editor_testing::documentSamples(6000, 8000), std::vector<int16_t>(1000, 0));
  EXPECT_EQ(editor_testing::documentSample(8000), 1000);
  EXPECT_EQ(doc::UndoState, editor::kUndoPastedInto);
  EXPECT_EQ(doc::UndoStart, 4000);
  EXPECT_EQ(doc::UndoSize, 4000);
  EXPECT_EQ(playerCalls("Reload"), 1);
  EXPECT_EQ(playerCalls("Stop"), 0);
  EXPECT_EQ(title(), "loop.wav* - Brackenloop");
  window->mnuUndoClick();
  EXPECT_EQ(editor_testing::documentSamples(4000, 8000), std::vector<int16_t>(2000, 1000));
}

// Before the fix, the image went in as noise whatever it held.
TEST_F(MainFormClipboard, PasteIntoSegmentWantsTheChannelsOfTheSegment) {
  openM();
  editor::MouseX = 300;
  struct Row {
    Bytes image;
    const char* text;
  };
  for (const Row& row : {Row{wavImage(2, 44100, constantPcm(400, 5)), "Pasted sample must be mono!"},
                         Row{wavImage(1, 44100, Bytes(100, 1), 8), "Pasted sample must be 16 bit!"}}) {
    SCOPED_TRACE(row.text);
    dialogs().reset();
    clipboard.hold(row.image);
    dialogs().answer(BoxButton::Ok);
    window->PasteIntoSegment2Click();
    ASSERT_EQ(dialogs().boxes().size(), 1u);
    EXPECT_EQ(dialogs().boxes()[0].request.text, row.text);
    EXPECT_EQ(editor_testing::documentSamples(44000, 66000), std::vector<int16_t>(11000, 1000));
    EXPECT_EQ(doc::UndoState, 0);
    EXPECT_FALSE(doc::Busy);
  }
  // Nothing on the clipboard: nothing happens, no message.
  clipboard.empty();
  window->PasteIntoSegment2Click();
  EXPECT_EQ(dialogs().boxes().size(), 1u);
  EXPECT_EQ(title(), "loop.wav - Brackenloop");
}

TEST_F(MainFormClipboard, APasteIntoAnEmptyEditorMakesALinkedUntitledDocument) {
  window = std::make_unique<editor_testing::WatchedForm>(
      std::make_unique<testing_support::PlayerStandIn>(playerLog));
  window->show();
  editor_testing::sizeWaveBoxTo(*window, 800, 200);
  doc::UndoEnabled = true;
  clipboard.hold(wavImage(2, 48000, constantPcm(19200, 300)));
  clearPlayerCalls();
  pasteNew();
  EXPECT_EQ(title(), "Untitled* - Brackenloop");
  EXPECT_EQ(doc::SampleSize, 19200);
  EXPECT_EQ(doc::SampleByteRate, 192000u);
  EXPECT_EQ(doc::SampleChannels, 2);
  EXPECT_TRUE(doc::StereoLinked);
  EXPECT_EQ(doc::FirstChannel, 1);
  EXPECT_EQ(doc::LastChannel, 1);
  EXPECT_EQ(window->action("CButton")->text(), "L + R");
  EXPECT_EQ(doc::LeftLocator, 0);
  EXPECT_EQ(doc::RightLocator, 19200);
  EXPECT_FALSE(window->commandEnabled("mnuUndo"));
  EXPECT_FALSE(window->commandEnabled("SpeedButton12"));
  EXPECT_EQ(doc::UndoState, 0);
  EXPECT_FALSE(doc::PasteIntoNew);
  ASSERT_FALSE(playerLog->empty());
  const auto format = std::find(playerLog->rbegin(), playerLog->rend(), "setFormat(48000,2)");
  const auto open = std::find(playerLog->rbegin(), playerLog->rend(), "Open");
  EXPECT_NE(format, playerLog->rend());
  EXPECT_LT(open, format);  // opened after the format was given (reverse order)
  // The analysis is asked for at the end, once, and runs after the paste returned.
  EXPECT_TRUE(doc::AnalysisPending);
  EXPECT_FALSE(doc::AnalysisRunning);
  testing_support::settleLoadAndAnalysis();
  EXPECT_FALSE(doc::AnalysisPending);
  EXPECT_EQ(doc::SampleSize, 19200);
  EXPECT_EQ(editor_testing::documentSample(0), 300);
}

TEST_F(MainFormClipboard, PasteAndKeepOfShorterAudioKeepsThePointsInsideIt) {
  openM();
  doc::LeftLocator = 66000;
  doc::RightLocator = 88200;
  doc::SegmentSelected = true;
  doc::SelectedIndex = 4;
  clipboard.hold(wavImage(1, 44100, constantPcm(40000, -20)));
  pasteKeep();
  EXPECT_EQ(foundPositions(), (std::vector<uint32_t>{22000}));
  EXPECT_EQ(doc::FoundPoints[2].Position, 40000u);
  EXPECT_EQ(doc::LeftLocator, 22000);
  EXPECT_EQ(doc::RightLocator, 40000);
  EXPECT_FALSE(doc::SegmentSelected);
  EXPECT_EQ(doc::UndoState, editor::kUndoReplacedKeep);
  EXPECT_EQ(doc::UndoSize, 88200);
  EXPECT_EQ(title(), "loop.wav* - Brackenloop");

  window->mnuUndoClick();
  EXPECT_EQ(doc::SampleSize, 88200);
  EXPECT_EQ(foundPositions(), (std::vector<uint32_t>{22000, 44000, 66000}));
  EXPECT_EQ(doc::LeftLocator, 0);
  EXPECT_EQ(doc::RightLocator, 88200);
  EXPECT_EQ(editor_testing::documentSample(0), 1000);
}

// Before the fix, the locators were dropped on the old points before the new ones were found.
TEST_F(MainFormClipboard, PasteAndFindNewPutsTheLocatorsAtTheNewEnds) {
  openM();
  doc::LeftLocator = 44000;
  doc::RightLocator = 66000;
  clipboard.hold(wavImage(1, 44100, constantPcm(40000, -20)));
  pasteNew();
  EXPECT_EQ(doc::LeftLocator, 0);
  EXPECT_EQ(doc::RightLocator, 40000);
  EXPECT_EQ(doc::UndoState, editor::kUndoReplacedFindNew);
  EXPECT_TRUE(doc::AnalysisPending);
  testing_support::settleLoadAndAnalysis();
  window->mnuUndoClick();
  EXPECT_EQ(doc::SampleSize, 88200);
  EXPECT_TRUE(doc::AnalysisPending);
  testing_support::settleLoadAndAnalysis();
}

// Over a longer sample: the sample becomes exactly the image's whole frames (a chunk before
// them, an odd byte after), nothing of the old bytes beyond; undo and redo bring each back.
TEST_F(MainFormClipboard, PasteAllTakesExactlyTheImagesFramesAndUndoAndRedoBringEachBack) {
  openM();
  const Bytes old(doc::SampleStream.data(), doc::SampleStream.data() + 88200);
  Bytes frames(4001);
  for (size_t i = 0; i < frames.size(); ++i) frames[i] = uint8_t(i * 29 + i / 255);
  clipboard.hold(fixtures::riffImage({fixtures::fmtChunk({.channels = 1, .rate = 44100}),
                                      fixtures::Chunk("LIST", Bytes(10, 'x')),
                                      fixtures::dataChunk(frames)}));
  pasteKeep();
  const Bytes pasted(frames.begin(), frames.end() - 1);
  auto sample = [] {
    return Bytes(doc::SampleStream.data(), doc::SampleStream.data() + doc::SampleStream.size());
  };
  EXPECT_EQ(doc::SampleSize, 4000);
  EXPECT_EQ(sample(), pasted);
  window->mnuUndoClick();
  EXPECT_EQ(doc::SampleSize, 88200);
  EXPECT_EQ(sample(), old);
  window->mnuUndoClick();
  EXPECT_EQ(doc::SampleSize, 4000);
  EXPECT_EQ(sample(), pasted);
}

// An exchange keeps the bytes it put into the undo file for the next one; a whole-sample
// Copy lets them go first, so the sample, that copy and the image are never held at once,
// and the next exchange reads them back from the file.
TEST_F(MainFormClipboard, ACopyAfterAnUndoLetsTheExchangesCopyGoAndTheRedoReadsTheFile) {
  openM();
  const Bytes old(doc::SampleStream.data(), doc::SampleStream.data() + 88200);
  clipboard.hold(wavImage(1, 44100, constantPcm(4000, 11)));
  pasteKeep();
  window->mnuUndoClick();
  ASSERT_EQ(doc::UndoFileBytes.size(), 4000u);
  window->mnuCopyAllClick();
  EXPECT_TRUE(doc::UndoFileBytes.empty());
  EXPECT_EQ(held().size(), 46u + 88200u);
  window->mnuUndoClick();
  EXPECT_EQ(Bytes(doc::SampleStream.data(), doc::SampleStream.data() + doc::SampleStream.size()),
            constantPcm(4000, 11));
  window->mnuUndoClick();
  EXPECT_EQ(Bytes(doc::SampleStream.data(), doc::SampleStream.data() + doc::SampleStream.size()),
            old);
}

// Before the fix, a paste over mono left the sample stereo with the channels apart and no
// "L + R" view; the items stayed as they were.
TEST_F(MainFormClipboard, AStereoPasteOverMonoEndsLinked) {
  openM();
  clipboard.hold(wavImage(2, 44100, constantPcm(16000, 9)));
  pasteKeep();
  EXPECT_EQ(doc::SampleChannels, 2);
  EXPECT_TRUE(doc::StereoLinked);
  EXPECT_EQ(doc::LastChannel, 1);
  EXPECT_EQ(window->action("CButton")->text(), "L + R");
  EXPECT_TRUE(window->commandEnabled("LeftChannel"));
  EXPECT_EQ(doc::SampleByteRate, 176400u);
  EXPECT_EQ(window->statusText(1), "16 Bit / 44100 hz stereo");
  window->mnuUndoClick();
  EXPECT_EQ(doc::SampleChannels, 1);
  EXPECT_FALSE(window->commandEnabled("LeftChannel"));
}

// Before the fix, each paste trusted the items' state from the last time the menu opened.
TEST_F(MainFormClipboard, ThePasteItemsFollowTheClipboardAndEachPasteReadsItAgain) {
  openM();
  clipboard.hold(wavImage(1, 44100, constantPcm(400, 1)));
  EXPECT_TRUE(window->commandEnabled("mnuPasteNew"));
  EXPECT_TRUE(window->commandEnabled("mnuPasteAllKeep"));
  clipboard.empty();
  EXPECT_FALSE(window->commandEnabled("mnuPasteNew"));
  EXPECT_FALSE(window->commandEnabled("mnuPasteAllKeep"));
  // A call through a stale item finds the clipboard empty and does nothing.
  const int reads = clipboard.reads;
  window->mnuPasteAllKeepClick();
  EXPECT_EQ(clipboard.reads, reads + 1);
  EXPECT_EQ(doc::SampleSize, 88200);
  EXPECT_EQ(doc::UndoState, 0);
  EXPECT_EQ(title(), "loop.wav - Brackenloop");
}

}  // namespace
