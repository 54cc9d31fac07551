/*
 * Starts the hit finder on a thread of its own and clears its busy state on the main thread when
 * that thread ends. Re-cut commands go through Recut1Click, which keeps whatever undo copy its
 * sender needs, marks the points replaced and queues the analysis before starting it.
 * AnalysisRunning stops a second thread from starting while one is running.
 */
#include "analysis/Analysis.h"

#include <memory>

#include "analysis/Document.h"
#include "analysis/DocumentHost.h"
#include "analysis/PointsUndo.h"
#include "analysis/seekthread.h"

namespace analysis {

void StartAnalysis() {
  if (doc::AnalysisRunning) return;
  DocumentHost& host = documentHost();
  host.SetBusy();
  doc::Busy = true;
  auto thread = std::make_unique<tpseek>();
  // The end handler is set before start, so it is in place however soon the thread finishes.
  thread->OnTerminate = AnalysisDone;
  thread->FreeOnTerminate = true;
  doc::AnalysisThread = thread.get();
  doc::AnalysisRunning = true;
  // From here the thread owns itself and is freed after AnalysisDone.
  thread.release()->start();
}

void AnalysisDone() {
  DocumentHost& host = documentHost();
  host.ClearBusy();
  doc::Busy = false;
  doc::AnalysisRunning = false;
  doc::AnalysisPending = false;
  host.RenderWave();
  host.relayoutWorkArea();
}

void Recut1Click(RecutSender sender) {
  DocumentHost& host = documentHost();
  doc::RefineOnly = false;
  const bool copiesPoints = sender == RecutSender::Recut1 || sender == RecutSender::Randomise;
  if (doc::UndoEnabled && copiesPoints) {
    if (sender == RecutSender::Recut1) {
      doc::UndoState = 14;
      keepPointsForUndo();
    } else {
      // Part of the randomise's one change: its undo keeps the title it began with.
      copyPointsForUndo();
      enableUndoControls(host);
    }
  }
  doc::PointsReplaced = true;
  host.showHourglass();
  doc::AnalysisPending = true;
  // Randomise and strip silence skip this step, so they keep the locators they have.
  if (sender == RecutSender::Recut1 || sender == RecutSender::Other) {
    host.Button21MouseUp();
    host.Button19MouseUp();
  }
  StartAnalysis();
  host.restoreCursor();
}

}  // namespace analysis
