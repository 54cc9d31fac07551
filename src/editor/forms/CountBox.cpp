#include "editor/forms/CountBox.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <utility>

CountBox::CountBox(QWidget* parent, std::function<void()> handBack)
    : QSpinBox(parent), handBack_(std::move(handBack)) {
  setFocusPolicy(Qt::ClickFocus);
  // The number applies when it is finished, not digit by digit.
  setKeyboardTracking(false);
}

void CountBox::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape: {
      lineEdit()->setText(textFromValue(value()));
      event->accept();
      handBack_();
      return;
    }
    case Qt::Key_Enter:
    case Qt::Key_Return:
      QSpinBox::keyPressEvent(event);  // applies the text
      event->accept();
      handBack_();
      return;
    default:
      break;
  }
  QSpinBox::keyPressEvent(event);
  // A key the box has no use for ("+", a letter) is not a command of the window either.
  const bool typed = !event->text().isEmpty() &&
                     !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
  if (typed) event->accept();
}
