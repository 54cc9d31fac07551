// Strip Silence: the dialog, then the whole-sample snapshot (code 11) and the Silence
// thread through the common runner, then the stripped sample committed on this thread.

#include <QAction>
#include <QComboBox>
#include <QSlider>

#include <algorithm>

#include "analysis/Analysis.h"
#include "analysis/Document.h"
#include "editor/EditState.h"
#include "editor/Settings.h"
#include "editor/UndoModel.h"
#include "editor/ViewModel.h"
#include "editor/forms/FormView.h"
#include "editor/forms/MainForm.h"
#include "editor/forms/WaveBox.h"
#include "processing/ProcessCommand.h"
#include "processing/Silence.h"
#include "processing/forms/ProcessDialogs.h"
#include "processing/forms/StripForm.h"

namespace {

// Gathers a silence-strip job from the document and settings. The mode is clamped to 0 to 2, so a
// stored 5 becomes 2. Unlinked stereo gets 2 points per join; anything else gets 1. The strength
// is Threshold + 10 when AddAtCurrentLength is set, else the fixed 32640. The old points are
// copied from index 1 onward, never index 0, with the count clamped to 0 to kMaxPoints: a
// FoundCount of 3 copies FoundPoints[1] through FoundPoints[3]. Smoothing follows the Smooth1
// item's checked state.
processing::SilenceJob currentSilenceJob(const TMainForm& form) {
  processing::SilenceJob job;
  job.sampleSize = std::clamp<int64_t>(doc::SampleSize, 0, doc::SampleStream.size());
  job.scan.channels = doc::SampleChannels;
  job.scan.threshold = processing::StripThresholdValue;
  job.scan.gap = processing::StripGapValue;
  job.rebuild.mode = processing::StripPoints(std::clamp(processing::StripModeValue, 0, 2));
  job.rebuild.pointsPerJoin = doc::SampleChannels == 2 && !doc::StereoLinked ? 2 : 1;
  job.rebuild.strength = editor::AddAtCurrentLength ? doc::Threshold + 10 : 32640;
  const int32_t count = std::clamp<int32_t>(doc::FoundCount, 0, doc::kMaxPoints);
  job.rebuild.oldPoints.assign(doc::FoundPoints.begin() + 1, doc::FoundPoints.begin() + 1 + count);
  job.smooth = form.commandChecked("Smooth1");
  return job;
}

}  // namespace

void TMainForm::StripSilence1Click() {
  TStripForm dialog;
  dialog.thresh->setValue(editor::settings.StripThreshold);
  dialog.ComboBox1->setCurrentIndex(StripMode);
  dialog.FormShow();
  // A refused dialog still gets its Button1Click before returning.
  if (!askProcessDialog(dialog, "StripForm", dialog.Button2)) {
    dialog.Button1Click();
    return;
  }
  // Button2Click can also refuse, and then nothing runs.
  if (!dialog.Button2Click()) return;

  Button24Click();
  // The status text of pane 1 is saved before the runner overwrites it. StripSilenceDone puts it
  // back on both success and failure.
  processing::StripSavedStatus = statusText(1);
  processing::CommandSteps steps;
  steps.statusText = "Removing silence...";
  steps.undoCode = editor::kUndoReplacedKeep;
  steps.failureText = processing::kStripFailedText;
  processing::SilenceJob job = currentSilenceJob(*this);
  FormView view(*this);
  editor::UndoModel undo = view.undo();
  processing::ProcessRunner(*this, undo).run(
      steps, processing::threadStarter<processing::Silence>(
                 std::move(job), processing::kStripFailedText,
                 [this](processing::Silence& done) { StripSilenceDone(done.result()); }));
}

// The chop button triggers the same action as the menu item, so both paths run StripSilence1Click.
void TMainForm::chopbutClick() { action("StripSilence1")->trigger(); }

void TMainForm::StripSilenceDone(processing::SilenceResult& result) {
  // The sample, its points, view and locators change here, on this thread, or not at all.
  if (result.succeeded()) processing::applyStripResult(result);
  // Busy is cleared and the status restored before the success check, so a failed strip also
  // leaves the form idle.
  doc::Busy = false;
  ClearBusy();
  processing::restoreProcessCursor(*this);
  setStatusText(1, processing::StripSavedStatus);
  if (!result.succeeded()) {
    RenderWave();
    return;
  }
  doc::WaveDirty = true;
  UpdateTempo();
  placeLocatorButtons(editor::locatorButtons(Paintbox1->width()));
  FormView view(*this);
  view.undo().markModified();
  // A refining run is posted by the paint; a full one keeps the locators and the undo copy.
  if (!doc::AnalysisPending || doc::RefineOnly) {
    Paintbox1Paint();
    return;
  }
  analysis::Recut1Click(analysis::RecutSender::StripSilence);
}
