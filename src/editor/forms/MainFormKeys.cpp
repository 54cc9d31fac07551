// The window's key preview: single keys typed anywhere in the window go to the key
// model first and then on to the control that has the focus. Keys held with Ctrl or
// Alt are left to the shortcuts (Ctrl+1 and Ctrl+2 are the channel items).

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>

#include "analysis/Document.h"
#include "editor/EditState.h"
#include "editor/KeyCommands.h"
#include "editor/MouseTools.h"
#include "editor/forms/MainForm.h"
#include "editor/forms/WaveBox.h"

class TMainForm::KeyWindow final : public editor::KeyHost {
 public:
  explicit KeyWindow(TMainForm& form) : form_(form) {}

  bool fileMenuEnabled() const override {
    const QMenu* file = form_.menu("FileItem");
    return form_.isEnabled() && file && file->menuAction()->isEnabled();
  }
  void clickCommand(std::string_view name) override {
    if (QAction* item = form_.action(std::string(name))) item->trigger();
  }
  bool commandEnabled(std::string_view name) const override {
    const QAction* item = form_.action(std::string(name));
    return item && item->isEnabled();
  }
  void pressSelectedButton() override {
    if (QAction* item = form_.action("button4"); item && item->isCheckable())
      item->setChecked(true);
  }
  // The guide line is overlay state; the paint draws it.
  void drawAddGuideLine() override {
    editor::showGuideLine(form_.mouseContext(), editor::MouseX, editor::MouseY);
    form_.Paintbox1->update();
  }
  void processPendingMessages() override { QCoreApplication::processEvents(); }
  void erasePlayCursor() override { form_.erasePlayCursor(); }
  void DrawBars() override { form_.drawBarStrips(); }
  void resetTransport() override {
    for (const char* name : {"Button3", "button4", "Button20"}) form_.setCommandEnabled(name, true);
    form_.releasePlayButtons();
    doc::LoopPlaying = false;
    doc::CursorRunning = false;
    form_.setCursorTimerInterval(5);
  }

 private:
  TMainForm& form_;
};

namespace {

bool heldWithCtrlOrAlt(const QKeyEvent& key) {
  return key.modifiers() & (Qt::ControlModifier | Qt::AltModifier);
}

class KeyPreview final : public QObject {
 public:
  KeyPreview(TMainForm& form) : QObject(&form), form_(form) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress: {
        const auto& key = *static_cast<QKeyEvent*>(event);
        form_.FormKeyDown(key.modifiers());
        const QString text = key.text();
        if (text.size() == 1 && text[0].unicode() < 128 && !heldWithCtrlOrAlt(key))
          form_.FormKeyPress(char(text[0].unicode()));
        break;
      }
      case QEvent::KeyRelease: {
        // X11 reports the release of Ctrl itself with Ctrl still among the modifiers.
        const auto& key = *static_cast<QKeyEvent*>(event);
        Qt::KeyboardModifiers held = key.modifiers();
        if (key.key() == Qt::Key_Control) held &= ~Qt::KeyboardModifiers(Qt::ControlModifier);
        form_.FormKeyUp(held);
        break;
      }
      case QEvent::WindowDeactivate:
      case QEvent::FocusOut:
        editor::CtrlDown = false;
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  TMainForm& form_;
};

}  // namespace

void TMainForm::buildKeyPreview() {
  keyWindow_ = std::make_shared<KeyWindow>(*this);
  installEventFilter(new KeyPreview(*this));
}

void TMainForm::FormKeyPress(char Key) {
  editor::FormKeyPress(Key, {*keyWindow_, *this, *player_, Paintbox1->width(),
                             Paintbox1->height()});
}

void TMainForm::FormKeyDown(Qt::KeyboardModifiers Shift) {
  if (Shift.testFlag(Qt::ControlModifier)) editor::CtrlDown = true;
}

void TMainForm::FormKeyUp(Qt::KeyboardModifiers Shift) {
  if (!Shift.testFlag(Qt::ControlModifier) && editor::CtrlDown) editor::CtrlDown = false;
}
