// The save commands through the main window: the names the dialog offers, the files
// written, the question after a failure, the empty-range refusal, and the save
// hand-shake the close and load questions wait on.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "analysis/Document.h"
#include "analysis/RecentFiles.h"
#include "analysis/Sensitivity.h"
#include "editor/EditState.h"
#include "editor/SaveWindowFixture.h"
#include "editor/Settings.h"
#include "editor/forms/WaveBox.h"
#include "export/KeymapSettings.h"
#include "export/SaveSettings.h"
#include "export/SegmentTables.h"
#include "export/forms/SaveDialogs.h"
#include "export/forms/Unit6.h"
#include "export/forms/savedform.h"
#include "support/AnsweringKeymap.h"
#include "support/EnvVar.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedSaveDialogs.h"

namespace fs = std::filesystem;
using platform::BoxButton;
using testing_support::dialogs;
using testing_support::saveDialogs;

namespace {

using editor_testing::Bytes;

const char kFileFailed[] =
    "Error saving file!\r\n\r\nA file of that name may be open in another program, or its "
    "read only file attribute set.\r\n\r\nSave under a different name?";
const char kFilesFailed[] =
    "Error saving files!\r\n\r\nFiles of may be open in another program, or their read only "
    "file attributes set.\r\n\r\nSave under a different name?";
// A failed save's box: its fixed text, then the system's reason on a line of its own.
std::string failedBecause(const char* text, const char* reason) {
  return std::string(text) + "\r\n\r\n" + reason;
}

using editor_testing::monoSource;
using editor_testing::readFile;
using editor_testing::tail;

class SaveCommands : public editor_testing::SaveWindowFixture {
 protected:
  saving::SaveDialogState& waveDialog() { return window->saveDialogs().SaveDialog; }
};

// ---- Save As ----

TEST_F(SaveCommands, SaveAsOffersTheFileNameWritesTheChosenFileAndMakesItTheDocument) {
  // The folder must exist before the save, since Save As only writes the file and does not create
  // folders.
  fs::create_directories(T / "out");
  loadMono(1000, (T / "loops" / "beat.wav").string());
  const fs::path chosen = T / "out" / "new.aif";
  // The list holds the filter indexes the responder switches to while the dialog is open, so
  // switching to 1 (AIFF) gives an .aif file; shown.nameBox records the name before and after each
  // switch.
  saveDialogs().answerPath(chosen.string(), {1});
  window->SaveAsitemClick();
  waitForSave();

  ASSERT_EQ(saveDialogs().shown().size(), 1u);
  const auto& shown = saveDialogs().shown()[0];
  EXPECT_EQ(shown.dialog, "SaveDialog");
  EXPECT_EQ(shown.hostCaption, "Save Waveform As");
  EXPECT_EQ(shown.filters,
            (std::vector<std::string>{"AIFF (Apple) (*.aif)", "Wave (Microsoft) (*.wav)"}));
  // The dialog opens on Wave (2), the filter it held before; the AIFF choice comes only from the
  // scripted switch.
  EXPECT_EQ(shown.filterIndex, 2);
  EXPECT_EQ(shown.nameBox, (std::vector<std::string>{"beat.wav", "beat.aif"}));

  // FORM, COMM (18 bytes) and SSND's two words ahead of 1000 bytes of audio.
  const Bytes file = readFile(chosen);
  // 54 header bytes (FORM 12, COMM 8 + 18, SSND 8 + 8) plus the 1000 audio bytes.
  ASSERT_EQ(file.size(), 1054u);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 4), (Bytes{'F', 'O', 'R', 'M'}));
  EXPECT_EQ(Bytes(file.begin() + 12, file.begin() + 16), (Bytes{'C', 'O', 'M', 'M'}));
  EXPECT_EQ(Bytes(file.begin() + 20, file.begin() + 22), (Bytes{0, 1}));           // channels
  // 1000 bytes of 16-bit mono make 500 sample frames, stored big-endian as 0x000001F4.
  EXPECT_EQ(Bytes(file.begin() + 22, file.begin() + 26), (Bytes{0, 0, 0x01, 0xF4}));  // 500
  EXPECT_EQ(Bytes(file.begin() + 28, file.begin() + 38),
            (Bytes{0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}));
  // AIFF stores samples big-endian, so the audio is compared with the source's bytes swapped.
  EXPECT_EQ(tail(file, 54), monoSource(0, 1000, true));

  EXPECT_EQ(doc::CurrentFile, chosen.string());
  EXPECT_EQ(title(), "new.aif - Brackenloop");
  EXPECT_EQ(analysis::recentFiles().at(0), chosen.string());
  // After the save, the dialog's name goes back to the wildcard, and its folder follows the chosen
  // file.
  EXPECT_EQ(waveDialog().FileName, "*.wav");
  EXPECT_EQ(waveDialog().initialDir(), (T / "out").string());
  EXPECT_EQ(window->StatusPanel(1)->text(), "16 Bit / 44100 hz mono");

  // A later Save writes the same file again, with no dialog.
  const uint8_t changed[2] = {0x34, 0x12};
  // Writes the little-endian sample 0x1234 at the start of the stream. The AIFF file must hold it
  // swapped, as 0x12 then 0x34, at byte 54.
  doc::SampleStream.writeAt(0, changed, 2);
  // Marks the document as changed, so Save has something to clear and the title check afterwards
  // means something.
  window->setWindowTitle("new.aif* - Brackenloop");
  window->SaveitemClick();
  waitForSave();
  // The count stays at 1, proving Save reused the stored file name and showed no dialog.
  EXPECT_EQ(saveDialogs().shown().size(), 1u);
  const Bytes again = readFile(chosen);
  ASSERT_EQ(again.size(), 1054u);
  EXPECT_EQ(again[54], 0x12);
  EXPECT_EQ(again[55], 0x34);
  EXPECT_EQ(title(), "new.aif - Brackenloop");
}

// What the name box reads when Save As shows it, then after a change to the other
// filter, through the scripted responder and through the real dialog.
TEST_F(SaveCommands, SaveAsOffersTheFilesOwnNameWhateverItsDots) {
  // One Save As per case, first through the scripted responder and then through the real form.
  // Both must offer the same name and the same switched name.
  struct Case {
    const char* current;
    int filterIndex;  // the filter chosen last: 1 AIFF, 2 Wave
    const char* offered;
    const char* otherFilter;
  };
  // Only the file name's last extension is replaced, for example "a.b.c" becomes "a.b.wav". A file
  // name with no extension gets the filter's one. A dot in a folder name is never taken for an
  // extension.
  const Case cases[] = {
      {"loops/beat.wav", 2, "beat.wav", "beat.aif"},
      {"loops/take.v2.wav", 2, "take.v2.wav", "take.v2.aif"},
      {"loops/take.v2.wav", 1, "take.v2.aif", "take.v2.wav"},
      {"x/a.b.c", 2, "a.b.wav", "a.b.aif"},
      {"x/take.final", 2, "take.wav", "take.aif"},
      {"my.loops/beat.wav", 2, "beat.wav", "beat.aif"},
      {"my.loops/beat", 2, "beat.wav", "beat.aif"},
      {"my.loops/take.final.aiff", 2, "take.final.wav", "take.final.aif"},
  };
  for (const char* folder : {"loops", "x", "my.loops"}) fs::create_directories(T / folder);
  // Points the dialog at a folder that exists, so where it opens doesn't depend on the open file.
  waveDialog().setInitialDir(T.string());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.current) + " under filter " + std::to_string(c.filterIndex));
    loadMono(100, (T / c.current).string());
    saveDialogs().reset();
    waveDialog().FilterIndex = c.filterIndex;
    // 3 - filterIndex swaps 1 and 2, so the responder always switches to the other filter before
    // it cancels.
    saveDialogs().answerCancel({3 - c.filterIndex});
    window->SaveAsitemClick();
    ASSERT_EQ(saveDialogs().shown().size(), 1u);
    EXPECT_EQ(saveDialogs().shown()[0].nameBox,
              (std::vector<std::string>{c.offered, c.otherFilter}));

    TSaveForm form;
    saving::installSaveDialogService(&form);
    // Set again because the scripted run above switched the filter, and the real dialog must start
    // where the scripted one did.
    waveDialog().FilterIndex = c.filterIndex;
    QString shown, afterChange;
    // The single shot runs once the dialog's own event loop is going. It reads the offered name,
    // moves the type combo one step to the other filter (Up from Wave, Down from AIFF), reads the
    // name again, and rejects the dialog.
    QTimer::singleShot(0, &form, [&] {
      shown = form.nameBox()->text();
      auto* types = form.embeddedDialog()->findChild<QComboBox*>("fileTypeCombo");
      QTest::keyClick(types, c.filterIndex == 2 ? Qt::Key_Up : Qt::Key_Down);
      afterChange = form.nameBox()->text();
      form.reject();
    });
    window->SaveAsitemClick();
    // Puts the scripted responder back, so later cases and tests don't reach the real form.
    saving::installSaveDialogService(&saveDialogs());
    EXPECT_EQ(shown.toStdString(), c.offered);
    EXPECT_EQ(afterChange.toStdString(), c.otherFilter);
  }
  // Every dialog was cancelled, so none of the loaded files' folders may have gained a file.
  for (const char* folder : {"loops", "x", "my.loops"}) EXPECT_TRUE(fs::is_empty(T / folder));
}

// The folder the dialog opens in: the stored one while it exists, else the open file's,
// else home; what is stored stays as it was.
TEST_F(SaveCommands, AMissingSaveFolderOpensInTheOpenFilesFolderElseHome) {
  fs::create_directories(T / "home");
  fs::create_directories(T / "kept");
  fs::create_directories(T / "loops");
  // Overrides HOME for this test only, so the last fallback lands in a folder the test made.
  const testing_support::EnvVar home("HOME", (T / "home").c_str());
  struct Case {
    std::string stored;
    std::string current;
    fs::path opens;
  };
  // Cases in order: a stored folder that exists wins. A missing, foreign-style or empty stored
  // folder falls back to the open file's folder. An untitled document, or a file whose own folder
  // is gone, falls back to home.
  const Case cases[] = {
      {(T / "kept").string(), (T / "loops" / "beat.wav").string(), T / "kept"},
      {(T / "gone").string(), (T / "loops" / "beat.wav").string(), T / "loops"},
      {"c:\\windows\\desktop", (T / "loops" / "beat.wav").string(), T / "loops"},
      {"", (T / "loops" / "beat.wav").string(), T / "loops"},
      {(T / "gone").string(), "Untitled", T / "home"},
      {(T / "gone").string(), (T / "gone" / "beat.wav").string(), T / "home"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored + " with " + c.current);
    loadMono(100, c.current);
    saveDialogs().reset();
    waveDialog().setInitialDir(c.stored);
    saveDialogs().answerCancel();
    window->SaveAsitemClick();
    ASSERT_EQ(saveDialogs().shown().size(), 1u);
    EXPECT_EQ(saveDialogs().shown()[0].folder, c.opens.string());
    // The fallback is used only for this showing and is never written back to the stored setting.
    EXPECT_EQ(editor::settings.SaveFolder, c.stored);
  }
}

// ---- Failed saves and the hand-shake ----

TEST_F(SaveCommands, AFailedSaveAsksOnceNoKeepsTheMarkYesOffersSaveAs) {
  fs::create_directories(T / "folder");
  for (const BoxButton answer : {BoxButton::No, BoxButton::Yes}) {
    SCOPED_TRACE(answer == BoxButton::No ? "No" : "Yes");
    dialogs().reset();
    saveDialogs().reset();
    // A directory given as the document's file makes the write fail with the system reason "Is a
    // directory".
    loadMono(1000, (T / "folder").string());
    dialogs().answer(answer);
    // Yes opens Save As, which is cancelled here so the run ends without writing anything.
    if (answer == BoxButton::Yes) saveDialogs().answerCancel();
    window->SaveitemClick();
    waitForSave();

    ASSERT_EQ(dialogs().boxes().size(), 1u);
    const platform::BoxRequest& asked = dialogs().boxes()[0].request;
    EXPECT_EQ(asked.text, failedBecause(kFileFailed, "Is a directory"));
    EXPECT_EQ(asked.icon, platform::BoxIcon::Error);
    EXPECT_EQ(asked.buttons, (std::vector<BoxButton>{BoxButton::Yes, BoxButton::No}));
    // The '*' stays, because nothing was saved.
    EXPECT_EQ(title(), "folder* - Brackenloop");
    // The failure flag is cleared once the question has been asked, so a later save doesn't see a
    // stale failure.
    EXPECT_FALSE(doc::WriteFailed);
    EXPECT_FALSE(doc::Busy);
    EXPECT_TRUE(fs::is_directory(T / "folder"));
    EXPECT_EQ(saveDialogs().shown().size(), answer == BoxButton::Yes ? 1u : 0u);
  }
}

// The file's folder went while the sample was open: Save says so and why.
TEST_F(SaveCommands, AFailedSaveGivesTheSystemsReasonOnALineOfItsOwn) {
  fs::create_directories(T / "gone");
  loadMono(1000, (T / "gone" / "loop.wav").string());
  // Removing the folder after loading makes the write fail with ENOENT.
  fs::remove_all(T / "gone");
  dialogs().answer(BoxButton::No);
  window->SaveitemClick();
  waitForSave();
  ASSERT_EQ(dialogs().boxes().size(), 1u);
  EXPECT_EQ(dialogs().boxes()[0].request.text,
            failedBecause(kFileFailed, "No such file or directory"));
  EXPECT_FALSE(fs::exists(T / "gone"));
}

// save takes a callback for the close and load questions to wait on. Each path (success, failure
// with No or Yes, untitled, cancelled, failing twice) must call it exactly once, with whether the
// document ended up saved.
TEST_F(SaveCommands, EveryWayThroughSaveReportsToTheHandShakeOnce) {
  fs::create_directories(T / "folder");
  struct Case {
    const char* name;
    const char* current;  // under T unless it is "Untitled"
    std::vector<BoxButton> boxes;
    // Last case: the Save As into the folder fails, Yes offers Save As again, that fails too, and
    // No ends with false.
    std::vector<std::string> saveAs;  // a path under T per Save As shown, "" is Cancel
    bool saved;
    const char* file;  // the document's file afterwards, under T
  };
  const Case cases[] = {
      {"saved", "a.wav", {}, {}, true, "a.wav"},
      {"failed, No", "folder", {BoxButton::No}, {}, false, "folder"},
      {"failed, Yes, saved as", "folder", {BoxButton::Yes}, {"b.wav"}, true, "b.wav"},
      {"failed, Yes, cancelled", "folder", {BoxButton::Yes}, {""}, false, "folder"},
      {"untitled, saved as", "Untitled", {}, {"c.wav"}, true, "c.wav"},
      {"untitled, cancelled", "Untitled", {}, {""}, false, "Untitled"},
      {"untitled, save as fails twice", "Untitled", {BoxButton::Yes, BoxButton::No},
       {"folder", "folder"}, false, "Untitled"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs().reset();
    saveDialogs().reset();
    const bool untitled = std::string(c.current) == "Untitled";
    loadMono(1000, untitled ? "Untitled" : (T / c.current).string());
    // Answers are queued in the order the boxes will appear.
    for (const BoxButton answer : c.boxes) dialogs().answer(answer);
    for (const std::string& path : c.saveAs) {
      if (path.empty())
        saveDialogs().answerCancel();
      else
        saveDialogs().answerPath((T / path).string());
    }
    std::vector<bool> reports;
    window->save([&reports](bool saved) { reports.push_back(saved); });
    waitForSave();
    EXPECT_EQ(reports, std::vector<bool>{c.saved});
    // No queued answer is left unused, so no box or dialog was skipped, and none was shown beyond
    // the script.
    EXPECT_EQ(dialogs().pendingAnswers(), 0u);
    EXPECT_EQ(saveDialogs().pendingAnswers(), 0u);
    const std::string file = std::string(c.file) == "Untitled" ? "Untitled" : (T / c.file).string();
    EXPECT_EQ(doc::CurrentFile, file);
    // The title loses its '*' exactly when the save succeeded.
    EXPECT_EQ(title().find('*') == std::string::npos, c.saved) << title();
    if (c.saved) {
      // A 44-byte WAV header plus the 1000 audio bytes.
      EXPECT_EQ(fs::file_size(file), 1044u);
    }
  }
}

TEST_F(SaveCommands, APastedDocumentIsSavedAsAndACancelledSaveAsKeepsTheWindow) {
  fs::create_directories(T / "work");
  const fs::path before = fs::current_path();
  // Runs in an empty folder, so a relative "Untitled" name written by mistake would show up in the
  // is_empty check.
  fs::current_path(T / "work");
  loadMono(1000, "Untitled");

  saveDialogs().answerCancel();
  window->SaveitemClick();
  ASSERT_EQ(saveDialogs().shown().size(), 1u);
  // An untitled document is offered its name with the Wave extension added.
  EXPECT_EQ(saveDialogs().shown()[0].nameBox.front(), "Untitled.wav");

  // The close question's Yes goes through the same Save.
  dialogs().answer(BoxButton::Yes);
  saveDialogs().answerCancel();
  // close() answers the close question with Yes, which runs Save. The Save As is then cancelled,
  // so the close is refused and the window stays open.
  EXPECT_FALSE(window->close());
  // Lets queued events run before the window's state is checked.
  QTest::qWait(0);
  fs::current_path(before);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(saveDialogs().shown().size(), 2u);
  EXPECT_TRUE(fs::is_empty(T / "work"));
  EXPECT_EQ(title(), "Untitled* - Brackenloop");
  EXPECT_TRUE(doc::FileLoaded);
  EXPECT_EQ(doc::SampleSize, 1000);
}

// ---- Parts of the sample ----

TEST_F(SaveCommands, ThePopupSaveAfterSmoothedSegmentsWritesTheSegmentUnsmoothed) {
  fs::create_directories(T / "seg");
  loadMono(40000, (T / "loop.wav").string());
  // Three points in 40000 bytes give four segments of 10000 bytes each.
  setPoints({10000, 20000, 30000});
  // Fixes the width so that MouseX maps to a known sample position further down.
  window->waveBox()->setFixedWidth(800);
  QCoreApplication::processEvents();
  ASSERT_EQ(window->waveBox()->width(), 800);

  // The stand-in's start values: smoothing ticked at 30.
  saveDialogs().answerPath((T / "seg" / "loop.wav").string());
  window->SplitMenuItemClick();
  waitForSave();
  ASSERT_EQ(saveDialogs().shown().size(), 1u);
  // The chosen name is used as the stem, and each segment file gets a number appended, from 1 to
  // 4.
  EXPECT_EQ(saveDialogs().shown()[0].nameBox.front(), "loop.wav");
  // 10000 - 4 * (2300 div 4) + 4 * (5300 div 4) bytes of audio in each.
  for (const char* name : {"loop1.wav", "loop2.wav", "loop3.wav", "loop4.wav"})
    EXPECT_EQ(fs::file_size(T / "seg" / name), 13044u) << name;
  // The formula in the comment below comes to 10000 - 2300 + 5300 = 13000 bytes, and
  // SegmentFileLengths must agree.
  EXPECT_EQ(exporting::SegmentFileCounts, (std::array<int32_t, 2>{4, 0}));
  for (int k = 0; k < 4; ++k) EXPECT_EQ(exporting::SegmentFileLengths[0][size_t(k)], 13000);
  EXPECT_EQ(waveDialog().initialDir(), (T / "seg").string());
  EXPECT_EQ(waveDialog().FileName, "*.wav");

  // x = 500 / 800 * 40000 = 25000: the segment 20000 .. 30000.
  editor::MouseX = 500;
  saveDialogs().answerPath((T / "pop.wav").string());
  window->PopUpSaveClick();
  waitForSave();
  ASSERT_EQ(saveDialogs().shown().size(), 2u);
  // The popup save offers no name and opens in the folder the segments were last saved to.
  EXPECT_EQ(saveDialogs().shown()[1].nameBox.front(), "");
  EXPECT_EQ(saveDialogs().shown()[1].folder, (T / "seg").string());
  EXPECT_EQ(window->SaveClickX, 500);
  const Bytes file = readFile(T / "pop.wav");
  ASSERT_EQ(file.size(), 10044u);
  // Unsmoothed, the file holds exactly source bytes 20000 to 30000 in WAV's little-endian order,
  // after the 44-byte header.
  EXPECT_EQ(tail(file, 44), monoSource(20000, 30000, false));
}

TEST_F(SaveCommands, AnEmptyRangeIsRefusedBeforeAnyDialog) {
  // The keymap answer is installed only so that a wrongly reached keymap step would be counted;
  // shown() must stay 0.
  testing_support::AnsweringKeymap keymap(exporting::KeymapAnswer{true, false, 0, {}});
  exporting::installKeymapSettings(&keymap);
  struct Case {
    const char* name;
    void (TMainForm::*command)();
  };
  const Case cases[] = {
      {"Save Region Defined In Loop", &TMainForm::SaveRegionItemClick},
      {"Save Segments In Loop", &TMainForm::SplitMenuItemClick},
      {"Save Selected Segment", &TMainForm::SaveSelectItemClick},
      // A template of an empty region would have tempo 0.
      {"Save Midi Timing Template", &TMainForm::SaveMidMenuItemClick},
      {"Save Midi Template And Sound Bank", &TMainForm::SaveSFMClick},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs().reset();
    loadMono(40000, (T / "loop.wav").string());
    // Both the locators and the selection collapse to 20000, so every command below sees an empty
    // range.
    doc::LeftLocator = doc::RightLocator = 20000;
    doc::SelectedStart = doc::SelectedEnd = 20000;
    // The single OK answers the warning. Any further box would leave the count above 1.
    dialogs().answer(BoxButton::Ok);
    (window.get()->*c.command)();
    EXPECT_FALSE(doc::Busy);
    // The refusal comes before a worker thread is started, so there is nothing to wait for.
    EXPECT_FALSE(doc::WorkerThread);
    ASSERT_EQ(dialogs().boxes().size(), 1u);
    EXPECT_EQ(dialogs().boxes()[0].request.text, "Nothing to save: the range is empty.");
    EXPECT_EQ(dialogs().boxes()[0].request.icon, platform::BoxIcon::Warning);
    EXPECT_EQ(dialogs().boxes()[0].request.buttons, std::vector<BoxButton>{BoxButton::Ok});
    // The sound bank chain must not be started by a refused command.
    EXPECT_EQ(exporting::ChainSoundBank, 0);
  }
  EXPECT_EQ(keymap.shown(), 0);
  EXPECT_TRUE(saveDialogs().shown().empty());
  // No command wrote anything, not even a partial file.
  EXPECT_TRUE(fs::is_empty(T));
}

TEST_F(SaveCommands, AFailedPartSaveAsksAndYesRunsItsCommandAgain) {
  fs::create_directories(T / "in the way");
  // A directory named like the second segment's file makes only that one segment fail.
  fs::create_directories(T / "seg" / "loop2.wav");
  struct Case {
    const char* name;
    void (TMainForm::*command)();
    const char* chosen;
    const char* question;
  };
  const Case cases[] = {
      {"Save Region Defined In Loop", &TMainForm::SaveRegionItemClick, "in the way",
       kFileFailed},
      {"Save Selected Segment", &TMainForm::SaveSelectItemClick, "in the way", kFileFailed},
      {"Save Segment", &TMainForm::PopUpSaveClick, "in the way", kFileFailed},
      {"Save Segments In Loop", &TMainForm::SplitMenuItemClick, "seg/loop.wav", kFilesFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs().reset();
    saveDialogs().reset();
    loadMono(40000, (T / "loop.wav").string());
    setPoints({10000, 20000, 30000});
    // The selection covers the second segment, for Save Selected Segment.
    doc::SelectedStart = 10000;
    doc::SelectedEnd = 20000;
    // Sets a mouse position for the popup Save Segment command, which saves the segment under the
    // cursor.
    editor::MouseX = 1;
    saveDialogs().answerPath((T / c.chosen).string());
    // The path serves the first run. Yes to the failure question reruns the command, whose dialog
    // takes this Cancel, which is why two dialogs are shown.
    saveDialogs().answerCancel();
    dialogs().answer(BoxButton::Yes);
    (window.get()->*c.command)();
    waitForSave();

    ASSERT_EQ(dialogs().boxes().size(), 1u);
    // The segments command fails on one of several files, so it asks the plural question; the
    // other commands ask the single-file one.
    EXPECT_EQ(dialogs().boxes()[0].request.text, failedBecause(c.question, "Is a directory"));
    EXPECT_EQ(saveDialogs().shown().size(), 2u);
    EXPECT_FALSE(doc::WriteFailed);
    EXPECT_FALSE(doc::Busy);
    // Saving a part of the sample never clears the document's unsaved mark.
    EXPECT_EQ(title(), "loop.wav* - Brackenloop");
  }
  // The segments around the one in the way were written all the same.
  for (const char* name : {"loop1.wav", "loop3.wav", "loop4.wav"})
    EXPECT_EQ(fs::file_size(T / "seg" / name), 13044u) << name;
}

// Numbered WAV files need no keys: with 80 segments, past the top key, the keymap
// window warns but lets Save Segments In Loop go on, and all 80 files are written. The
// sound bank command, with the same window and segments, keeps OK disabled.
TEST_F(SaveCommands, SegmentsPastTheTopKeyAreStillSavedAsNumberedFiles) {
  fs::create_directories(T / "seg");
  loadMono(8000, (T / "loop.wav").string());
  std::vector<uint32_t> points;
  // Points at 100, 200 … 7900 split the 8000 bytes into 80 segments of 100 bytes each.
  for (uint32_t i = 1; i < 80; ++i) points.push_back(100 * i);
  setPoints(points);
  TForm6 keymap;
  keymap.EditorSmooth = 0;  // the files keep their segments' lengths
  exporting::installKeymapSettings(&keymap);
  struct Seen {
    bool warning;
    bool ok;
  };
  std::vector<Seen> seen;
  // Queues a single shot to answer the keymap window once it is up. It records whether the warning
  // label shows and whether OK (Button1) is enabled, then clicks OK if it can, else Button3.
  const auto answerTheWindow = [&] {
    QTimer::singleShot(0, [&] {
      seen.push_back({keymap.Label4->isVisible(), keymap.Button1->isEnabled()});
      (keymap.Button1->isEnabled() ? keymap.Button1 : keymap.Button3)->click();
    });
  };

  answerTheWindow();
  saveDialogs().answerPath((T / "seg" / "loop.wav").string());
  window->SplitMenuItemClick();
  waitForSave();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0].warning);
  EXPECT_TRUE(seen[0].ok);
  EXPECT_EQ(std::distance(fs::directory_iterator(T / "seg"), {}), 80);
  for (int k = 1; k <= 80; ++k) {
    // Numbers are padded to two digits, from loop01 to loop80.
    const std::string name = std::string("loop") + (k < 10 ? "0" : "") + std::to_string(k) + ".wav";
    const Bytes file = readFile(T / "seg" / name);
    // 100 audio bytes plus the 44-byte WAV header.
    ASSERT_EQ(file.size(), 144u) << name;
    // Segment k covers source bytes 100 × (k - 1) to 100 × k.
    EXPECT_EQ(tail(file, 44), monoSource(100 * (k - 1), 100 * k, false)) << name;
  }

  answerTheWindow();
  window->SaveSFItemClick();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[1].warning);
  EXPECT_FALSE(seen[1].ok);
  // With OK disabled the window is left by Button3, so no save dialog follows and the count stays
  // at 1.
  EXPECT_EQ(saveDialogs().shown().size(), 1u);
  EXPECT_FALSE(doc::Busy);
}

}  // namespace
