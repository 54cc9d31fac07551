// The MIDI template commands through the main window: the tempo question, the keymap
// settings with the MIDI save's help context, the MIDI dialog, the file written, the
// chained bank half and the boxes of the thread.

#include <gtest/gtest.h>

#include <QLabel>

#include <filesystem>
#include <string>
#include <vector>

#include "analysis/Document.h"
#include "editor/SaveWindowFixture.h"
#include "editor/Settings.h"
#include "export/SaveSettings.h"
#include "export/forms/SaveDialogs.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedSaveDialogs.h"

namespace fs = std::filesystem;
using editor_testing::Bytes;
using editor_testing::readFile;
using platform::BoxButton;
using testing_support::dialogs;
using testing_support::saveDialogs;

namespace {

// The fixture's file (one bar of 2 s, points at 0.5, 1 and 1.5 s) in format 1.
const Bytes kScenario1Format1 = {
    0x4D, 0x54, 0x68, 0x64, 0x00, 0x00, 0x00, 0x06, 0x00, 0x01, 0x00, 0x01, 0x01, 0xE0,
    0x4D, 0x54, 0x72, 0x6B, 0x00, 0x00, 0x00, 0x46, 0x00, 0xFF, 0x03, 0x0B, 'B',  'r',
    'a',  'c',  'k',  'e',  'n',  'l',  'o',  'o',  'p',  0x00, 0xFF, 0x58, 0x04, 0x04,
    0x02, 0x18, 0x08, 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0x90, 0x30, 0x60,
    0x83, 0x60, 0x80, 0x30, 0x60, 0x00, 0x90, 0x31, 0x60, 0x83, 0x60, 0x80, 0x31, 0x60,
    0x00, 0x90, 0x32, 0x60, 0x83, 0x60, 0x80, 0x32, 0x60, 0x00, 0x90, 0x33, 0x60, 0x83,
    0x60, 0x80, 0x33, 0x60, 0x00, 0xFF, 0x2F, 0x00};

// The keymap warning's text, checked by both the bank test and the top-key test.
constexpr const char* kKeysExceeded = "WARNING! -  Samples exceed available notes";

// Counts every start index where run matches, overlapping ones included. An empty run matches at
// every index, giving file.size() + 1.
size_t count(const Bytes& file, const Bytes& run) {
  size_t n = 0;
  for (size_t i = 0; i + run.size() <= file.size(); ++i)
    n += std::equal(run.begin(), run.end(), file.begin() + long(i));
  return n;
}

// Each test starts with a 2 s mono loop, three points, one bar set and default keymap settings.
// Filtered saves are turned off.
class MidiCommands : public editor_testing::SaveWindowFixture {
 protected:
  void SetUp() override {
    SaveWindowFixture::SetUp();
    editor::settings.SaveFilterEnable = false;
    loadMono(176400, (T / "loop.wav").string());
    setPoints({44100, 88200, 132300});
    // Setting the captions alone does not change the tempo; UpdateTempo recomputes it from them.
    setBarsAndBeats("1", "0");
    installKeymap(exporting::KeymapSnapshot{});
  }
  void TearDown() override {
    // Both flags are globals, so they are cleared here to keep a failing test from carrying them
    // into the next one.
    exporting::ChainSoundBank = 0;
    exporting::SkipKeymapDialog = 0;
    SaveWindowFixture::TearDown();
  }
  void setBarsAndBeats(const char* bars, const char* beats) {
    window->setBarsCaption(bars);
    window->setBeatsCaption(beats);
    window->UpdateTempo();
  }
  saving::SaveDialogState& midiDialog() { return window->saveDialogs().SaveMidDialog; }
};

TEST_F(MidiCommands, SaveMidiTimingTemplateWritesTheFileOfTheRegion) {
  // The filter index is 1-based, so 2 picks "Midi Format 1", which is why MidiFormat is 1 and the
  // file is compared with the format 1 bytes.
  saveDialogs().answerPath((T / "t.mid").string(), {2});
  window->SaveMidMenuItemClick();
  // Busy and the saving text hold while the worker thread runs; waitForSave blocks until it has
  // finished.
  EXPECT_TRUE(doc::Busy);
  EXPECT_EQ(window->StatusPanel(1)->text(), "Saving template...");
  waitForSave();

  // The keymap dialog comes first, once, with help context 13 and its MIDI-save flag set.
  ASSERT_EQ(keymap->shown(), 1);
  EXPECT_EQ(keymap->shows[0].helpContext, 13);
  EXPECT_TRUE(keymap->shows[0].forMidiSave);
  ASSERT_EQ(saveDialogs().shown().size(), 1u);
  const auto& shown = saveDialogs().shown()[0];
  EXPECT_EQ(shown.dialog, "SaveMidDialog");
  EXPECT_EQ(shown.title, "Save Template File");
  EXPECT_EQ(shown.hostCaption, "Save Midi File As");
  EXPECT_EQ(shown.filters, (std::vector<std::string>{"Midi Format 0 Files (*.mid)",
                                                     "Midi Format 1 Files (*.mid)"}));
  EXPECT_EQ(shown.filterIndex, 1);
  // The proposed name is the loaded file's name with .mid.
  EXPECT_EQ(shown.nameBox.front(), "loop.mid");

  EXPECT_EQ(readFile(T / "t.mid"), kScenario1Format1);
  EXPECT_EQ(exporting::MidiFormat, 1);
  EXPECT_FALSE(doc::Busy);
  EXPECT_EQ(window->StatusPanel(1)->text(), "16 Bit / 44100 hz mono");
  // After the save, the dialog starts in the directory the file went to.
  EXPECT_EQ(midiDialog().initialDir(), T.string());
  EXPECT_TRUE(dialogs().boxes().empty());
}

// Every way the command ends before its thread: the bank chain and the skip end too.
TEST_F(MidiCommands, EndsWithoutAThreadLeaveNoChainAndNoSkip) {
  // Each case picks a command, whether the keymap is skipped, whether a tempo is set, the keymap's
  // answer, and the boxes and dialog counts expected before the command ends.
  struct Case {
    const char* what;
    void (TMainForm::*command)();
    bool skip;
    bool tempoSet;
    bool keymapOk;
    std::vector<std::string> boxes;
    int keymapShows;
    size_t saveDialogShows;
  };
  const char* tempoQuestion = "No tempo information has been set!\r\nSet to one bar?";
  const Case cases[] = {
      {"tempo question cancelled", &TMainForm::SaveMidMenuItemClick, false, false, true,
       {tempoQuestion}, 0, 0},
      {"tempo question cancelled, chained", &TMainForm::SaveSFMClick, false, false, true,
       {tempoQuestion}, 0, 0},
      {"tempo question cancelled, keymap skipped", &TMainForm::SaveMidMenuItemClick, true,
       false, true, {tempoQuestion}, 0, 0},
      {"keymap cancelled, chained", &TMainForm::SaveSFMClick, false, true, false, {}, 1, 0},
      {"MIDI dialog cancelled, chained", &TMainForm::SaveSFMClick, false, true, true, {}, 1, 1},
      {"MIDI dialog cancelled, keymap skipped", &TMainForm::SaveMidMenuItemClick, true, true,
       true, {}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs().reset();
    saveDialogs().reset();
    installKeymap(exporting::KeymapAnswer{c.keymapOk, true, 30, {}});
    setBarsAndBeats(c.tempoSet ? "1" : "0", "0");
    // A Cancel is queued only when the tempo question is expected, and a dialog cancel only when
    // the save dialog should open.
    if (!c.tempoSet) dialogs().answer(BoxButton::Cancel);
    if (c.saveDialogShows) saveDialogs().answerCancel();
    exporting::SkipKeymapDialog = c.skip;
    (window.get()->*c.command)();
    EXPECT_EQ(boxTexts(), c.boxes);
    EXPECT_EQ(keymap->shown(), c.keymapShows);
    EXPECT_EQ(saveDialogs().shown().size(), c.saveDialogShows);
    // However the command ends, it must leave no chain flag, no skip flag, no Busy and no worker
    // thread.
    EXPECT_EQ(exporting::ChainSoundBank, 0);
    EXPECT_EQ(exporting::SkipKeymapDialog, 0);
    EXPECT_FALSE(doc::Busy);
    EXPECT_FALSE(doc::WorkerThread);
  }
  // No case may write anything into T.
  EXPECT_EQ(std::distance(fs::directory_iterator(T), fs::directory_iterator()), 0);
}

TEST_F(MidiCommands, SkippedKeymapTakesTheSettingsAsTheyStand) {
  exporting::KeymapSnapshot keys;
  keys.octave = 5;  // base 60
  installKeymap(keys);
  exporting::SkipKeymapDialog = 1;
  saveDialogs().answerPath((T / "s.mid").string());
  window->SaveMidMenuItemClick();
  waitForSave();
  // With the skip set, the keymap dialog is not shown, and the flag is cleared once the save has
  // used it.
  EXPECT_EQ(keymap->shown(), 0);
  EXPECT_EQ(exporting::SkipKeymapDialog, 0);
  const Bytes file = readFile(T / "s.mid");
  // Each of the two three-byte runs appears exactly once.
  EXPECT_EQ(count(file, {0x90, 0x3C, 0x60}), 1u);
  EXPECT_EQ(count(file, {0x90, 0x3F, 0x60}), 1u);
  EXPECT_EQ(file[9], 0);  // format 0
}

// Base note only lets the MIDI save pass any count, but the bank maps each sample
// to its own key: the bank half runs only when its own check passes.
TEST_F(MidiCommands, TheBankHalfFollowsOnlyWhenItsKeysFit) {
  // 80 and 78 points split the loop into 81 and 79 segments.
  for (const int points : {80, 78}) {
    SCOPED_TRACE(std::to_string(points) + " points");
    dialogs().reset();
    saveDialogs().reset();
    std::vector<uint32_t> positions;
    // Points go 2000 bytes apart, all inside the 176400-byte loop.
    for (int i = 1; i <= points; ++i) positions.push_back(uint32_t(2000 * i));
    setPoints(positions);
    exporting::KeymapSnapshot keys;
    keys.baseNoteOnly = true;
    installKeymap(keys);
    saveDialogs().answerPath((T / "t.mid").string());
    // Only the 80-point run brings the keys-exceeded warning, which is answered Ok. The 78-point
    // run reaches the bank half's dialog, which is cancelled.
    if (points == 80) dialogs().answer(BoxButton::Ok);
    if (points == 78) saveDialogs().answerCancel();  // the bank half's dialog
    window->SaveSFMClick();
    waitForSave();
    const Bytes file = readFile(T / "t.mid");
    // The run appears once per segment, and its first byte appears nowhere else in the file.
    EXPECT_EQ(count(file, {0x90, 0x30, 0x60}), size_t(points + 1));
    EXPECT_EQ(count(file, {0x90}), size_t(points + 1));
    // After the warning the bank dialog never opens, so only the MIDI dialog was shown.
    EXPECT_EQ(saveDialogs().shown().size(), points == 80 ? 1u : 2u);
    // The warning ends the chain before the bank half; a cancelled bank dialog after it.
    EXPECT_EQ(exporting::ChainSoundBank, 0);
    EXPECT_EQ(boxTexts(), points == 80 ? std::vector<std::string>{kKeysExceeded}
                                       : std::vector<std::string>{});
    if (points == 80) {
      ASSERT_EQ(dialogs().boxes().size(), 1u);
      EXPECT_EQ(dialogs().boxes()[0].request.icon, platform::BoxIcon::Warning);
    }
  }
}

TEST_F(MidiCommands, AFailedWriteShowsItsBoxOnceAndTheChainGoesOn) {
  // A directory at the target path makes the write fail; the box text ends with the system's
  // reason.
  fs::create_directories(T / "t.mid");
  saveDialogs().answerPath((T / "t.mid").string());
  // Answers are used in order: the MIDI path first, then the cancel for the bank half's dialog.
  saveDialogs().answerCancel();  // the bank half's dialog
  dialogs().answer(BoxButton::Ok);
  window->SaveSFMClick();
  waitForSave();
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"Error saving midi file;\r\nMay be insufficent "
                                                 "disk space\r\nor file of same name may be open"
                                                 "\r\n\r\nIs a directory"});
  ASSERT_EQ(dialogs().boxes().size(), 1u);
  EXPECT_EQ(dialogs().boxes()[0].request.icon, platform::BoxIcon::Error);
  EXPECT_EQ(dialogs().boxes()[0].request.buttons, std::vector<BoxButton>{BoxButton::Ok});
  // The bank half's dialog still opens after the failed write.
  EXPECT_EQ(saveDialogs().shown().size(), 2u);
  EXPECT_FALSE(doc::Busy);
  EXPECT_TRUE(fs::is_directory(T / "t.mid"));
  EXPECT_EQ(exporting::ChainSoundBank, 0);  // the bank half ran and ended the chain
}

// Base note only at B with octave arrow 10 would put key 131 into the file.
TEST_F(MidiCommands, AKeyAboveTheTopWritesNoFile) {
  exporting::KeymapSnapshot keys;
  keys.baseNoteOnly = true;
  keys.note = 12;
  keys.octave = 10;
  // These settings go past the top key, so the save stops with the warning box instead of writing.
  installKeymap(keys);
  saveDialogs().answerPath((T / "b.mid").string());
  dialogs().answer(BoxButton::Ok);
  window->SaveMidMenuItemClick();
  waitForSave();
  EXPECT_EQ(boxTexts(), std::vector<std::string>{kKeysExceeded});
  // No file is left at the chosen path.
  EXPECT_FALSE(fs::exists(T / "b.mid"));
  EXPECT_FALSE(doc::Busy);
}

}  // namespace
