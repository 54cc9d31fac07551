// The mouse tools of the main window: the tool buttons, Paintbox1's three mouse handlers
// as thin calls into the tools' model, the lines they draw as an overlay of the paint,
// Lock All and Unlock All, and the waveform's pop-up menu with the old right button.

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>

#include "analysis/Document.h"
#include "editor/DrawBars.h"
#include "editor/EditState.h"
#include "editor/MouseTools.h"
#include "editor/Settings.h"
#include "editor/WaveGeometry.h"
#include "editor/forms/MainForm.h"
#include "editor/forms/WaveBox.h"

namespace {

editor::MouseButton toolButton(Qt::MouseButton button) {
  if (button == Qt::LeftButton) return editor::MouseButton::Left;
  if (button == Qt::RightButton) return editor::MouseButton::Right;
  return editor::MouseButton::Middle;
}

editor::MouseEventArgs toolEvent(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                                 int y) {
  return {toolButton(button), shift.testFlag(Qt::ShiftModifier), x, y};
}

QPoint at(const QMouseEvent& event) { return event.position().toPoint(); }

}  // namespace

void TMainForm::connectMouseTools() {
  DataModule1 = std::make_unique<TDataModule1>(Paintbox1);
  DataModule1->DataModule1Create();
  DataModule1->showCursor(editor::ShownCursor);
  Paintbox1->OnMouseDown = [this](QMouseEvent& event) {
    PaintBox1MouseDown(event.button(), event.modifiers(), at(event).x(), at(event).y());
  };
  Paintbox1->OnMouseMove = [this](QMouseEvent& event) {
    PaintBox1MouseMove(event.modifiers(), at(event).x(), at(event).y());
  };
  Paintbox1->OnMouseUp = [this](QMouseEvent& event) {
    PaintBox1MouseUp(event.button(), event.modifiers(), at(event).x(), at(event).y());
  };
  Paintbox1->addOverlay([this](QPainter& painter) { paintMouseLines(painter); });
  // The handler keeps the tick; a click on the item ticks it first, to the same state.
  if (QAction* item = action("popupaddcur")) item->setCheckable(true);
}

editor::MouseContext TMainForm::mouseContext() const {
  editor::MouseContext context;
  context.W = Paintbox1->width();
  context.H = Paintbox1->height();
  const QMenu* file = menu("FileItem");
  context.FileMenuEnabled = !file || file->isEnabled();
  context.SliderEnabled = TrackBar1->isEnabledTo(this);
  context.DeviceOpen = player_->isOpen();
  context.AddAtCurrentLength = editor::AddAtCurrentLength;
  context.WorkFromTop = commandChecked("mnuPpanel");
  const QString status = StatusPanel(1)->text();
  context.StatusBusy = status == "Cutting..." || status == "Loading...";
  return context;
}

// The dragged point's line hidden by its clean column, then the guide or moving line.
void TMainForm::paintMouseLines(QPainter& painter) const {
  const QImage& clean = display_.CleanWaveImage;
  if (doc::DragLineShown && !clean.isNull())
    painter.drawImage(QPoint(editor::DraggedLineX, 0), clean,
                      QRect(editor::DraggedLineX, 0, 1, clean.height()));
  const editor::PaintLine& line = editor::MovingLine;
  // Drawn as a line to its last row, which a line leaves out.
  if (!line.Shown || line.LastRow <= line.FirstRow) return;
  const QColor colour = line.CutLineColour
                            ? editor::waveColour(display_, editor::CutLineColour)
                            : QColor(Qt::red);
  painter.fillRect(line.X, line.FirstRow, 1, line.LastRow - line.FirstRow, colour);
}

void TMainForm::drawSelectionBars() {
  fillDisplay();
  editor::DrawBars(display_);
  PaintBox2->update();
  Paintbox3->update();
}

// ---- Paintbox1 ----

void TMainForm::PaintBox1MouseMove(Qt::KeyboardModifiers /*Shift*/, int X, int Y) {
  const std::string panel = editor::mouseMove(mouseContext(), X, Y);
  if (!panel.empty()) setStatusText(2, panel);
  DataModule1->showCursor(editor::ShownCursor);
  Paintbox1->update();
}

void TMainForm::PaintBox1MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                                   int Y) {
  const editor::PressAction action =
      editor::mouseDown(mouseContext(), toolEvent(Button, Shift, X, Y), *this);
  DataModule1->showCursor(editor::ShownCursor);
  switch (action) {
    case editor::PressAction::ZoomIn: PopupZinClick(); break;
    case editor::PressAction::ZoomOut: PopUpZoutClick(); break;
    case editor::PressAction::SelectAndPlay:
      drawSelectionBars();
      Button4Click();
      break;
    default: break;
  }
}

void TMainForm::PaintBox1MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                                 int Y) {
  using editor::ReleaseRow;
  editor::mouseUp(mouseContext(), toolEvent(Button, Shift, X, Y), *this, [this](ReleaseRow row) {
    switch (row) {
      case ReleaseRow::PasteIntoSegment: PasteIntoSegment2Click(); break;
      case ReleaseRow::CopySegment: CopySegment1Click(); break;
      case ReleaseRow::Reverse: mnuReverseClick(); break;
      case ReleaseRow::Silence: mnuSilenceClick(); break;
      case ReleaseRow::SaveSegment: PopUpSaveClick(); break;
      case ReleaseRow::ZoomOut: PopUpZoutClick(); break;
      case ReleaseRow::ZoomIn: PopupZinClick(); break;
      default: break;
    }
  });
  DataModule1->showCursor(editor::ShownCursor);
  Paintbox1->update();
  // X11 asks for the menu on the press; it opens on the release, and never modally.
  if (Button == Qt::RightButton && Paintbox1->contextMenuPolicy() == Qt::CustomContextMenu)
    menu("PopupMenu1")->popup(Paintbox1->mapToGlobal(QPoint(X, Y)));
}

// ---- Tools ----

void TMainForm::chooseTool(int16_t tool) {
  DataModule1->start(tool);
  Paintbox1->update();  // a guide line of the add tool goes
}

void TMainForm::SpeedButton1Click() { chooseTool(editor::SelectTool); }
void TMainForm::SpeedButton2Click() { chooseTool(editor::AddTool); }
void TMainForm::SpeedButton3Click() { chooseTool(editor::EnableTool); }
void TMainForm::spdisClick() { chooseTool(editor::LockTool); }
void TMainForm::bzoomClick() { chooseTool(editor::ZoomTool); }
void TMainForm::breverseClick() { chooseTool(editor::SilenceReverseTool); }
void TMainForm::bcopyClick() { chooseTool(editor::CopyPasteTool); }
void TMainForm::bssegClick() { chooseTool(editor::SaveSegmentTool); }

// ---- Edit menu ----

void TMainForm::mnuLockAllClick() {
  editor::lockAll();
  RenderWave();
}

void TMainForm::mnuUnlockAllClick() {
  editor::unlockAll();
  RenderWave();
}

void TMainForm::PopUpAddCurClick() {
  editor::AddAtCurrentLength = !editor::AddAtCurrentLength;
  setCommandChecked("popupaddcur", editor::AddAtCurrentLength);
}

void TMainForm::PopupMenu1Popup() {
  editor::showPrecisionCursor();
  DataModule1->showCursor(editor::ShownCursor);
}
