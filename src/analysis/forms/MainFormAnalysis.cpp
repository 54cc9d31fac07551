// The main window's handlers of the analysis commands: re-cut, grid cut, sensitivity
// and tempo.

#include <QAction>
#include <QEvent>
#include <QLabel>

#include "analysis/Analysis.h"
#include "analysis/GridCut.h"
#include "analysis/Sensitivity.h"
#include "analysis/Tempo.h"
#include "analysis/forms/senform.h"
#include "analysis/forms/thetempo.h"
#include "editor/forms/MainForm.h"

// Forwards the main window's analysis commands to free functions in the analysis namespace,
// passing the window as owner wherever a modal dialog opens. The event filter routes double clicks
// on the sensitivity label and on the bars and beats captions to those same handlers. It also
// handles the image panel's resize and mouse moves without consuming them.
void TMainForm::Recut1Click() { analysis::Recut1Click(analysis::RecutSender::Recut1); }

void TMainForm::N8ths1Click() {
  // The sender's object name picks the grid: N16ths1 and N32nds1 choose their own grids, and any
  // other name, or no sender at all, falls back to eighths.
  const QObject* item = sender();
  const QString name = item ? item->objectName() : QString();
  if (name == "N16ths1")
    analysis::N8ths1Click(analysis::GridItem::N16ths1);
  else if (name == "N32nds1")
    analysis::N8ths1Click(analysis::GridItem::N32nds1);
  else
    analysis::N8ths1Click(analysis::GridItem::N8ths1);
}

void TMainForm::Label2DblClick() { analysis::Label2DblClick(this); }

void TMainForm::ShowTempo1Click() { analysis::ShowTempo1Click(this); }

void TMainForm::Panel8DblClick() { analysis::Panel8DblClick(this); }

void TMainForm::Panel5DblClick() { analysis::Panel5DblClick(this); }

void TMainForm::UpdateTempo() { analysis::UpdateTempo(); }

void TMainForm::TrackBar1Change() { analysis::TrackBar1Change(); }

void TMainForm::UpDown1Click() { analysis::UpDown1Click(); }

void TMainForm::UpDown2Click() { analysis::UpDown2Click(); }

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  // Resize and mouse move on the image panel are handled here but still reach the base filter
  // below, because only double clicks return early.
  if (watched == epImagePanel1 && event->type() == QEvent::Resize) epImagePanel1Resize();
  if (watched == epImagePanel1 && event->type() == QEvent::MouseMove) epImagePanel1MouseMove();
  if (event->type() != QEvent::MouseButtonDblClick) return QMainWindow::eventFilter(watched, event);
  if (watched == Label2) {
    Label2DblClick();
    return true;
  }
  // The captions belong to the bars and the beats panels.
  const QString name = watched->objectName();
  // Matching by object name covers captions that have no member pointer. Returning true consumes
  // the double click, so the widget itself never sees it.
  if (watched == edit1 || watched == Label3 || name == "Panel8" || name == "BarsCaption") {
    Panel8DblClick();
    return true;
  }
  if (watched == edit2 || name == "Panel5" || name == "BeatsCaption") {
    Panel5DblClick();
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}
