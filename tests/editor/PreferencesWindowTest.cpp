// The Preferences window over the real loop player on the virtual device: OK applies,
// Cancel leaves everything, the device list is stepped through the player's names, and
// unticking undo leaves nothing to undo.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "analysis/Document.h"
#include "editor/Settings.h"
#include "editor/forms/Preferences.h"
#include "platform/FileStream.h"
#include "platform/WaveOutVirtual.h"
#include "playback/LoopPlayer.h"
#include "playback/WaveAudiotest.h"
#include "support/MainFormFixture.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedModalDialogs.h"

namespace {

using Virtual = platform::waveout::VirtualAudio;
using testing_support::modalDialogs;

// The combo box's texts in order, for comparing the device list whole.
std::vector<std::string> items(const QComboBox* box) {
  std::vector<std::string> texts;
  for (int i = 0; i < box->count(); ++i) texts.push_back(box->itemText(i).toStdString());
  return texts;
}

class PreferencesWindow : public editor_testing::MainFormFixture {
 protected:
  void SetUp() override {
    MainFormFixture::SetUp();
    audio.clear();
  }
  // The window is dropped before the open document and the device's record are cleared.
  void TearDown() override {
    window.reset();
    clearOpenDocument();
    audio.clear();
    MainFormFixture::TearDown();
  }

  // A mono 44.1 kHz sample loaded and the device open on it, as a load leaves them.
  void startLoaded() {
    window = startWindowWithLoopPlayer(player);
    doc::SampleStream.clear();
    // 8820 bytes is 0.1 s of 16-bit mono at 44.1 kHz (44100 × 2 = 88200 bytes a second).
    const std::vector<uint8_t> audioBytes(8820, 0);
    doc::SampleStream.writeAt(0, audioBytes.data(), int64_t(audioBytes.size()));
    doc::SampleSize = 8820;
    doc::SampleRate = 44100;
    doc::SampleBits = 16;
    doc::SampleChannels = 1;
    doc::FileLoaded = true;
    doc::CurrentFile = (tempFolder / "loop.wav").string();
    player->setStream(&doc::SampleStream);
    player->setFormat(44100, 1);
    player->Open();
    ASSERT_TRUE(player->isOpen());
  }

  Virtual& audio = Virtual::manual();
  playback::LoopPlayer* player = nullptr;
  std::unique_ptr<TMainForm> window;
};

TEST_F(PreferencesWindow, AColourAloneReachesTheDisplayWithoutTouchingTheDevice) {
  startLoaded();
  // The count of device opens so far, so the test can show OK opens no new one.
  const size_t opens = audio.opens().size();
  TForm4 form(*window);
  form.show();
  EXPECT_EQ(form.parentWidget(), nullptr);
  // The form opens at 465 × 277 unless its size hint needs more, and cannot be resized.
  EXPECT_EQ(form.size(), QSize(465, 277).expandedTo(form.sizeHint()));
  EXPECT_EQ(form.minimumSize(), form.maximumSize());
  EXPECT_EQ(form.ComboBox1->currentText(), "Background");
  modalDialogs().answerOk("ColorDialog1", {{"colour", "#ffffff"}});
  form.Button3Click();
  ASSERT_EQ(modalDialogs().shown().size(), 1u);
  EXPECT_EQ(modalDialogs().shown()[0].controls.at("colour"), "#004080");  // 0x804000 is 0x00BBGGRR
  EXPECT_EQ(form.PreviewColours[editor::BackgroundColour], 0xFFFFFFu);
  EXPECT_EQ(editor::settings.WaveColours[editor::BackgroundColour], 0x804000u);  // not before OK
  doc::WaveDirty = false;
  // OK applies the previewed colour, marks the wave for redrawing, and leaves the device as it
  // was.
  form.Button1Click();
  EXPECT_EQ(editor::settings.WaveColours[editor::BackgroundColour], 0xFFFFFFu);
  EXPECT_TRUE(doc::WaveDirty);
  EXPECT_TRUE(player->isOpen());
  EXPECT_EQ(audio.opens().size(), opens);
  window->close();
  // The setting is stored when the window closes, under a colour name rather than a number.
  EXPECT_EQ(storedValue("BGColour"), "clWhite");
}

TEST_F(PreferencesWindow, TheDeviceListStepsThroughThePlayersNames) {
  audio.setDevices({"Card A", "Card B"});
  startLoaded();
  player->Close();
  player->DeviceID = 1;
  player->Open();
  const size_t opens = audio.opens().size();
  TForm4 form(*window);
  form.show();
  EXPECT_EQ(items(form.ComboWave),
            (std::vector<std::string>{playback::twabeAudio::deviceName(-1), "Card A", "Card B"}));
  EXPECT_FALSE(items(form.ComboWave)[0].empty());
  // Entry 0 stands for device -1, so a device's entry is its id plus one: id 1 shows at index 2.
  EXPECT_EQ(form.ComboWave->currentIndex(), 2);
  EXPECT_EQ(player->DeviceID, 1);

  form.ComboWave->setCurrentIndex(0);
  form.Button1Click();
  EXPECT_EQ(player->DeviceID, -1);
  // Choosing another device closes and reopens the player once, on the chosen id.
  ASSERT_EQ(audio.opens().size(), opens + 1);
  EXPECT_EQ(audio.opens().back().id, -1);
  EXPECT_TRUE(player->isOpen());
  window->close();
  EXPECT_EQ(storedValue("WaveID"), "-1");
}

// The default device is the first entry under a name of its own, not a second copy of
// the device it stands for.
TEST_F(PreferencesWindow, TheFirstEntryIsTheDefaultOutputAndNoNameRepeats) {
  audio.setDevices({"Null Output"});
  startLoaded();
  TForm4 form(*window);
  form.show();
  EXPECT_EQ(items(form.ComboWave), (std::vector<std::string>{"Default output", "Null Output"}));
  // The entry shown is the player's current device, at its id plus one.
  EXPECT_EQ(form.ComboWave->currentIndex(), player->DeviceID + 1);
}

TEST_F(PreferencesWindow, WithNoDeviceTheOnlyEntryIsTheWaveMapper) {
  audio.setDevices({});
  testing_support::dialogs().answer(platform::BoxButton::Ok);  // no sound card
  window = startWindowWithLoopPlayer(player);
  player->DeviceID = 0;
  TForm4 form(*window);
  form.show();
  EXPECT_EQ(items(form.ComboWave), std::vector<std::string>{"No devices found"});
  // With the single "No devices found" entry, OK sets the device to -1 even though it was 0.
  form.Button1Click();
  EXPECT_EQ(player->DeviceID, -1);
}

TEST_F(PreferencesWindow, BuffersChangeCloseStopAndReopenTheDevice) {
  startLoaded();
  const size_t opens = audio.opens().size();
  TForm4 form(*window);
  form.show();
  // TrackBar951 holds the buffer seconds and TrackBar952 the buffer count, each read from the
  // player when the form opens.
  EXPECT_EQ(form.TrackBar951->value(), player->BufferSeconds);
  EXPECT_EQ(form.TrackBar952->value(), player->BufferCount);
  EXPECT_EQ(form.TrackBar952->maximum(), 8);
  EXPECT_EQ(form.TrackBar951->pageStep(), 2);
  form.TrackBar951->setValue(2);
  form.TrackBar952->setValue(8);
  form.Button1Click();
  EXPECT_EQ(player->BufferSeconds, 2);
  EXPECT_EQ(player->BufferCount, 8);
  // A buffer change reopens the device once and leaves it open.
  EXPECT_EQ(audio.opens().size(), opens + 1);
  EXPECT_TRUE(player->isOpen());
}

TEST_F(PreferencesWindow, UntickingUndoLeavesNothingToUndo) {
  startLoaded();
  ASSERT_TRUE(doc::UndoStream);
  ASSERT_TRUE(doc::UndoEnabled);
  // What an undoable reverse leaves: its copy in the undo file, Undo offered.
  const std::vector<uint8_t> copy(400, 7);
  ASSERT_TRUE(platform::FileStream(*doc::UndoStream).writeAt(0, copy.data(), 400));
  // The undo state is set by hand as an edit would leave it, so the test does not rest on any edit
  // command.
  doc::UndoState = 9;
  doc::UndoStart = 100;
  doc::UndoSize = 400;
  window->setCommandEnabled("mnuUndo", true);
  window->setCommandEnabled("SpeedButton12", true);

  TForm4 form(*window);
  form.show();
  EXPECT_TRUE(form.CheckBox2->isChecked());
  form.CheckBox2->setChecked(false);
  form.Button1Click();
  EXPECT_FALSE(doc::UndoEnabled);
  EXPECT_EQ(doc::UndoState, 0);
  EXPECT_EQ(doc::UndoStart, 0);
  EXPECT_EQ(doc::UndoSize, 0);
  // Unticking empties the undo file as well as clearing the undo state.
  EXPECT_EQ(platform::FileStream(*doc::UndoStream).size(), 0);
  EXPECT_FALSE(window->commandEnabled("mnuUndo"));
  EXPECT_FALSE(window->commandEnabled("SpeedButton12"));
  window->close();
  // The undo setting is stored as text on close.
  EXPECT_EQ(storedValue("EnableUndo"), "false");
}

TEST_F(PreferencesWindow, BoxesAndProgramsApplyOnOkOnly) {
  window = startWindowWithLoopPlayer(player);
  const std::string program = (tempFolder / "mixer").string();
  { std::ofstream(program) << "#!/bin/sh\n"; }
  TForm4 form(*window);
  form.show();
  modalDialogs().answerOk("OpenDialog1", {{"fileNameEdit", program}});
  // Button5 fills Edit2 from the open dialog at once; the settings below still hold the old values
  // until OK.
  form.Button5Click();
  EXPECT_EQ(form.Edit2->text().toStdString(), program);
  form.CheckBox3->setChecked(true);
  form.CheckBox5->setChecked(!editor::settings.ShowLegends);
  const bool legends = form.CheckBox5->isChecked();
  form.Button1Click();
  EXPECT_EQ(editor::settings.EditorPath, program);
  EXPECT_TRUE(editor::settings.OldRightMouse);
  // Ticking CheckBox3 turns on OldRightMouse, which hides the "breverse" action.
  EXPECT_FALSE(window->action("breverse")->isVisible());
  EXPECT_EQ(editor::settings.ShowLegends, legends);
}

TEST_F(PreferencesWindow, OptionsShowsItModallyAndCancelChangesNothing) {
  window = startWindowWithLoopPlayer(player);
  const editor::WaveColourTable colours = editor::settings.WaveColours;
  const int32_t device = player->DeviceID;
  bool answered = false;
  // Options1Click shows the form modally and returns only when it closes, so the changes and the
  // Cancel click must run from a timer inside its loop; answered shows that they ran.
  QTimer::singleShot(0, [&] {
    auto* form = qobject_cast<TForm4*>(QApplication::activeModalWidget());
    ASSERT_TRUE(form);
    form->PreviewColours[editor::WaveformColour] = 0x123456;
    form->ComboWave->setCurrentIndex(0);
    form->CheckBox2->setChecked(false);
    form->Button2->click();
    answered = true;
  });
  window->Options1Click();
  EXPECT_TRUE(answered);
  // After Cancel, the colours, the device and the undo setting are all left as before the form
  // opened.
  EXPECT_EQ(editor::settings.WaveColours, colours);
  EXPECT_EQ(player->DeviceID, device);
  EXPECT_TRUE(doc::UndoEnabled);
}

}  // namespace
