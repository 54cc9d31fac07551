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
#include "editor/forms/LocatorButton.h"
#include "editor/forms/MainForm.h"
#include "editor/forms/WaveBox.h"

namespace {

// The window as the view commands see it; the window is their transport itself.
class FormView final : public editor::ViewWindow {
 public:
  explicit FormView(TMainForm& form) : form_(form) {}

  int waveWidth() const override { return form_.waveBox()->width(); }
  void placeLocatorButtons(const editor::LocatorButtons& place) override {
    form_.placeLocatorButtons(place);
  }
  void DrawBars() override { form_.drawBarStrips(); }
  void setTopBarHeight(int height) override { form_.setTopBarHeight(height); }
  void setChannelCaption(const std::string& text) override {
    form_.action("CButton")->setText(QString::fromStdString(text));
  }

  editor::ViewModel model() { return editor::ViewModel(form_, form_, *this); }

 private:
  TMainForm& form_;
};

}  // namespace

void TMainForm::PopupZinClick() { FormView(*this).model().ZoomIn(); }
void TMainForm::PopUpZoutClick() { FormView(*this).model().ZoomOut(); }
void TMainForm::PopUp11Click() { FormView(*this).model().ZoomWhole(); }
void TMainForm::PopUpZtsClick() { FormView(*this).model().ZoomToSegment(); }
void TMainForm::LeftChannelClick() { FormView(*this).model().ChannelItemClicked(true); }
void TMainForm::RightChannelClick() { FormView(*this).model().ChannelItemClicked(false); }
// The items keep their crossed names: LR1 "L + R" runs LR2Click, LR2 "L / R" LR1Click.
void TMainForm::LR1Click() { FormView(*this).model().SplitChannels(); }
void TMainForm::LR2Click() { FormView(*this).model().LinkChannels(false); }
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
