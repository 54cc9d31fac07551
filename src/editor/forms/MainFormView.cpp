// The main window's zoom, wheel and channel-view handlers: each builds the view model
// over the window and runs one command.

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>

#include "editor/DrawBars.h"
#include "editor/ViewModel.h"
#include "editor/forms/FormView.h"
#include "editor/forms/LocatorButton.h"
#include "editor/forms/MainForm.h"
#include "editor/forms/WaveBox.h"

void TMainForm::PopupZinClick() { FormView(*this).model().ZoomIn(); }
void TMainForm::PopUpZoutClick() { FormView(*this).model().ZoomOut(); }
void TMainForm::PopUp11Click() { FormView(*this).model().ZoomWhole(); }
void TMainForm::PopUpZtsClick() { FormView(*this).model().ZoomToSegment(); }
void TMainForm::LeftChannelClick() { FormView(*this).model().ChannelItemClicked(true); }
void TMainForm::RightChannelClick() { FormView(*this).model().ChannelItemClicked(false); }
// The items keep their crossed names: LR1 "L + R" runs LR2Click, LR2 "L / R" LR1Click.
// A point edit's index or table belongs to the view it was made in: the user's switch
// leaves it nothing to undo.
void TMainForm::LR1Click() {
  FormView view(*this);
  view.undo().channelViewChanged();
  view.model().SplitChannels();
}
void TMainForm::LR2Click() {
  FormView view(*this);
  view.undo().channelViewChanged();
  view.model().LinkChannels(false);
}
void TMainForm::LR2ClickFromPlayButton() { FormView(*this).model().LinkChannels(true); }
void TMainForm::CButtonClick() { TrackBar1Change(); }

// Turns over the work area scroll the view, once each: the event is consumed, so Qt
// does not hand it on to the boxes' parents. Elsewhere the wheel keeps its own use.
bool TMainForm::WheelHook(QObject* watched, QWheelEvent* event) {
  if (watched != Paintbox1 && watched != PaintBox2 && watched != Paintbox3) return false;
  FormView(*this).model().Wheel(event->angleDelta().y());
  event->accept();
  return true;
}

// A click on the button's face refilters; its arrow opens the channel menu.
void TMainForm::buildChannelButton() {
  auto* button = qobject_cast<QToolButton*>(toolbar("Panel3")->widgetForAction(action("CButton")));
  if (!button) return;
  button->setMenu(menu("PopupMenu3"));
  button->setPopupMode(QToolButton::MenuButtonPopup);
}

// Only QWidget's own calls: the buttons may be any widget.
void TMainForm::placeLocatorButtons(const editor::LocatorButtons& place) {
  QWidget* left = Button19;
  QWidget* right = Button21;
  left->move(Paintbox1->x() + place.leftX, left->y());
  right->move(Paintbox1->x() + place.rightX - right->width(), right->y());
  left->setVisible(place.leftVisible);
  right->setVisible(place.rightVisible);
}

void TMainForm::drawBarStrips() {
  fillDisplay();
  editor::DrawBars(display_);
  PaintBox2->update();
  Paintbox3->update();
}

void TMainForm::setTopBarHeight(int height) {
  Paintbox3->resize(Paintbox3->width(), height);
  Paintbox3->setVisible(height > 0);
}
