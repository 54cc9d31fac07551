/*
 * Lets a script read and set a QDialog's controls by object name, and run or end the dialog.
 * Controls are found among the dialog's descendants, limited to the supported widget kinds and to
 * names that do not start with "qt_". Values travel as text: edits and combo boxes as their text,
 * spin boxes and sliders as whole numbers, lists as item text, checkable buttons as "1" or "0",
 * and plain buttons answer "click". Setting a value also emits the signal a user's action would,
 * so the dialog's own handlers run.
 */
#include "platform/forms/QtModalDialogs.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

namespace platform {

namespace {

// Qt's own parts (a spin box's line edit) carry names beginning with "qt_".
bool isControl(const QWidget* widget) {
  // The name is checked before the kind, so a spin box's inner line edit is never taken for a
  // control.
  if (widget->objectName().startsWith("qt_")) return false;
  return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractButton*>(widget) ||
         qobject_cast<const QListWidget*>(widget) ||
         qobject_cast<const QComboBox*>(widget) || qobject_cast<const QSpinBox*>(widget) ||
         qobject_cast<const QSlider*>(widget);
}

std::optional<int> wholeNumber(std::string_view text) {
  bool ok = false;
  const int value = QString::fromUtf8(text.data(), qsizetype(text.size())).toInt(&ok);
  if (!ok) return std::nullopt;
  return value;
}

template <class Range>
bool setInRange(Range* range, std::string_view text) {
  const std::optional<int> value = wholeNumber(text);
  // Out-of-range or non-numeric text is refused, not clamped: a spin box from 0 to 10 refuses both
  // "11" and "ten".
  if (!value || *value < range->minimum() || *value > range->maximum()) return false;
  range->setValue(*value);
  return true;
}

}  // namespace

QtDialogControls::QtDialogControls(QDialog& dialog, std::string name, QAbstractButton* okButton)
    : dialog_(dialog), name_(std::move(name)), okButton_(okButton) {}

QWidget* QtDialogControls::control(std::string_view name) const {
  const QString wanted = QString::fromUtf8(name.data(), qsizetype(name.size()));
  // The first matching descendant in findChildren order wins; a child of an unsupported kind is
  // skipped.
  for (QWidget* widget : dialog_.findChildren<QWidget*>(wanted))
    if (isControl(widget)) return widget;
  return nullptr;
}

std::vector<std::string> QtDialogControls::controlNames() const {
  std::vector<std::string> names;
  // Unnamed widgets and plain push buttons are left out, though setControlValue can still click a
  // named button.
  for (const QWidget* widget : dialog_.findChildren<QWidget*>())
    if (isControl(widget) && !widget->objectName().isEmpty() &&
        !(qobject_cast<const QAbstractButton*>(widget) &&
          !qobject_cast<const QAbstractButton*>(widget)->isCheckable()))
      names.push_back(widget->objectName().toStdString());
  return names;
}

std::optional<std::string> QtDialogControls::controlValue(std::string_view name) const {
  QWidget* widget = control(name);
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text().toStdString();
  if (auto* box = qobject_cast<QComboBox*>(widget)) return box->currentText().toStdString();
  if (auto* spin = qobject_cast<QSpinBox*>(widget)) return std::to_string(spin->value());
  if (auto* slider = qobject_cast<QSlider*>(widget)) return std::to_string(slider->value());
  if (auto* list = qobject_cast<QListWidget*>(widget))
    return list->currentItem() ? list->currentItem()->text().toStdString() : std::string();
  if (auto* button = qobject_cast<QAbstractButton*>(widget))
    return button->isChecked() ? "1" : "0";
  // An unknown name gives a null widget, which fails every cast and ends here.
  return std::nullopt;
}

bool QtDialogControls::setControlValue(std::string_view name, std::string_view value) {
  QWidget* widget = control(name);
  // A disabled control refuses any value, as a user could not change it.
  if (!widget || !widget->isEnabled()) return false;
  const QString text = QString::fromUtf8(value.data(), qsizetype(value.size()));
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    if (edit->isReadOnly()) return false;
    edit->setText(text);
    // setText does not emit textEdited, so it is emitted by hand for slots that react to typing.
    emit edit->textEdited(text);
    return true;
  }
  if (auto* box = qobject_cast<QComboBox*>(widget)) {
    const int index = box->findText(text, Qt::MatchExactly);
    if (index < 0) {
      // Text that is not in the list can only be typed into an editable box, and nothing is
      // activated then.
      if (!box->isEditable()) return false;
      box->setEditText(text);
      return true;
    }
    box->setCurrentIndex(index);
    // setCurrentIndex alone does not emit activated, the signal of a user's choice.
    emit box->activated(index);
    return true;
  }
  if (auto* spin = qobject_cast<QSpinBox*>(widget)) return setInRange(spin, value);
  if (auto* slider = qobject_cast<QSlider*>(widget)) return setInRange(slider, value);
  if (auto* list = qobject_cast<QListWidget*>(widget)) {
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    if (found.isEmpty()) return false;
    list->setCurrentItem(found.front());
    // Emitted by hand, as for a user's click, so the list's handlers run.
    emit list->itemClicked(found.front());
    return true;
  }
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    if (!button->isCheckable()) {
      // Only "click" presses a plain button.
      if (value != "click") return false;
      button->click();
      return true;
    }
    if (value != "1" && value != "0") return false;
    // The button is clicked only when its state must change, so its handlers run as for a user;
    // "1" on a checked box succeeds and does nothing.
    if (button->isChecked() != (value == "1")) button->click();
    return true;
  }
  return false;
}

// A dialog given no OK button counts as always able to accept.
bool QtDialogControls::okEnabled() const { return !okButton_ || okButton_->isEnabled(); }

DialogResult QtDialogControls::runModal() {
  // exec blocks until accept or reject; any result but Accepted counts as Cancel.
  return dialog_.exec() == QDialog::Accepted ? DialogResult::Ok : DialogResult::Cancel;
}

void QtDialogControls::end(DialogResult result) {
  // Closing through accept or reject makes a running exec in runModal return with the matching
  // result.
  if (result == DialogResult::Ok)
    dialog_.accept();
  else
    dialog_.reject();
}

}  // namespace platform
