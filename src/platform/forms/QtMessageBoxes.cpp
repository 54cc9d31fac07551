/*
 * Asks a question with a QMessageBox. Our icon and button kinds are mapped to Qt's, the requested
 * buttons are added in order, and the kind of the clicked button is returned. The first button is
 * the default, and escapeAnswer picks the button Esc presses. When it picks none, a filter
 * swallows both Esc and closing the window. A box that ends with no known button clicked answers
 * with cautiousAnswer.
 */
#include "platform/forms/QtMessageBoxes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

#include <map>
#include <optional>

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
  // None, and any value outside the enum, show no icon.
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
  // Reached only for a value outside the enum.
  return QMessageBox::Ok;
}

// Our texts break lines with "\r\n"; a label wants "\n".
QString displayText(const std::string& text) {
  QString shown = QString::fromStdString(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // A lone "\r" becomes a break too. Pairs are replaced first, so "\r\n" does not give two breaks.
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return shown;
}

// For a box that Esc must not answer: Qt would pick No or Abort by itself, and closing
// the window would give the same answer, so both are swallowed.
class NoEscapeFilter : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Ignoring and consuming the Close event keeps the box open when its window is closed.
    if (event->type() == QEvent::Close) {
      event->ignore();
      return true;
    }
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel))
      return true;
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

BoxButton QtMessageBoxes::ask(const BoxRequest& request) {
  QMessageBox box(qtIcon(request.icon), QString::fromStdString(request.caption),
                  displayText(request.text), QMessageBox::NoButton,
                  QApplication::activeWindow());
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
  // The option exists only from Qt 6.6 on, hence the guard.
  box.setOption(QMessageBox::Option::DontUseNativeDialog);
#endif
  // File names may hold '<' or '&': never read a message as markup.
  box.setTextFormat(Qt::PlainText);

  // clickedButton returns Qt's widget, so each added button is mapped back to our kind.
  std::map<QAbstractButton*, BoxButton> answers;
  QAbstractButton* escape = nullptr;
  const std::optional<BoxButton> escapeWith = escapeAnswer(request.buttons);
  for (const BoxButton button : request.buttons) {
    QPushButton* const added = box.addButton(qtButton(button));
    answers[added] = button;
    if (escapeWith == button) escape = added;
  }
  // setDefaultButton takes the standard button and finds the one added for it.
  if (!request.buttons.empty()) box.setDefaultButton(qtButton(request.buttons[0]));

  // Declared here so that it lasts until exec returns.
  NoEscapeFilter filter;
  if (escape)
    box.setEscapeButton(escape);
  else
    box.installEventFilter(&filter);

  box.exec();
  const auto it = answers.find(box.clickedButton());
  // With no known button clicked, cautiousAnswer picks among the buttons offered.
  return it != answers.end() ? it->second : cautiousAnswer(request.buttons);
}

}  // namespace platform
