#include "platform/forms/QtMessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QKeyEvent>
#include <QPushButton>

#include <map>

namespace platform {

namespace {

QMessageBox::Icon qtIcon(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::Information: return QMessageBox::Information;
    case BoxIcon::Warning: return QMessageBox::Warning;
    case BoxIcon::Error: return QMessageBox::Critical;
    case BoxIcon::Question: return QMessageBox::Question;
    case BoxIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButton qtButton(BoxButton button) {
  switch (button) {
    case BoxButton::Ok: return QMessageBox::Ok;
    case BoxButton::Cancel: return QMessageBox::Cancel;
    case BoxButton::Yes: return QMessageBox::Yes;
    case BoxButton::No: return QMessageBox::No;
    case BoxButton::Abort: return QMessageBox::Abort;
    case BoxButton::Retry: return QMessageBox::Retry;
    case BoxButton::Ignore: return QMessageBox::Ignore;
  }
  return QMessageBox::Ok;
}

// Swallows Esc for boxes whose questions have no Cancel.
class EscapeFilter : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
      return true;
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

BoxButton QtMessageBoxes::ask(const BoxRequest& request) {
  QString text = QString::fromStdString(request.text);
  text.replace("\r\n", "\n");

  QMessageBox box(qtIcon(request.icon), QString::fromStdString(request.caption), text,
                  QMessageBox::NoButton, QApplication::activeWindow());
  std::map<QAbstractButton*, BoxButton> answers;
  for (BoxButton b : request.buttons) answers[box.addButton(qtButton(b))] = b;

  // Esc answers Cancel where there is one, else OK when it is the only button; otherwise
  // it does nothing (Qt would pick No on its own).
  QAbstractButton* escape = nullptr;
  for (auto& [qt, ours] : answers) {
    if (ours == BoxButton::Cancel) escape = qt;
  }
  if (!escape && request.buttons.size() == 1 && request.buttons[0] == BoxButton::Ok)
    escape = answers.begin()->first;
  EscapeFilter filter;
  if (escape)
    box.setEscapeButton(escape);
  else
    box.installEventFilter(&filter);

  box.exec();
  auto it = answers.find(box.clickedButton());
  if (it != answers.end()) return it->second;
  return request.buttons.front();
}

}  // namespace platform
