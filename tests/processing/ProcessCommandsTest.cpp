// The Process menu's commands through the main window over T/loop.wav: the dialog
// answered by script, the thread run to its completion, then the sample, the format,
// the title, the undo state and the player's calls. Every failure must leave the sample,
// the title and the window as they were, with nothing to undo.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include "ProcessWindow.h"
#include "WorkStores.h"
#include "analysis/Document.h"
#include "analysis/PointsUndo.h"
#include "editor/EditState.h"
#include "editor/Settings.h"
#include "editor/UndoModel.h"
#include "editor/MouseTools.h"
#include "editor/forms/QtDesktop.h"
#include "editor/forms/WaveBox.h"
#include "platform/Shell.h"
#include "processing/ProcessCommand.h"
#include "processing/forms/ProcessDialogs.h"
#include "support/CurrentFolder.h"
#include "support/EnvVar.h"
#include "support/FileText.h"
#include "support/LongSample.h"
#include "support/LoopGaps.h"
#include "support/MainFormFixture.h"
#include "support/MouseDocument.h"
#include "support/OutsideTools.h"
#include "support/PcmBytes.h"
#include "support/PlayerStandIn.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedModalDialogs.h"
#include "support/Settle.h"
#include "support/TempFolder.h"
#include "support/WaveFixtures.h"

namespace {

using Samples = std::vector<int16_t>;
using editor_testing::enabledAsSet;
using testing_support::dialogs;
using testing_support::modalDialogs;

using processing_testing::FailingWork;
using processing_testing::workFiles;

// The tests use ProcessWindow's helpers: openLoop, finish, undo, failThrough, expectFailedCleanly
// and the saved cursor.
class ProcessCommands : public processing_testing::ProcessWindow {};

// Only the rate label changes. At 22050 Hz mono the byte rate is 22050 × 2 = 44100, while the
// 88200 data bytes stay as they were.
TEST_F(ProcessCommands, AdjustSampleRateRelabelsAndUndoes) {
  const Samples samples(44100, 300);
  openLoop(samples);
  modalDialogs().answerOk("ConRateForm", {{"ComboBox1", "22050"}});
  window->Adjustsamplerate1Click();
  EXPECT_EQ(doc::SampleRate, 22050u);
  EXPECT_EQ(doc::SampleByteRate, 44100u);
  EXPECT_EQ(doc::SampleSize, 88200);
  EXPECT_EQ(sampleNow(), samples);
  const std::vector<std::string> order = {"Stop", "Close", "setFormat(22050,1)", "Open"};
  // Each call is searched for from where the previous one was found, so the player must receive
  // them in this order.
  auto at = playerLog->begin();
  for (const std::string& call : order) {
    SCOPED_TRACE(call);
    at = std::find(at, playerLog->end(), call);
    ASSERT_NE(at, playerLog->end());
  }
  EXPECT_EQ(window->statusText(1), "16 Bit / 22050 hz mono");
  EXPECT_EQ(title(), "loop.wav* - Brackenloop");
  EXPECT_EQ(doc::UndoState, editor::kUndoRateRelabelled);
  // The undo keeps the old rate so the relabel can be reversed.
  EXPECT_EQ(doc::UndoRate, 44100u);

  // The saved file states the new rate over the same data, as sox reads it.
  window->SaveitemClick();
  // Saving runs on a worker thread; wait up to 20 seconds for it to end before reading the file.
  ASSERT_TRUE(QTest::qWaitFor([] { return !doc::WorkerThread; }, 20000));
  // The sox check runs only when sox is present; otherwise it is reported as skipped and the test
  // goes on.
  if (const std::string missing = testing_support::soxMissing(); missing.empty()) {
    const auto info = testing_support::soxInfo({path});
    ASSERT_TRUE(info);
    EXPECT_EQ(info->at(0).rate, 22050);
    EXPECT_EQ(info->at(0).samples, 44100);
    const auto data = testing_support::soxSamples({path});
    ASSERT_TRUE(data.at(0));
    EXPECT_EQ(testing_support::pcmSamples(testing_support::Bytes(data[0]->begin(), data[0]->end())),
              samples);
  } else {
    std::cout << "[  SKIPPED ] the saved file's check: " << missing << "\n";
  }

  // The Save ended the modified state; the relabel can still be undone.
  undo();
  EXPECT_EQ(doc::SampleRate, 44100u);
  EXPECT_EQ(doc::SampleByteRate, 88200u);
}

// With undo off the relabel records nothing, and the point undo before it is gone: an
// Undo would take the "*" off a sample whose rate is no longer the file's.
TEST_F(ProcessCommands, AdjustSampleRateWithUndoOffLeavesNothingToUndo) {
  openLoop(Samples(44100, 300));
  doc::UndoEnabled = false;
  // A recorded point undo makes Undo available before the relabel, so the test can show that the
  // relabel takes it away.
  editor_testing::setFoundPoints({{20000}, {40000}});
  analysis::recordPointUndo(editor::kUndoPointAdded, 2, *window);
  ASSERT_TRUE(undoEnabled());
  modalDialogs().answerOk("ConRateForm", {{"ComboBox1", "22050"}});
  window->Adjustsamplerate1Click();
  EXPECT_EQ(doc::SampleRate, 22050u);
  EXPECT_EQ(title(), "loop.wav* - Brackenloop");
  EXPECT_EQ(doc::UndoState, 0);
  EXPECT_FALSE(undoEnabled());
  EXPECT_FALSE(window->commandEnabled("SpeedButton12"));

  // Nothing is undone: both points stay and the rate keeps its new value.
  undo();
  EXPECT_EQ(doc::FoundCount, 2);
  EXPECT_EQ(doc::SampleRate, 22050u);
  EXPECT_EQ(title(), "loop.wav* - Brackenloop");
}

// Each dialog's FormShow calls the repaint hook once, so the count goes up by one with each show.
TEST_F(ProcessCommands, OptionDialogsRepaintThePlayCursorColumnWhenShown) {
  int repaints = 0;
  const auto count = [&repaints] { ++repaints; };
  TNormForm norm;
  norm.repaintPlayCursor = count;
  norm.FormShow();
  EXPECT_EQ(repaints, 1);
  TBitForm bit;
  bit.repaintPlayCursor = count;
  bit.FormShow();
  EXPECT_EQ(repaints, 2);
  // The slider's change handler is the show handler.
  bit.TrackBar1->setValue(7);
  EXPECT_EQ(repaints, 3);
  TConvertForm convert;
  convert.repaintPlayCursor = count;
  convert.FormShow(2);
  EXPECT_EQ(repaints, 4);
  TConRateForm rate(1);
  rate.repaintPlayCursor = count;
  rate.FormShow(44100);
  EXPECT_EQ(repaints, 5);
}

// Level l keeps multiples of 2^(16 - l) (level 8: 256, level 4: 4096), so l bits.
TEST_F(ProcessCommands, TheQuantiseSliderShowsTheBitsItKeeps) {
  TBitForm bit;
  ASSERT_NE(bit.LevelReading, nullptr);
  EXPECT_EQ(bit.LevelReading->text().toStdString(), "Level: 4 bits");  // the start level
  const std::vector<std::pair<int, std::string>> rows = {{8, "Level: 8 bits"},
                                                         {0, "Level: 0 bits (silence)"},
                                                         {1, "Level: 1 bit"},
                                                         {5, "Level: 5 bits"}};
  for (const auto& [level, want] : rows) {
    SCOPED_TRACE(level);
    bit.TrackBar1->setValue(level);
    EXPECT_EQ(bit.LevelReading->text().toStdString(), want);
  }
}

// The Add tool is chosen and its cursor image remembered. The box is then given an I-beam, so only
// the command's completion can give back the tool's image.
TEST_F(ProcessCommands, TheWaveformGetsTheToolsCursorBackThroughItsCursors) {
  openLoop(Samples(2000, 5));
  window->SpeedButton2Click();  // the Add tool
  cursorBefore = editor::ShownCursor;
  const qint64 toolPicture = window->dataModule().cursorFor(cursorBefore).pixmap().cacheKey();
  // Something else on the box meanwhile: only the completion can put the tool's back.
  window->waveBox()->setCursor(Qt::IBeamCursor);
  window->Invert1Click();
  finish();
  EXPECT_EQ(editor::ShownCursor, cursorBefore);
  EXPECT_EQ(window->waveBox()->cursor().pixmap().cacheKey(), toolPicture);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A rate of 44150 shows as 44100 and 32000 shows nothing with OK disabled. Typed text that is not
// a positive number also disables OK.
TEST_F(ProcessCommands, SampleRateDialogSelectsAndRefuses) {
  struct Row {
    uint32_t rate;
    const char* text;
    bool ok;
  };
  for (const Row& r : {Row{44150, "44100", true}, Row{32000, "", false}, Row{11025, "11025", true}}) {
    SCOPED_TRACE(r.rate);
    TConRateForm form(1);
    form.FormShow(r.rate);
    EXPECT_EQ(form.ComboBox1->currentText().toStdString(), r.text);
    EXPECT_EQ(form.Button2->isEnabled(), r.ok);
  }
  TConRateForm form(1);
  form.show();
  for (const auto& [text, ok] : {std::pair{"abc", false}, {"0", false}, {"-5", false}, {"12345", true}}) {
    SCOPED_TRACE(text);
    form.ComboBox1->setEditText(text);
    EXPECT_EQ(form.Button2->isEnabled(), ok);
  }
}

TEST_F(ProcessCommands, NormaliseCommitsTheSnapshotOnlyWhenDone) {
  // The largest magnitude is 16384, so every sample is scaled by 32767 / 16384 and cut toward
  // zero: 3 becomes 5.99 and then 5, 8192 becomes 16383.5 and then 16383, and -1 stays -1.
  const Samples in = {-16384, 8192, 1, 3, -1, 16000};
  openLoop(in);
  doc::FoundCount = 37;
  // Forty records are filled but only 37 count. The undo's copy of the saved records must match
  // them exactly, along with the count.
  for (size_t i = 0; i < 40; ++i) doc::FoundPoints[i].Position = uint32_t(i * 2);
  const auto pointsBefore = doc::FoundPoints;
  modalDialogs().answerOk("NormForm", {{"CheckBox2", "0"}, {"CheckBox1", "0"}});
  window->Normalise1Click();
  finish();
  EXPECT_EQ(sampleNow(), (Samples{-32767, 16383, 1, 5, -1, 31999}));
  EXPECT_EQ(doc::UndoState, editor::kUndoProcessed);
  // Six samples of 2 bytes.
  EXPECT_EQ(doc::UndoSize, 12);
  EXPECT_EQ(std::memcmp(doc::UndoPoints.data(), pointsBefore.data(),
                        sizeof(doc::UndoPoints[0]) * doc::kSavedRecords),
            0);
  EXPECT_EQ(doc::UndoFoundCount, 37);
  EXPECT_TRUE(undoEnabled());
  EXPECT_EQ(title(), "loop.wav* - Brackenloop");
  undo();
  EXPECT_EQ(sampleNow(), in);
  EXPECT_EQ(title(), "loop.wav - Brackenloop");
  // A second undo brings the normalised sample back.
  undo();
  EXPECT_EQ(sampleNow(), (Samples{-32767, 16383, 1, 5, -1, 31999}));
  EXPECT_EQ(title(), "loop.wav* - Brackenloop");
}

TEST_F(ProcessCommands, QuantiseWithoutUndoUsesAWorkFileOfItsOwn) {
  openLoop({-300, 300, 255, -255, 256, -32768, 32767});
  doc::UndoEnabled = false;
  std::vector<std::filesystem::path> whileRunning;
  std::filesystem::perms mode{};
  // The factory hook runs when the command makes its thread, so it sees the work file already made
  // and can read its permissions.
  processing::processThreadFactory() = [&](const processing::ProcessJob& job,
                                           platform::MemoryStream& sample,
                                           processing::WorkStore& work) {
    whileRunning = workFiles();
    if (!whileRunning.empty()) mode = std::filesystem::status(whileRunning[0]).permissions();
    return processing::makeProcessThread(job, sample, work);
  };
  modalDialogs().answerOk("BitForm", {{"TrackBar1", "8"}});
  window->Bitreduction1Click();
  finish();
  EXPECT_EQ(whileRunning.size(), 1u);
  EXPECT_EQ(mode, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_TRUE(workFiles().empty());
  // Level 8 keeps multiples of 256, cut toward zero: 300 becomes 256, 255 becomes 0, and 32767
  // becomes 127 × 256 = 32512.
  EXPECT_EQ(sampleNow(), (Samples{-256, 256, 0, 0, 256, -32768, 32512}));
  EXPECT_EQ(doc::UndoState, 0);
  EXPECT_FALSE(undoEnabled());
  EXPECT_EQ(title(), "loop.wav* - Brackenloop");
  EXPECT_EQ(playerCalls("Reload"), 1);
}

TEST_F(ProcessCommands, AWorkCopyThatFailsLeavesNothingToUndo) {
  Samples in;
  for (int i = 0; i < 50000; ++i) in.push_back(int16_t(i * 13 % 65536 - 32768));
  openLoop(in);
  // A point edit's undo pending: the failed command must not leave it to undo either.
  doc::UndoState = editor::kUndoPointMoved;
  window->setCommandEnabled("mnuUndo", true);
  cursorBefore = editor::ShownCursor;
  FailingWork failing;
  // The work store fails its writes after 4096 bytes, partway through the 100000-byte sample.
  failing.failWriteAfter = 4096;
  failThrough(failing);
  dialogs().answer(platform::BoxButton::Ok);
  window->Invert1Click();
  finish();
  expectFailedCleanly(in);
}

// Undo off and TMPDIR naming a folder that does not exist: the command ends with its box
// and writes its work file nowhere, not in the current folder either.
TEST_F(ProcessCommands, AMissingTemporaryFolderEndsTheCommandAndWritesNothing) {
  const Samples in(1000, 77);
  openLoop(in);
  doc::UndoEnabled = false;
  cursorBefore = editor::ShownCursor;
  const testing_support::TempFolder here;
  ASSERT_FALSE(here.path().empty());
  bool writtenHere = false;
  // Checks when the thread is made whether anything has been written to the current folder.
  processing::processThreadFactory() = [&](const processing::ProcessJob& job,
                                           platform::MemoryStream& sample,
                                           processing::WorkStore& work) {
    writtenHere = !std::filesystem::is_empty(here.path());
    return processing::makeProcessThread(job, sample, work);
  };
  {
    const testing_support::CurrentFolder inHere(here.path());
    const testing_support::EnvVar temp("TMPDIR", (here.path() / "missing").c_str());
    dialogs().answer(platform::BoxButton::Ok);
    window->Invert1Click();
    finish();
  }
  expectFailedCleanly(in);
  EXPECT_FALSE(writtenHere);
  EXPECT_TRUE(std::filesystem::is_empty(here.path()));
}

// The texts a label showed when it painted.
class PaintedTexts : public QObject {
 public:
  // Records the label's text at each paint event it sees. Returning false lets the paint go on.
  explicit PaintedTexts(QLabel& label) : label_(label) { label.installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &label_ && event->type() == QEvent::Paint)
      texts.push_back(label_.text().toStdString());
    return false;
  }
  std::vector<std::string> texts;

 private:
  QLabel& label_;
};

// Invert over a minute of mono: "Inverting..." is painted, and the window's loop turns
// at least every 100 ms until the command ends.
TEST_F(ProcessCommands, TheWindowKeepsPaintingThroughALongInvert) {
  openLoop(Samples(1000, 5));
  constexpr int64_t kBytes = int64_t(60) * 44100 * 2;
  testing_support::makeSampleLong(kBytes);
  PaintedTexts painted(*window->StatusPanel(1));
  bool started = false;
  // Gaps are measured from before the click until the command is no longer busy; the events served
  // for 20 ms give the measure a start.
  testing_support::LoopGaps gaps([&] { return !started || doc::Busy; });
  testing_support::serveEventsFor(std::chrono::milliseconds(20));
  window->Invert1Click();
  started = true;
  finish();
  EXPECT_GT(gaps.ticks(), 2);
  EXPECT_LT(gaps.longestMs(), 100);
  EXPECT_NE(std::find(painted.texts.begin(), painted.texts.end(), "Inverting..."),
            painted.texts.end());
  EXPECT_TRUE(dialogs().boxes().empty());
  EXPECT_EQ(doc::UndoState, 2);
  EXPECT_EQ(doc::UndoSize, kBytes);
}

// The factory makes no thread. The failure is checked straight after the click, without finish().
TEST_F(ProcessCommands, AThreadThatCannotBeMadeLeavesTheWindowAsItWas) {
  const Samples in(1000, 77);
  openLoop(in);
  doc::UndoEnabled = false;
  cursorBefore = editor::ShownCursor;
  processing::processThreadFactory() = [](const processing::ProcessJob&, platform::MemoryStream&,
                                          processing::WorkStore&) {
    return std::unique_ptr<processing::ProcessThread>();
  };
  dialogs().answer(platform::BoxButton::Ok);
  window->Invert1Click();
  expectFailedCleanly(in);
  EXPECT_TRUE(workFiles().empty());
}

TEST_F(ProcessCommands, AFailedMergePutsTheStereoSampleBack) {
  Samples in;
  for (int i = 0; i < 50000; ++i) in.push_back(int16_t(i * 17 % 65536 - 32768));
  // 50000 samples as a stereo sample of 25000 frames.
  openLoop(in, 2);
  doc::StereoLinked = true;
  // The loader keeps some room past the sample; the stream gets its own size back.
  const int64_t streamBefore = doc::SampleStream.size();
  cursorBefore = editor::ShownCursor;
  FailingWork failing;
  // The work store's reads fail, so the merge cannot finish.
  failing.failRead = 2;
  failThrough(failing);
  modalDialogs().answerOk("ConvertForm", {{"ComboBox1", "Merge Channels"}});
  dialogs().answer(platform::BoxButton::Ok);
  window->Convert1Click();
  finish();
  expectFailedCleanly(in);
  // The stereo sample comes back at 100000 bytes, with a byte rate of 44100 × 4 = 176400.
  EXPECT_EQ(doc::SampleSize, 100000);
  EXPECT_EQ(doc::SampleStream.size(), streamBefore);
  EXPECT_EQ(doc::SampleChannels, 2);
  EXPECT_EQ(doc::SampleByteRate, 176400u);
  EXPECT_TRUE(doc::StereoLinked);
  // The last two player calls reopen it in the stereo format.
  ASSERT_GE(playerLog->size(), 2u);
  EXPECT_EQ((*playerLog)[playerLog->size() - 2], "setFormat(44100,2)");
  EXPECT_EQ(playerLog->back(), "Open");
  EXPECT_FALSE(doc::AnalysisRunning);
  EXPECT_FALSE(doc::AnalysisPending);
}

// Mono to stereo copies each sample into both sides. Three frames of 4 bytes make 12 bytes, and
// the byte rate becomes 44100 × 4.
TEST_F(ProcessCommands, ConvertAppliesTheNewFormatOnTheMainThread) {
  openLoop({1, -2, 32767});
  modalDialogs().answerOk("ConvertForm");
  window->Convert1Click();
  finish();
  EXPECT_EQ(sampleNow(), (Samples{1, 1, -2, -2, 32767, 32767}));
  EXPECT_EQ(doc::SampleSize, 12);
  EXPECT_EQ(doc::SampleChannels, 2);
  EXPECT_EQ(doc::SampleByteRate, 176400u);
  EXPECT_TRUE(doc::StereoLinked);
  EXPECT_TRUE(enabledAsSet(window->action("LeftChannel")));
  EXPECT_EQ(doc::UndoState, editor::kUndoProcessed);
  EXPECT_EQ(title(), "loop.wav* - Brackenloop");
  const auto format = std::find(playerLog->begin(), playerLog->end(), "setFormat(44100,2)");
  ASSERT_NE(format, playerLog->end());
  // The player is opened again after the new format is set.
  EXPECT_NE(std::find(format, playerLog->end(), "Open"), playerLog->end());

  window.reset();
  testing_support::settleLoadAndAnalysis();
  openLoop({-1, -1, 32767, 32767, -32768, -32768, 3, 0, -3, 0, 1, 1}, 2);
  modalDialogs().answerOk("ConvertForm", {{"ComboBox1", "Merge Channels"}});
  window->Convert1Click();
  finish();
  EXPECT_EQ(sampleNow(), (Samples{0, 32766, -32768, 1, -1, 0}));
  EXPECT_EQ(doc::SampleChannels, 1);
  EXPECT_EQ(doc::SampleByteRate, 88200u);
  // Six merged mono samples of 2 bytes each end at 12 bytes.
  EXPECT_EQ(doc::RightLocator, 12);
  EXPECT_FALSE(enabledAsSet(window->action("LeftChannel")));
  EXPECT_FALSE(enabledAsSet(window->action("RightChannel")));
  EXPECT_NE(std::find(playerLog->begin(), playerLog->end(), "setFormat(44100,1)"), playerLog->end());
  // Undo brings the stereo sample and its format back.
  undo();
  EXPECT_EQ(doc::SampleChannels, 2);
  EXPECT_EQ(sampleNow(), (Samples{-1, -1, 32767, 32767, -32768, -32768, 3, 0, -3, 0, 1, 1}));
}

// The dialog is cancelled before any thread is made, so nothing is left to undo or run.
TEST_F(ProcessCommands, CancelChangesNothingButStoppedPlayback) {
  const Samples in = {5, 6, 7};
  openLoop(in);
  modalDialogs().answerCancel("NormForm");
  window->Normalise1Click();
  EXPECT_EQ(sampleNow(), in);
  EXPECT_FALSE(doc::Busy);
  EXPECT_EQ(doc::UndoState, 0);
  EXPECT_EQ(title(), "loop.wav - Brackenloop");
  EXPECT_TRUE(processing::ProcessingThread.get() == nullptr);
}

TEST_F(ProcessCommands, EditExternallyStartsTheEditorWithTheFileAsOneArgument) {
  // The file name holds quotes, a space and a semicolon. The editor must still receive it as one
  // argument.
  openLoop(Samples(100, 1), 1, "my \"loop\"; x.wav");
  QtShell shell;
  platform::installShell(&shell);

  editor::settings.EditorPath = "";
  dialogs().answer(platform::BoxButton::Ok);
  window->Editexternally1Click();
  ASSERT_EQ(dialogs().boxes().size(), 1u);
  EXPECT_EQ(dialogs().boxes()[0].request.text, "No program set - choose one in Preferences");
  EXPECT_EQ(dialogs().boxes()[0].request.icon, platform::BoxIcon::Error);

  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  const std::filesystem::path script = folder / "editor.sh";
  const std::filesystem::path out = folder / "args.txt";
  {
    std::ofstream s(script);
    // The script prints each argument on its own line into a .part file and then renames it. The
    // test, polling for the file, never reads it half written.
    s << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << out.string()
      << ".part'\nmv '" << out.string() << ".part' '" << out.string() << "'\n";
  }
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  editor::settings.EditorPath = script.string();
  dialogs().reset();
  playerLog->clear();
  window->Editexternally1Click();
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!std::filesystem::exists(out) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Exactly one line, the path itself: the name was neither split nor quoted.
  EXPECT_EQ(testing_support::wholeText(out), path + "\n");
  EXPECT_TRUE(dialogs().boxes().empty());
  EXPECT_EQ(playerCalls("Stop"), 0);

  // A program that does not exist gives the error box.
  editor::settings.EditorPath = (folder / "no-such-editor").string();
  dialogs().answer(platform::BoxButton::Ok);
  window->Editexternally1Click();
  ASSERT_EQ(dialogs().boxes().size(), 1u);
  EXPECT_EQ(dialogs().boxes()[0].request.text,
            "Error opening sample editor -\r\n\r\nCheck sample editor location is correct in "
            "options");
}

}  // namespace
