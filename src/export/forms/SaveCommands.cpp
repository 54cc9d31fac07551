// The main window's WAV and AIFF save commands and their completion handlers: each
// takes its job from the document, asks for a name, and hands the job to its thread;
// the handler on the main thread takes the result, keeps the dialog's folder and offers
// another name when a file failed.

#include <memory>
#include <string>
#include <utility>

#include "analysis/Document.h"
#include "analysis/DocumentResets.h"
#include "analysis/LoadFileDate.h"
#include "editor/EditState.h"
#include "editor/forms/MainForm.h"
#include "editor/forms/WaveBox.h"
#include "export/KeymapSettings.h"
#include "export/SaveJob.h"
#include "export/SaveNames.h"
#include "export/SaveThread.h"
#include "export/SegmentTables.h"
#include "export/forms/SaveDialogs.h"
#include "export/forms/SaveSteps.h"
#include "export/mainsave.h"
#include "export/regionsave.h"
#include "export/saveas.h"
#include "export/saveseg.h"
#include "export/selseg.h"
#include "export/wavecut.h"
#include "platform/Dialogs.h"

namespace {

using exporting::fileNamePart;
using exporting::SaveJob;
using saving::chooseName;
using saving::refuseEmpty;
using exporting::SaveKind;
using exporting::SaveResult;
using platform::BoxButton;

constexpr const char* kFileFailedText =
    "Error saving file!\r\n\r\nA file of that name may be open in another program, or its "
    "read only file attribute set.\r\n\r\nSave under a different name?";
constexpr const char* kFilesFailedText =
    "Error saving files!\r\n\r\nFiles of may be open in another program, or their read only "
    "file attributes set.\r\n\r\nSave under a different name?";
constexpr const char* kNoName = "*.wav";

// The failure question with the system's reason; true for Yes. WriteFailed is cleared
// first, whatever the answer.
bool askRetry(const char* text, const SaveResult& result) {
  doc::WriteFailed = false;
  return platform::messageBox(platform::BoxIcon::Error, platform::withReason(text, result.reason),
                              {BoxButton::Yes, BoxButton::No}) == BoxButton::Yes;
}

using Done = void (TMainForm::*)(const SaveResult&);

// What every WAV and AIFF save does once its name is known: the shared variables the
// writers look at, Busy, playback stopped, the status, then the thread.
template <class Worker>
void startSave(TMainForm& window, SaveJob job, const std::string& extension,
               const char* status, Done done) {
  saving::beginSave(window, extension, job.level, status);
  exporting::startSaveThread(std::make_unique<Worker>(std::move(job)),
                             [&window, done](const SaveResult& result) { (window.*done)(result); });
}

template <class Worker>
void startChosenSave(TMainForm& window, SaveJob job, const std::string& chosen,
                     const char* status, Done done) {
  job.name = chosen;
  startSave<Worker>(window, std::move(job), exporting::splitName(chosen).extension, status,
                    done);
}

}  // namespace

saving::SaveDialogs& TMainForm::saveDialogs() {
  if (!saveDialogs_) saveDialogs_ = std::make_shared<saving::SaveDialogs>();
  return *saveDialogs_;
}

// ---- Save and Save As ----

void TMainForm::SaveitemClick() {
  if (saveCommand_) return saveCommand_(*this);
  if (!doc::FileLoaded) return SaveEnded(false);
  // A pasted or received document has no file of its own yet.
  if (!doc::CurrentFile.starts_with('/')) return SaveAsitemClick();
  startSave<exporting::tmainsave>(*this, exporting::makeSaveJob(SaveKind::Sample, doc::CurrentFile),
                                  ".wav", "Saving...", &TMainForm::SaveDone);
}

void TMainForm::SaveDone(const SaveResult& result) {
  ShowFormatStatus();
  saveDialogs().SaveDialog.FileName = kNoName;
  ClearBusy();
  if (!result.failed()) {
    analysis::RefreshFileDate();
    setCaption(analysis::documentTitle(false));
    // The file now holds this audio: undoing the last change departs from it.
    doc::UndoTitleClean = false;
    return SaveEnded(true);
  }
  if (askRetry(kFileFailedText, result)) return SaveAsitemClick();
  SaveEnded(false);
}

void TMainForm::SaveAsitemClick() {
  saving::SaveDialogState& dialog = saveDialogs().SaveDialog;
  // The offered name carries the filter's extension already, so the show step's rule
  // finds nothing to cut: "take.v2.wav" stays itself, not "take.wav".
  if (const auto offered =
          exporting::saveAsOfferedName(doc::CurrentFile, dialog.filterExtension()))
    dialog.FileName = *offered;
  SaveJob job = exporting::makeSaveJob(SaveKind::Sample);
  if (!chooseName(dialog)) return SaveEnded(false);
  startChosenSave<exporting::tsaveas>(*this, std::move(job), dialog.FileName, "Saving...",
                                      &TMainForm::SaveAsDone);
}

void TMainForm::SaveAsDone(const SaveResult& result) {
  saving::SaveDialogState& dialog = saveDialogs().SaveDialog;
  const std::string chosen = dialog.FileName;
  ClearBusy();
  doc::FileReadOnly = false;
  setCommandEnabled("Saveitem", true);
  setCommandEnabled("RevertItem", true);
  ShowFormatStatus();
  dialog.setInitialDir(exporting::folderOf(chosen));
  if (!result.failed()) {
    AddRecentFile(chosen);
    doc::CurrentFile = chosen;
    analysis::RefreshFileDate();
    setCaption(analysis::documentTitle(false));
    doc::UndoTitleClean = false;
    dialog.FileName = kNoName;
    return SaveEnded(true);
  }
  if (askRetry(kFileFailedText, result)) return SaveAsitemClick();
  SaveEnded(false);
}

// ---- One file from part of the sample ----

void TMainForm::SaveRegionItemClick() {
  SaveJob job = exporting::makeSaveJob(SaveKind::Region);
  if (refuseEmpty(job)) return;
  saving::SaveDialogState& dialog = saveDialogs().SaveDialog;
  dialog.FileName.clear();
  if (!chooseName(dialog)) return;
  startChosenSave<exporting::ttsregion>(*this, std::move(job), dialog.FileName,
                                        "Saving region...", &TMainForm::SaveRegionDone);
}

void TMainForm::SaveSelectItemClick() {
  saveDialogs().SaveDialog.FileName = kNoName;
  if (!analysis::HasFile()) return;
  StartSaveSegment();
}

void TMainForm::StartSaveSegment() {
  SaveJob job = exporting::makeSaveJob(SaveKind::SelectedSegment);
  if (refuseEmpty(job)) return;
  saving::SaveDialogState& dialog = saveDialogs().SaveDialog;
  if (!chooseName(dialog)) return;
  startChosenSave<exporting::ttseg>(*this, std::move(job), dialog.FileName, "Saving...",
                                    &TMainForm::SaveSegmentDone);
}

void TMainForm::PopUpSaveClick() {
  if (!analysis::HasFile()) return;
  SaveClickX = editor::MouseX;
  saveDialogs().SaveDialog.FileName.clear();
  StartSaveSelected();
}

void TMainForm::StartSaveSelected() {
  const exporting::ViewClick click{SaveClickX, Paintbox1 ? Paintbox1->width() : 0};
  SaveJob job = exporting::makeSaveJob(SaveKind::SegmentAt, {}, 0, click);
  if (refuseEmpty(job)) return;
  saving::SaveDialogState& dialog = saveDialogs().SaveDialog;
  if (!chooseName(dialog)) return;
  startChosenSave<exporting::tsaveselseg>(*this, std::move(job), dialog.FileName, "Saving...",
                                          &TMainForm::SaveSegmentAtDone);
}

// ---- Every segment between the locators ----

void TMainForm::SplitMenuItemClick() {
  SaveJob job = exporting::makeSaveJob(SaveKind::Segments);
  if (doc::FileLoaded && refuseEmpty(job)) return;
  const exporting::KeymapAnswer answer = exporting::keymapSettings().showForSegmentFiles();
  if (!answer.ok || !doc::FileLoaded) return;
  job.level = exporting::smoothingLevel(answer);
  saving::SaveDialogState& dialog = saveDialogs().SaveDialog;
  dialog.FileName = fileNamePart(doc::CurrentFile);
  if (!chooseName(dialog)) return;
  startChosenSave<exporting::TCutWave>(*this, std::move(job), dialog.FileName, "Saving...",
                                       &TMainForm::SaveSegmentsDone);
}

// ---- Completion of the part and segment saves ----

namespace {

// The steps the part and segment saves end with; true when the question got a Yes.
bool endPartSave(TMainForm& window, const SaveResult& result, const char* failedText) {
  saving::SaveDialogState& dialog = window.saveDialogs().SaveDialog;
  dialog.setInitialDir(exporting::folderOf(dialog.FileName));
  window.ShowFormatStatus();
  window.ClearBusy();
  if (!result.failed()) {
    dialog.FileName = kNoName;
    return false;
  }
  return askRetry(failedText, result);
}

}  // namespace

void TMainForm::SaveRegionDone(const SaveResult& result) {
  if (endPartSave(*this, result, kFileFailedText)) SaveRegionItemClick();
}

void TMainForm::SaveSegmentDone(const SaveResult& result) {
  if (endPartSave(*this, result, kFileFailedText)) SaveSelectItemClick();
}

void TMainForm::SaveSegmentAtDone(const SaveResult& result) {
  if (endPartSave(*this, result, kFileFailedText)) StartSaveSelected();
}

void TMainForm::SaveSegmentsDone(const SaveResult& result) {
  exporting::keepSegmentTables(result);
  if (endPartSave(*this, result, kFilesFailedText)) SplitMenuItemClick();
}
