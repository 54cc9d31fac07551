// The MIDI template commands of the main window: Save Midi Timing Template, its
// completion, and Save Midi Template And Sound Bank, which chains the bank save after
// it. The job is taken on the main thread once the tempo, the keymap settings and the
// name are settled; the thread reads only the job.

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "analysis/Document.h"
#include "analysis/Tempo.h"
#include "editor/Settings.h"
#include "editor/forms/MainForm.h"
#include "export/KeymapSettings.h"
#include "export/MidiJob.h"
#include "export/SaveNames.h"
#include "export/SaveSettings.h"
#include "export/forms/SaveDialogs.h"
#include "export/forms/SaveSteps.h"
#include "export/midsave.h"
#include "platform/Dialogs.h"

namespace {

constexpr const char* kNoMidiName = "*.mid";

// Every end of the command that starts no thread.
void endWithoutThread() {
  exporting::ChainSoundBank = 0;
  exporting::SkipKeymapDialog = 0;
}

}  // namespace

void TMainForm::SaveMidMenuItemClick() {
  // An empty region would have no tempo: refused before any question.
  if (saving::refuseEmpty(exporting::makeSaveJob(exporting::SaveKind::Segments)))
    return endWithoutThread();
  saving::SaveDialogState& dialog = saveDialogs().SaveMidDialog;
  dialog.FileName = kNoMidiName;
  if (!analysis::CheckTempoSet()) return endWithoutThread();

  exporting::KeymapSettings& keymap = exporting::keymapSettings();
  exporting::KeymapSnapshot snapshot;
  if (exporting::SkipKeymapDialog) {
    snapshot = keymap.current();
  } else {
    const exporting::KeymapAnswer answer =
        keymap.showModal(exporting::kMidiKeymapHelpContext, true);
    if (!answer.ok) return endWithoutThread();
    snapshot = answer.snapshot;
  }

  dialog.FileName = exporting::fileNamePart(doc::CurrentFile);
  if (!saving::chooseName(dialog)) return endWithoutThread();
  exporting::SkipKeymapDialog = 0;
  exporting::MidiFormat = uint8_t(std::clamp(dialog.FilterIndex - 1, 0, 1));
  exporting::MidiJob job = exporting::makeMidiJob(dialog.FileName, snapshot,
                                                  exporting::MidiFormat,
                                                  editor::settings.SaveFilterEnable);
  SetBusy();
  Button24Click();
  setStatusText(1, "Saving template...");
  exporting::startMidiSaveThread(std::make_unique<exporting::tmidisave>(std::move(job)),
                                 [this](const exporting::tmidisave& thread) { SaveMidiDone(thread); });
}

void TMainForm::SaveMidiDone(const exporting::tmidisave& thread) {
  ClearBusy();
  ShowFormatStatus();
  saving::SaveDialogState& dialog = saveDialogs().SaveMidDialog;
  dialog.setInitialDir(exporting::folderOf(dialog.FileName));
  if (!exporting::ChainSoundBank) return;
  // The bank maps every sample to its own key even where the MIDI file held only the
  // base note, so the check the MIDI save skipped runs now.
  if (!exporting::rangeCheck(thread.job().keymap, exporting::KeymapCount, false)) {
    platform::messageBox(platform::BoxIcon::Warning, exporting::kKeysExceededText);
    exporting::ChainSoundBank = 0;
    return;
  }
  SaveSFItemClick();
}

void TMainForm::SaveSFMClick() {
  exporting::ChainSoundBank = 1;
  SaveMidMenuItemClick();
}
