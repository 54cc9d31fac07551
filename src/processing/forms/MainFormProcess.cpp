// The Process menu's commands of the main window: the option dialog, then the common
// runner (status, snapshot or work file, Busy, the thread), then each completion.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>

#include <algorithm>
#include <string>

#include "analysis/Analysis.h"
#include "analysis/Document.h"
#include "editor/EditState.h"
#include "editor/Settings.h"
#include "editor/UndoModel.h"
#include "editor/forms/FormView.h"
#include "editor/forms/MainForm.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "processing/ProcessCommand.h"
#include "processing/ProcessOptions.h"
#include "processing/forms/ProcessDialogs.h"

namespace {

// Builds a job from the document's current sample and format. The size is clamped to what the
// stream holds: a SampleSize of 5000 over a 4000-byte stream gives 4000, and a negative one gives
// 0. The channel selection also takes the checked state of the LeftChannel and RightChannel
// commands.
processing::ProcessJob currentJob(const TMainForm& form, processing::ProcessKind kind) {
  processing::ProcessJob job;
  job.kind = kind;
  job.selection = processing::selectChannels(doc::SampleChannels, doc::FirstChannel,
                                             doc::LastChannel, doc::StereoLinked,
                                             form.commandChecked("LeftChannel"),
                                             form.commandChecked("RightChannel"));
  job.sampleSize = std::clamp<int64_t>(doc::SampleSize, 0, doc::SampleStream.size());
  job.channels = doc::SampleChannels;
  job.bits = doc::SampleBits;
  job.rate = doc::SampleRate;
  return job;
}

// Only the status text is set here. Every other step keeps its default until a command changes it.
processing::CommandSteps commandSteps(const char* statusText) {
  processing::CommandSteps steps;
  steps.statusText = statusText;
  return steps;
}

// Each command gets its own FormView and the undo model taken from it. The runner receives the
// form, that undo model and the completion, which receives the ProcessResult.
void runCommand(TMainForm& form, const processing::CommandSteps& steps,
                const processing::ProcessJob& job,
                std::function<void(const processing::ProcessResult&)> done) {
  FormView view(form);
  editor::UndoModel undo = view.undo();
  processing::ProcessRunner(form, undo).run(steps, job, std::move(done));
}

}  // namespace

// The dialog opens at the last QuantiseLevel. Cancelling returns before that level is changed or
// any job is built.
void TMainForm::Bitreduction1Click() {
  Button24Click();
  TBitForm dialog;
  dialog.repaintPlayCursor = [this] { erasePlayCursor(); };
  dialog.TrackBar1->setValue(QuantiseLevel);
  dialog.FormShow();
  if (!askProcessDialog(dialog, "BitForm", dialog.Button1)) return;
  // The level is kept for the next dialog and also stored as ProcessChoice, which becomes the
  // job's choice.
  QuantiseLevel = dialog.TrackBar1->value();
  ProcessChoice = QuantiseLevel;
  processing::ProcessJob job = currentJob(*this, processing::ProcessKind::Quantise);
  job.choice = ProcessChoice;
  runCommand(*this, commandSteps("Quantising..."), job,
             [this](const processing::ProcessResult& result) { QuantiseDone(result); });
}

void TMainForm::Normalise1Click() {
  Button24Click();
  TNormForm dialog;
  dialog.Edit1->setText(QString::fromStdString(NormalisePercent));
  dialog.CheckBox1->setChecked(NormaliseRecut);
  dialog.CheckBox2->setChecked(NormaliseDC);
  dialog.repaintPlayCursor = [this] { erasePlayCursor(); };
  dialog.FormShow();
  if (!askProcessDialog(dialog, "NormForm", dialog.Button1)) return;
  // The percent text is parsed before anything is stored. Text that does not parse returns, and
  // none of the three dialog values are saved.
  const std::optional<int64_t> percent =
      processing::parsePercent(dialog.Edit1->text().toStdString());
  if (!percent) return;
  processing::CommandSteps steps = commandSteps("Normalising...");
  steps.busyAtOnce = true;
  NormalisePercent = dialog.Edit1->text().toStdString();
  NormaliseRecut = dialog.CheckBox1->isChecked();
  NormaliseDC = dialog.CheckBox2->isChecked();
  processing::ProcessJob job = currentJob(*this, processing::ProcessKind::Normalise);
  job.percent = *percent;
  // The DC box decides whether the job centres the sample. The Recut box is used only later, in
  // NormaliseDone.
  job.centre = NormaliseDC;
  runCommand(*this, steps, job,
             [this](const processing::ProcessResult& result) { NormaliseDone(result); });
}

void TMainForm::Invert1Click() {
  // The device stays open: the player can play again at once.
  processing::CommandSteps steps = commandSteps("Inverting...");
  // The stop and Button24Click are handed to the runner as the afterSnapshot hook, so they run
  // when the runner calls that hook, not here.
  steps.afterSnapshot = [this] {
    player_->Stop();
    Button24Click();
  };
  runCommand(*this, steps, currentJob(*this, processing::ProcessKind::Invert),
             [this](const processing::ProcessResult& result) { InvertDone(result); });
}

void TMainForm::Convert1Click() {
  // The player is stopped before the dialog opens. A cancel returns with it stopped and the cursor
  // timer left as it was.
  player_->Stop();
  TConvertForm dialog;
  dialog.repaintPlayCursor = [this] { erasePlayCursor(); };
  dialog.FormShow(doc::SampleChannels);
  if (!askProcessDialog(dialog, "ConvertForm", dialog.Button2)) return;
  setCursorTimerEnabled(false);
  Button24Click();
  // The combo box index is passed on as the job's choice.
  ProcessChoice = dialog.ComboBox1->currentIndex();
  processing::ProcessJob job = currentJob(*this, processing::ProcessKind::Convert);
  job.choice = ProcessChoice;
  processing::CommandSteps steps = commandSteps("Converting...");
  // This is the one command in this file whose status moves before the snapshot, and whose hook
  // also closes the player as well as stopping it.
  steps.statusAt = processing::StatusAt::BeforeSnapshot;
  steps.afterSnapshot = [this] {
    player_->Stop();
    Button24Click();
    player_->Close();
  };
  steps.closesDevice = true;
  // The old format is captured by value before the run. ConvertDone can then reopen the device
  // with it when conversion fails or yields nothing.
  const uint32_t oldRate = doc::SampleRate;
  const uint16_t oldChannels = doc::SampleChannels;
  runCommand(*this, steps, job, [this, oldRate, oldChannels](const processing::ProcessResult& r) {
    ConvertDone(r, oldRate, oldChannels);
  });
}

// Quantise, Invert and Normalise all finish through here, each with a fresh FormView and undo
// model handed to finishInPlace.
void TMainForm::QuantiseDone(const processing::ProcessResult& result) {
  FormView view(*this);
  editor::UndoModel undo = view.undo();
  processing::finishInPlace(*this, undo, result);
}

void TMainForm::InvertDone(const processing::ProcessResult& result) { QuantiseDone(result); }

void TMainForm::NormaliseDone(const processing::ProcessResult& result) {
  QuantiseDone(result);
  // A re-cut as the box asks; it records no points undo, so the snapshot stays the undo.
  if (result.succeeded() && NormaliseRecut) analysis::Recut1Click(analysis::RecutSender::Other);
}

void TMainForm::ConvertDone(const processing::ProcessResult& result, uint32_t oldRate,
                            uint16_t oldChannels) {
  // Busy is cleared first, on both the failure and the success path.
  ClearBusy();
  FormView view(*this);
  if (!result.succeeded() || !result.converted) {
    // The sample is as it was: the device back with the old format, a redraw, no analysis.
    processing::restoreProcessCursor(*this);
    player_->setFormat(oldRate, oldChannels);
    player_->Open();
    doc::WaveDirty = true;
    RenderWave();
    return;
  }
  // The new format goes into the document before the channel controls, the player format and the
  // view read it.
  processing::applyConvertedFormat(*result.converted);
  // The channel items and the player's channel count first, on this thread.
  editor::showChannelControls(*this, view);
  player_->setFormat(doc::SampleRate, doc::SampleChannels);
  // The view is reset to the whole sample at zoom 1, with the locators spanning it. For example,
  // SampleSize 88200 gives a view of 0 to 88200, a length of 88200, and locators at 0 and 88200.
  doc::ZoomFactor = 1.0;
  doc::ViewStart = 0;
  doc::ViewEnd = std::clamp<int64_t>(doc::SampleSize, 0, doc::SampleSize);
  doc::ViewLength = doc::ViewEnd - doc::ViewStart;
  doc::LeftLocator = 0;
  doc::RightLocator = doc::SampleSize;
  analysis::StartAnalysis();
  // A stereo result calls LR2Click; any other channel count hides the top bar by setting its
  // height to 0.
  if (doc::SampleChannels == 2)
    LR2Click();
  else
    setTopBarHeight(0);
  // The player reopens only after setFormat has given it the new rate and channel count.
  player_->Open();
  view.undo().markModified();
  PopUp11Click();
  showLocatorButtonsInView();
  ShowFormatStatus();
  doc::AnalysisPending = true;
  processing::restoreProcessCursor(*this);
  relayoutWorkArea();
}

void TMainForm::Adjustsamplerate1Click() {
  TConRateForm dialog(doc::SampleChannels);
  dialog.repaintPlayCursor = [this] { erasePlayCursor(); };
  dialog.FormShow(doc::SampleRate);
  if (!askProcessDialog(dialog, "ConRateForm", dialog.Button2)) return;
  // The chosen text is parsed against the channel count. A value that does not parse returns
  // before the timer or the player are touched.
  const std::optional<uint32_t> rate =
      processing::parseSampleRate(dialog.ComboBox1->currentText().toStdString(),
                                  doc::SampleChannels);
  if (!rate) return;
  setCursorTimerEnabled(false);
  Button24Click();
  FormView view(*this);
  editor::UndoModel undo = view.undo();
  undo.ResetUndoCaption();
  setStatusText(1, "Converting...");
  if (doc::UndoEnabled) {
    // The old rate is kept in UndoRate before the whole-sample commit, so the undo copy carries
    // the rate to go back to.
    doc::UndoRate = doc::SampleRate;
    editor::UndoModel::commitWholeSample(*this, doc::UndoSize, editor::kUndoRateRelabelled);
  } else {
    // An earlier undo would bring back the title of a file the relabel has changed.
    undo.leaveNothingToUndo();
  }
  // The device is stopped and closed before the rate changes. It is reopened only at the end,
  // after setFormat.
  player_->Stop();
  Button24Click();
  player_->Close();
  // A relabel: the data stays, only the rate it plays at changes.
  doc::SampleRate = *rate;
  // The byte rate is the new rate times the channels times 2. For example, 44100 in stereo gives
  // 176400.
  doc::SampleByteRate = *rate * doc::SampleChannels * 2u;
  player_->setFormat(doc::SampleRate, doc::SampleChannels);
  undo.markModified();
  ShowFormatStatus();
  player_->Open();
}

// Qt ticks the checkable item over before this runs; nothing else to do.
void TMainForm::Smooth1Click() {}

void TMainForm::Editexternally1Click() {
  const std::string& editor = editor::settings.EditorPath;
  // When no editor path is set, an error box is shown and nothing is started.
  if (editor.empty()) {
    platform::messageBox(platform::BoxIcon::Error, editor::kNoProgramSet);
    return;
  }
  // The saved file, as one argument: no shell and no quoting between.
  if (!platform::shell().startProgram(editor, {doc::CurrentFile}))
    platform::messageBox(
        platform::BoxIcon::Error,
        "Error opening sample editor -\r\n\r\nCheck sample editor location is correct in options");
}
