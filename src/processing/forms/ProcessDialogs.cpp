/*
 * Builds the option dialogs for normalise, quantise, convert channels and sample rate, plus the
 * helpers that make each one a modal tool window centred on the primary screen. Each constructor
 * lays out its controls, wires OK to accept and Cancel to reject, and centres the finished layout.
 * Each FormShow runs before the dialog opens: it refills or re-checks controls and asks the main
 * window to repaint the play-cursor column. askProcessDialog hands a built dialog to the modal
 * dialog service by name and reports whether the answer was OK.
 */
#include "processing/forms/ProcessDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QVBoxLayout>

#include "platform/forms/QtModalDialogs.h"
#include "platform/forms/SliderReading.h"
#include "processing/ProcessOptions.h"

// With Qt::CustomizeWindowHint and only WindowTitleHint, the title bar shows no minimise, maximise
// or close button, so the dialog is answered through its own buttons.
void asToolWindow(QDialog& dialog, const char* name, const char* caption) {
  dialog.setObjectName(name);
  dialog.setWindowTitle(caption);
  dialog.setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  dialog.setModal(true);
}

// adjustSize comes first so rect() holds the laid-out size; centring before it would use the
// default size. With no primary screen the dialog stays where Qt places it.
void centreOnScreen(QDialog& dialog) {
  dialog.adjustSize();
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    dialog.move(screen->availableGeometry().center() - dialog.rect().center());
}

namespace {

// A null hint leaves the button with no tooltip.
QPushButton* button(QWidget* parent, const char* name, const char* caption, const char* hint) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  if (hint) b->setToolTip(hint);
  return b;
}

// The OK / Cancel row under the dialog's controls.
void addButtons(QVBoxLayout* layout, QPushButton* ok, QPushButton* cancel) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(cancel);
  layout->addLayout(row);
  // window() is read when the connection is made, so both buttons must already be children of the
  // QDialog they close; the constructors create them with the dialog as parent before calling
  // this.
  QObject::connect(ok, &QPushButton::clicked, ok->window(), [w = static_cast<QDialog*>(ok->window())] { w->accept(); });
  QObject::connect(cancel, &QPushButton::clicked, cancel->window(), [w = static_cast<QDialog*>(cancel->window())] { w->reject(); });
}

}  // namespace

// OK starts enabled only if the initial "100" parses, because Edit1Change runs once at the end as
// well as on every edit.
TNormForm::TNormForm() {
  asToolWindow(*this, "NormForm", "Normalise");
  auto* layout = new QVBoxLayout(this);
  auto* panel = new QHBoxLayout;
  panel->addWidget(new QLabel("Normalise to:", this));
  Edit1 = new QLineEdit("100", this);
  Edit1->setObjectName("Edit1");
  Edit1->setToolTip("Select % to quantise sample to");
  panel->addWidget(Edit1);
  panel->addWidget(new QLabel("%", this));
  layout->addLayout(panel);
  CheckBox1 = new QCheckBox("Re-cut sample", this);
  CheckBox1->setObjectName("CheckBox1");
  CheckBox1->setToolTip("Recut sample after normalisation");
  CheckBox1->setChecked(true);
  CheckBox2 = new QCheckBox("D.C. center", this);
  CheckBox2->setObjectName("CheckBox2");
  CheckBox2->setToolTip("Center sample on 0");
  CheckBox2->setChecked(true);
  layout->addWidget(CheckBox1);
  layout->addWidget(CheckBox2);
  Button1 = button(this, "Button1", "OK", "Normalise sample");
  Button2 = button(this, "Button2", "Cancel", nullptr);
  // Enter closes with OK while OK is enabled.
  Button1->setDefault(true);
  addButtons(layout, Button1, Button2);
  connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
  // Sets OK's state for the starting text, since textChanged has not fired yet.
  Edit1Change();
  centreOnScreen(*this);
}

// Nothing to refill here; the edit and the check boxes keep their last values between shows.
void TNormForm::FormShow() { paintPlayCursorColumn(); }

void TNormForm::Edit1Change() {
  // Empty or unparsable text disables OK, and with it the Enter key, since OK is the default
  // button.
  Button1->setEnabled(processing::parsePercent(Edit1->text().toStdString()).has_value());
}

TBitForm::TBitForm() {
  asToolWindow(*this, "BitForm", "Quantise");
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox("Quantise level:", this);
  auto* lines = new QVBoxLayout(group);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel("High", group));
  // Position 0 is the "High" end and 8 the "Low" end; it starts in the middle at 4.
  TrackBar1 = new QSlider(Qt::Horizontal, group);
  TrackBar1->setObjectName("TrackBar1");
  TrackBar1->setRange(0, 8);
  TrackBar1->setValue(4);
  TrackBar1->setToolTip("Select level of quantise quantise to apply");
  row->addWidget(TrackBar1);
  row->addWidget(new QLabel("Low", group));
  lines->addLayout(row);
  LevelReading =
      platform::sliderReading(TrackBar1, "LevelReading", "Level", processing::quantiseReading);
  lines->addWidget(LevelReading, 0, Qt::AlignHCenter);
  layout->addWidget(group);
  Button1 = button(this, "Button1", "OK", "Quantise sample");
  Button2 = button(this, "Button2", "Cancel", nullptr);
  addButtons(layout, Button1, Button2);
  // Each slider move runs FormShow, so the play-cursor column is repainted and keyboard focus
  // returns to OK after every change.
  connect(TrackBar1, &QSlider::valueChanged, this, [this] { FormShow(); });
  centreOnScreen(*this);
}

void TBitForm::FormShow() {
  paintPlayCursorColumn();
  Button1->setFocus();
}

TConvertForm::TConvertForm() {
  asToolWindow(*this, "ConvertForm", "Convert");
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox("Select channel:", this);
  auto* inner = new QVBoxLayout(group);
  ComboBox1 = new QComboBox(group);
  ComboBox1->setObjectName("ComboBox1");
  ComboBox1->setToolTip("Select sample rate");
  inner->addWidget(ComboBox1);
  layout->addWidget(group);
  // Here Button2 is OK and Button1 is Cancel, the reverse of the normalise and quantise dialogs;
  // addButtons takes them in OK, Cancel order.
  Button2 = button(this, "Button2", "OK", "Convert sample");
  Button1 = button(this, "Button1", "Cancel", nullptr);
  Button2->setDefault(true);
  addButtons(layout, Button2, Button1);
  centreOnScreen(*this);
}

void TConvertForm::FormShow(uint16_t channels) {
  // A channel count of 1 gives "Convert to stereo"; any other count gives "Convert to mono".
  setWindowTitle(channels == 1 ? "Convert to stereo" : "Convert to mono");
  ComboBox1->clear();
  for (const std::string& item : processing::convertItems(channels))
    ComboBox1->addItem(QString::fromStdString(item));
  // A mono sample always starts on item 0; for other counts the index is remembered_, which starts
  // at 2.
  ComboBox1->setCurrentIndex(channels == 1 ? 0 : remembered_);
  paintPlayCursorColumn();
  Button2->setFocus();
}

// channels_ is fixed at construction and feeds parseSampleRate, so a different channel count needs
// a new dialog.
TConRateForm::TConRateForm(uint16_t channels) : channels_(channels) {
  asToolWindow(*this, "ConRateForm", "Sample rate");
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox("Select sample rate:", this);
  auto* inner = new QVBoxLayout(group);
  ComboBox1 = new QComboBox(group);
  ComboBox1->setObjectName("ComboBox1");
  ComboBox1->setToolTip("Select sample rate");
  // Editable so a rate not in the list can be typed; every edit re-runs CheckEntryIsNumeric.
  ComboBox1->setEditable(true);
  for (const std::string& item : processing::sampleRateItems())
    ComboBox1->addItem(QString::fromStdString(item));
  inner->addWidget(ComboBox1);
  layout->addWidget(group);
  Button2 = button(this, "Button2", "OK", "Convert sample rate");
  Button1 = button(this, "Button1", "Cancel", nullptr);
  Button2->setDefault(true);
  addButtons(layout, Button2, Button1);
  connect(ComboBox1, &QComboBox::editTextChanged, this, [this] { CheckEntryIsNumeric(); });
  centreOnScreen(*this);
}

void TConRateForm::FormShow(uint32_t sampleRate) {
  const int index = processing::sampleRateItemFor(sampleRate);
  ComboBox1->setCurrentIndex(index);
  // A negative index means no listed rate matches; setCurrentIndex(-1) clears the selection and
  // the text is emptied, so the user types a rate.
  if (index < 0) ComboBox1->setEditText(QString());
  paintPlayCursorColumn();
  // Checked here too, so OK matches the text now shown even if no editTextChanged signal fired.
  CheckEntryIsNumeric();
  Button2->setFocus();
}

void TConRateForm::CheckEntryIsNumeric() {
  Button2->setEnabled(
      processing::parseSampleRate(ComboBox1->currentText().toStdString(), channels_).has_value());
}

bool askProcessDialog(QDialog& dialog, const std::string& name, QPushButton* ok) {
  // The controls pair the dialog with its service name and OK button; only DialogResult::Ok counts
  // as true, so any other result reads as Cancel.
  platform::QtDialogControls controls(dialog, name, ok);
  return platform::showModalDialog(controls) == platform::DialogResult::Ok;
}
