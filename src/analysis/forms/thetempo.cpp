/*
 * Implements the modal Change bars and beats dialog, with a Bars field and a Beats field, each
 * beside an up and a down button. Showing the dialog refills both fields from the document host's
 * captions and focuses the field chosen by the command that opened it. tempoFields parses the two
 * texts together. Enter applies a valid pair and closes the dialog. Any reject, whether Esc or the
 * close box, also applies a valid pair and turns into an accept. Only an invalid pair closes
 * without applying.
 */
#include "analysis/forms/thetempo.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

#include "analysis/Document.h"
#include "analysis/DocumentHost.h"
#include "analysis/NumberText.h"
#include "analysis/Tempo.h"

namespace analysis {

namespace {

// The up-down beside a field: steps a whole number, never below 0.
void stepField(QLineEdit* field, int delta) {
  const std::optional<int32_t> value = parseWholeNumber(field->text().toStdString());
  if (!value) return;
  // The sum is widened to 64 bits so stepping up from the largest 32-bit value cannot overflow.
  // Stepping down from "0" gives max(-1, 0) = 0, so the field stays at 0. Text that does not parse
  // is left untouched.
  field->setText(QString::number(std::max<int64_t>(int64_t(*value) + delta, 0)));
}

void openTempoDialog(QWidget* owner, TTpoForm::Field active) {
  if (!doc::FileLoaded) return;
  TTpoForm form(owner, active);
  form.exec();
}

}  // namespace

TTpoForm::TTpoForm(QWidget* owner, Field active) : QDialog(owner), active_(active) {
  setWindowTitle("Change bars and beats");
  // The layout becomes the dialog's own through its parent. addField fetches it with layout(), so
  // it must exist before the two addField calls.
  new QGridLayout(this);
  bars_ = addField("Bars", 0);
  beats_ = addField("Beats", 1);
}

QLineEdit* TTpoForm::addField(const QString& label, int row) {
  auto* grid = static_cast<QGridLayout*>(layout());
  auto* field = new QLineEdit(this);
  auto* up = new QToolButton(this);
  auto* down = new QToolButton(this);
  up->setArrowType(Qt::UpArrow);
  down->setArrowType(Qt::DownArrow);
  up->setObjectName(label + "Up");
  down->setObjectName(label + "Down");
  grid->addWidget(new QLabel(label, this), row, 0);
  grid->addWidget(field, row, 1);
  grid->addWidget(up, row, 2);
  grid->addWidget(down, row, 3);
  connect(field, &QLineEdit::textChanged, this, &TTpoForm::fieldsChanged);
  connect(field, &QLineEdit::returnPressed, this, &TTpoForm::enterPressed);
  // The lambdas capture the field pointer, so each arrow steps only its own row's field.
  connect(up, &QToolButton::clicked, this, [field] { stepField(field, 1); });
  connect(down, &QToolButton::clicked, this, [field] { stepField(field, -1); });
  return field;
}

void TTpoForm::showEvent(QShowEvent* event) {
  DocumentHost& host = documentHost();
  bars_->setText(QString::fromStdString(host.barsCaption()));
  beats_->setText(QString::fromStdString(host.beatsCaption()));
  // Both fields are selected, so whichever one takes focus starts with its whole text selected.
  bars_->selectAll();
  beats_->selectAll();
  (active_ == Field::Beats ? beats_ : bars_)->setFocus();
  QDialog::showEvent(event);
}

void TTpoForm::keyPressEvent(QKeyEvent* event) {
  // Enter belongs to the fields; the dialog's own default would close it.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
  QDialog::keyPressEvent(event);
}

void TTpoForm::fieldsChanged() {
  valid_ = tempoFields(bars_->text().toStdString(), beats_->text().toStdString()).has_value();
}

bool TTpoForm::apply() {
  const std::optional<BarsAndBeats> values =
      tempoFields(bars_->text().toStdString(), beats_->text().toStdString());
  if (!values) return false;
  applyTempoFields(*values);
  return true;
}

void TTpoForm::enterPressed() {
  if (apply()) accept();
}

void TTpoForm::reject() {
  // A valid pair is applied and the close becomes an accept. With an invalid pair, the close is an
  // ordinary reject.
  if (apply()) {
    accept();
    return;
  }
  QDialog::reject();
}

void ShowTempo1Click(QWidget* owner) { openTempoDialog(owner, TTpoForm::Field::Bars); }
void Panel8DblClick(QWidget* owner) { openTempoDialog(owner, TTpoForm::Field::Bars); }
void Panel5DblClick(QWidget* owner) { openTempoDialog(owner, TTpoForm::Field::Beats); }

}  // namespace analysis
