/*
 * Implements the modal Sensitivity dialog, a three-character field. Each time the dialog shows,
 * the field is refilled from the current Threshold as a percentage and fully selected. It is
 * applied only when Enter is pressed on text that sensitivityFieldValue accepts.
 */
#include "analysis/forms/senform.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include "analysis/Document.h"
#include "analysis/Sensitivity.h"

namespace analysis {

TSForm::TSForm(QWidget* owner) : QDialog(owner), field_(new QLineEdit(this)) {
  setWindowTitle("Sensitivity");
  field_->setMaxLength(3);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(field_);
  connect(field_, &QLineEdit::textChanged, this, &TSForm::fieldChanged);
  connect(field_, &QLineEdit::returnPressed, this, &TSForm::enterPressed);
}

void TSForm::showEvent(QShowEvent* event) {
  field_->setText(QString::number(sensitivityPercent(doc::Threshold)));
  field_->selectAll();
  field_->setFocus();
  QDialog::showEvent(event);
}

void TSForm::keyPressEvent(QKeyEvent* event) {
  // Enter belongs to the field; the dialog's own default would close it.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
  QDialog::keyPressEvent(event);
}

void TSForm::fieldChanged(const QString& text) {
  // Only records whether the text parses, for valid(). Nothing is applied while typing.
  valid_ = sensitivityFieldValue(text.toStdString()).has_value();
}

void TSForm::enterPressed() {
  const std::optional<int> percent = sensitivityFieldValue(field_->text().toStdString());
  // Unparseable text keeps the dialog open with nothing applied.
  if (!percent) return;
  applySensitivity(*percent);
  accept();
}

void Label2DblClick(QWidget* owner) {
  // With no file loaded the command does nothing, so no dialog appears.
  if (!doc::FileLoaded) return;
  TSForm form(owner);
  form.exec();
}

}  // namespace analysis
