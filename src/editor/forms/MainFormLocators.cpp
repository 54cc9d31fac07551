// The locator buttons "L" and "R", Ctrl+click on the work area and the bar strip as a
// control: thin handlers over the locator model, which gets the widths it works on.

#include <QAction>
#include <QLabel>
#include <QMouseEvent>

#include "analysis/Document.h"
#include "editor/EditState.h"
#include "editor/Locators.h"
#include "editor/ViewModel.h"
#include "editor/forms/LocatorButton.h"
#include "editor/forms/MainForm.h"
#include "editor/forms/WaveBox.h"

namespace {

// Rounds the event's floating-point position to whole pixels; the position is relative to the
// widget that received the event, so the callers subtract Paintbox1's left when they need waveform
// coordinates.
int mouseX(const QMouseEvent& event) { return event.position().toPoint().x(); }
int mouseY(const QMouseEvent& event) { return event.position().toPoint().y(); }

// A click on the work area's own background.
class WorkAreaClicks final : public QObject {
 public:
  WorkAreaClicks(TMainForm& form, QObject* parent) : QObject(parent), form_(form) {}

 protected:
  // Every release, of any button, goes to the form, which decides whether it places a locator. The
  // event is always passed on, so the panel still gets its own release.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease)
      form_.epImagePanel1MouseUp(*static_cast<QMouseEvent*>(event));
    return QObject::eventFilter(watched, event);
  }

 private:
  TMainForm& form_;
};

}  // namespace

// Paintbox3 shares PaintBox2's move handler but has its own release and no press handler. The
// click filter is parented to epImagePanel1, so it is deleted with the panel.
void TMainForm::buildLocatorControls() {
  Button19->OnMouseDown = [this](QMouseEvent& event) { Button19MouseDown(event); };
  Button19->OnMouseMove = [this](QMouseEvent& event) { Button19MouseMove(event); };
  Button19->OnMouseUp = [this](QMouseEvent&) { Button19MouseUp(); };
  Button21->OnMouseDown = [this](QMouseEvent& event) { Button21MouseDown(event); };
  Button21->OnMouseMove = [this](QMouseEvent& event) { Button21MouseMove(event); };
  Button21->OnMouseUp = [this](QMouseEvent&) { Button21MouseUp(); };
  PaintBox2->OnMouseDown = [this](QMouseEvent& event) { PaintBox2MouseDown(event); };
  PaintBox2->OnMouseMove = [this](QMouseEvent& event) { PaintBox2MouseMove(event); };
  PaintBox2->OnMouseUp = [this](QMouseEvent& event) { PaintBox2MouseUp(event); };
  PaintBox2->OnDblClick = [this](QMouseEvent&) { PaintBox2DblClick(); };
  Paintbox3->OnMouseMove = [this](QMouseEvent& event) { PaintBox2MouseMove(event); };
  Paintbox3->OnMouseUp = [this](QMouseEvent& event) { PaintBox3MouseUp(event); };
  epImagePanel1->installEventFilter(new WorkAreaClicks(*this, epImagePanel1));
  buildKeyPreview();
}

// ---- The locator buttons ----

void TMainForm::Button19MouseDown(QMouseEvent& event) {
  // Only a left press starts a drag. Both buttons share one dragging flag, and either release
  // clears it whatever the button.
  if (event.button() == Qt::LeftButton) editor::LocatorDragging = true;
}

void TMainForm::Button19MouseMove(QMouseEvent& event) {
  if (!editor::LocatorDragging) return;
  // The model returns the new x from the button's x, the mouse x inside the button and Paintbox1's
  // left; the button's y never changes.
  Button19->move(editor::dragLeftLocatorButton(Button19->x(), mouseX(event), Paintbox1->x()),
                 Button19->y());
}

void TMainForm::Button21MouseDown(QMouseEvent& event) {
  if (event.button() == Qt::LeftButton) editor::LocatorDragging = true;
}

void TMainForm::Button21MouseMove(QMouseEvent& event) {
  if (!editor::LocatorDragging) return;
  Button21->move(editor::dragRightLocatorButton(Button21->x(), mouseX(event)), Button21->y());
}

// The flag is cleared first, then the button snaps to the model's place, then the model finishes
// the drop with the player and the window.
void TMainForm::Button19MouseUp() {
  editor::LocatorDragging = false;
  dropLeftLocatorButton();
  finishLocatorButtonDrop();
}

void TMainForm::Button21MouseUp() {
  editor::LocatorDragging = false;
  dropRightLocatorButton();
  finishLocatorButtonDrop();
}

void TMainForm::finishLocatorButtonDrop() {
  editor::finishLocatorDrop(*player_, *this);
  // The keys go to the window again after a drag.
  activateWindow();
  setFocus(Qt::OtherFocusReason);
}

// A window that has no width yet has no scale to read a button's place by.
void TMainForm::dropLeftLocatorButton() {
  const int W = Paintbox1->width();
  if (W <= 0 || doc::ViewLength <= 0) return;
  const int left = Paintbox1->x();
  // The model works in offsets from the waveform's left edge. With Paintbox1 at x 2 and the button
  // at 102, the offset passed is 100, and the returned offset is added back to 2.
  const int offset = editor::dropLeftLocator(Button19->x() - left, W);
  Button19->move(left + offset, Button19->y());
}

void TMainForm::dropRightLocatorButton() {
  const int W = Paintbox1->width();
  if (W <= 0 || doc::ViewLength <= 0) return;
  const int left = Paintbox1->x();
  // The right button is measured by its right edge. With left 2, the button at 500 and a width of
  // 16, the value passed is 514; a returned offset o puts the button at 2 + o - 16, so its right
  // edge lands on o.
  const int offset = editor::dropRightLocator(Button21->x() - left + Button21->width(), W);
  Button21->move(left + offset - Button21->width(), Button21->y());
}

void TMainForm::epImagePanel1MouseUp(QMouseEvent& event) {
  const int barStripBottom = PaintBox2->y() + PaintBox2->height();
  const bool ctrl = event.modifiers().testFlag(Qt::ControlModifier);
  // The strip's bottom lets the model judge the click by its height. An empty result means this
  // click places no locator.
  const std::optional<editor::LocatorPlacement> placement =
      editor::ctrlClickPlacement(ctrl, event.button() == Qt::LeftButton,
                                 mouseX(event) - Paintbox1->x(), mouseY(event), barStripBottom);
  if (!placement) return;
  // The left button's left edge, or the right button's right edge, goes to the click. The same
  // release path as a drag then snaps and finishes it. The button is shown because
  // placeLocatorButtons may have hidden it.
  const int x = Paintbox1->x() + placement->offset;
  if (placement->left) {
    Button19->move(x, Button19->y());
    Button19MouseUp();
    Button19->show();
  } else {
    Button21->move(x - Button21->width(), Button21->y());
    Button21MouseUp();
    Button21->show();
  }
}

void TMainForm::showLocatorButtonsInView() {
  placeLocatorButtons(editor::locatorButtons(Paintbox1->width()));
}

// ---- The bar strip ----

editor::BarStrip TMainForm::barStrip() const {
  // The model gets the waveform's width, the strip's size and whether the selection bar is ticked,
  // all read fresh on each call.
  return {Paintbox1->width(), PaintBox2->width(), PaintBox2->height(),
          commandChecked("SelectionBar1")};
}

void TMainForm::afterRegionBarMove() {
  // The status caption changes only during a region zoom drag; the locators and the waveform
  // follow every view change.
  if (editor::RegionZoomDrag)
    StatusPanel(3)->setText(QString::fromStdString(editor::zoomInCaption(doc::ZoomFactor)));
  showLocatorButtonsInView();
  RenderWave();
}

void TMainForm::runBarCommand(editor::BarCommand command) {
  // Any command other than these two does nothing.
  if (command == editor::BarCommand::ZoomToSegment) PopUpZtsClick();
  if (command == editor::BarCommand::ZoomWhole) PopUp11Click();
}

void TMainForm::PaintBox2MouseDown(QMouseEvent& event) {
  editor::regionBarDown(event.buttons().testFlag(Qt::LeftButton),
                        event.buttons().testFlag(Qt::RightButton), mouseX(event), mouseY(event),
                        barStrip());
  // The press may set a cursor number in the model; only number 4 is taken from DataModule1 here.
  // The release puts the default cursor back.
  if (editor::RegionBarCursor == 4) PaintBox2->setCursor(DataModule1->cursor(4));
}

void TMainForm::PaintBox2MouseMove(QMouseEvent& event) {
  const bool changed = editor::regionBarMove(mouseX(event), barStrip());
  // The add tool's guide line goes while the mouse is off the waveform.
  if (editor::CurrentTool == 1) {
    // The guide line's x is set one column past the waveform's width, outside the picture.
    doc::AddLineX = Paintbox1->width() + 1;
    Paintbox1->update();
  }
  if (changed) afterRegionBarMove();
}

void TMainForm::PaintBox2MouseUp(QMouseEvent& event) {
  // Without a loaded file the release does nothing at all.
  if (!doc::FileLoaded) return;
  const editor::BarRelease release =
      editor::regionBarUp(event.button() == Qt::LeftButton, mouseX(event), barStrip());
  runBarCommand(release.command);
  if (release.viewChanged) afterRegionBarMove();
  PaintBox2->unsetCursor();
  drawBarStrips();
}

void TMainForm::PaintBox3MouseUp(QMouseEvent& event) {
  // Only the left-button flag, the mouse x and the waveform's width reach the top bar's model; its
  // command runs like one from the strip.
  runBarCommand(editor::topBarUp(event.button() == Qt::LeftButton, mouseX(event),
                                 Paintbox1->width()));
}

void TMainForm::PaintBox2DblClick() {}
