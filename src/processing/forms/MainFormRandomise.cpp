// Randomise and Randomise and keep points: the region's snapshot and the randomise
// thread through the common runner, then the new order put in place on this thread.

#include <QAction>

#include "analysis/Analysis.h"
#include "analysis/Document.h"
#include "editor/UndoModel.h"
#include "editor/forms/FormView.h"
#include "editor/forms/MainForm.h"
#include "processing/ProcessCommand.h"
#include "processing/trandom.h"

// Both items come here; the plain one finds the hits anew afterwards. Playback goes on.
void TMainForm::Randomise1Click() {
  const QObject* item = sender();
  processing::RandomiseRecut = item && item->objectName() == "Randomise1";
  processing::CommandSteps steps;
  steps.statusText = "Randomizing...";
  steps.statusAt = processing::StatusAt::AfterBusy;
  steps.snapshot = processing::SnapshotKind::Region;
  steps.undoCode =
      processing::RandomiseRecut ? editor::kUndoRandomisedFindNew : editor::kUndoRandomisedKeep;
  steps.failureText = processing::kRandomiseFailedText;
  processing::RandomiseJob job = processing::currentRandomiseJob();
  const int64_t regionStart = job.regionStart;
  FormView view(*this);
  editor::UndoModel undo = view.undo();
  processing::ProcessRunner(*this, undo).run(
      steps, processing::threadStarter<processing::trandom>(
                 std::move(job), processing::kRandomiseFailedText,
                 [this, regionStart](processing::trandom& done) {
                   RandomiseDone(done.result(), regionStart);
                 }));
}

void TMainForm::RandomiseDone(const processing::RandomiseResult& result, int64_t regionStart) {
  // The new order goes in here, on the thread the player reads on, all at once.
  if (result.succeeded())
    doc::SampleStream.writeAt(regionStart, result.region.data(), int64_t(result.region.size()));
  ShowFormatStatus();
  processing::restoreProcessCursor(*this);
  if (!result.succeeded()) {
    // The sample is as it was: nothing to reload, nothing modified.
    ClearBusy();
    RenderWave();
    return;
  }
  doc::WaveDirty = true;
  RenderWave();
  reloadPlayer();
  FormView view(*this);
  view.undo().markModified();
  ClearBusy();
  if (processing::RandomiseRecut) {
    analysis::Recut1Click(analysis::RecutSender::Randomise);
    return;
  }
  doc::WaveDirty = true;
  RenderWave();
}
