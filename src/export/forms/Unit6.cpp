/*
 * Builds and runs the keymap settings dialog. build lays out the widgets and wires their signals,
 * and FormCreate seeds the two smoothing memories. Each show variant sets a mode flag
 * (ForMidiSave, ForTrack, ForSegmentFiles) around exec and clears it afterwards. On show, FormShow
 * takes the key count and the smoothing tick from the batch window when that is visible, else from
 * the region segments. Every arrow or box change reruns the range check in DoBoxes, which gates OK
 * and the warning. FormClose writes the tick back, and answers are read from the widgets through
 * current().
 */
#include "export/forms/Unit6.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <iterator>

#include "analysis/Document.h"
#include "analysis/Utils.h"
#include "export/BatchWindow.h"
#include "platform/Help.h"
#include "platform/forms/SliderReading.h"

namespace {

using namespace exporting;

template <class Widget>
Widget* named(Widget* widget, const char* name, const char* hint = nullptr) {
  widget->setObjectName(name);
  // The tooltip is set only when a hint is given.
  if (hint) widget->setToolTip(hint);
  return widget;
}

QLineEdit* readOnlyEdit(QWidget* parent, const char* name, const char* text, const char* hint) {
  auto* edit = named(new QLineEdit(text, parent), name, hint);
  edit->setReadOnly(true);
  edit->setFixedWidth(32);
  return edit;
}

// Arrows only: the value shows in the read-only edit beside them.
QSpinBox* arrows(QWidget* parent, const char* name, int low, int high, int start, int step = 1) {
  auto* upDown = named(new QSpinBox(parent), name);
  upDown->setRange(low, high);
  upDown->setSingleStep(step);
  upDown->setValue(start);
  // The value stops at low or high instead of wrapping round.
  upDown->setWrapping(false);
  upDown->setFixedWidth(18);
  return upDown;
}

QCheckBox* box(QWidget* parent, const char* name, const char* text, const char* hint) {
  return named(new QCheckBox(text, parent), name, hint);
}

}  // namespace

TForm6::TForm6() {
  setObjectName("Form6");
  setWindowTitle("Keymap settings");
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  build();
  FormCreate();
  // A second instance neither replaces the installed settings nor, in its destructor, clears them.
  if (!keymapSettingsInstalled()) installKeymapSettings(this);
}

TForm6::~TForm6() {
  if (&keymapSettings() == this) installKeymapSettings(nullptr);
}

void TForm6::build() {
  auto* layout = new QVBoxLayout(this);

  auto* nameGroup = named(new QGroupBox("Bank / Track Name", this), "GroupBox1");
  auto* nameLayout = new QHBoxLayout(nameGroup);
  Edit1 = named(new QLineEdit("Brackenloop", nameGroup), "Edit1", "Change to alter bank name of bank");
  // Every file stores one byte a character.
  Edit1->setMaxLength(255);
  // Only code points from space to U+00FF pass, so toLatin1 in current() turns each accepted
  // character into exactly one byte.
  Edit1->setValidator(
      new QRegularExpressionValidator(QRegularExpression("[\\x{20}-\\x{FF}]*"), Edit1));
  // Lets eventFilter turn a double click into select-all.
  Edit1->installEventFilter(this);
  nameLayout->addWidget(Edit1);
  layout->addWidget(nameGroup);

  auto* keys = new QHBoxLayout;
  auto* noteGroup = named(new QGroupBox("Base Note", this), "GroupBox2");
  auto* noteLayout = new QHBoxLayout(noteGroup);
  Label1 = readOnlyEdit(noteGroup, "Label1", "C", "Note to start mapping from");
  UpDown1 = arrows(noteGroup, "UpDown1", kNoteMin, kNoteMax, 1);
  Label2 = readOnlyEdit(noteGroup, "Label2", "2", "Octave to start mapping from");
  // The octave arrow starts at 4, which showArrows displays as 4 - 2 = 2, matching the label's
  // first text.
  UpDown2 = arrows(noteGroup, "UpDown2", kOctaveMin, kOctaveMax, 4);
  for (QWidget* w : std::initializer_list<QWidget*>{Label1, UpDown1, Label2, UpDown2})
    noteLayout->addWidget(w);
  auto* intervalGroup = named(new QGroupBox("Interval", this), "GroupBox3");
  auto* intervalLayout = new QHBoxLayout(intervalGroup);
  Label3 = readOnlyEdit(intervalGroup, "Label3", "0",
                        "Interval to allow between samples (to allow transposition)");
  UpDown3 = arrows(intervalGroup, "UpDown3", 0, kIntervalMax, 0, kIntervalStep);
  intervalLayout->addWidget(Label3);
  intervalLayout->addWidget(UpDown3);
  keys->addWidget(noteGroup);
  keys->addWidget(intervalGroup);
  layout->addLayout(keys);

  auto* options = named(new QGroupBox("Options", this), "GroupBox4");
  auto* optionsLayout = new QGridLayout(options);
  CheckBox1 = box(options, "CheckBox1", "Smooth sample end points", "Smooth end points of samples");
  // Only a first value: FormShow sets the tick from BatchSmooth or EditorSmooth on every show.
  CheckBox1->setChecked(true);
  smoothbar = named(new QSlider(Qt::Horizontal, options), "smoothbar");
  smoothbar->setRange(0, kSmoothMax);
  smoothbar->setValue(30);
  CheckBox2 = box(options, "CheckBox2", "Use white keys only from C",
                  "Map samples to white keys (must begin from C)");
  CheckBox3 = box(options, "CheckBox3", "Reverse notes in midi file",
                  "Reverse mapping of notes in midi file");
  CheckBox4 = box(options, "CheckBox4", "Use base note only", "Map sample only to base note");
  optionsLayout->addWidget(CheckBox1, 0, 0, 1, 3);
  optionsLayout->addWidget(named(new QLabel("Min", options), "Label5"), 1, 0);
  optionsLayout->addWidget(smoothbar, 1, 1);
  optionsLayout->addWidget(named(new QLabel("Max", options), "Label6"), 1, 2);
  // The level in percent of the loop end, under the slider, off the end labels' line.
  optionsLayout->addWidget(platform::sliderReading(smoothbar, "SmoothReading", "Smooth level",
                                                   smoothPercent),
                           2, 1, Qt::AlignHCenter);
  optionsLayout->addWidget(CheckBox2, 3, 0, 1, 3);
  optionsLayout->addWidget(CheckBox3, 4, 0, 1, 3);
  optionsLayout->addWidget(CheckBox4, 5, 0, 1, 3);
  layout->addWidget(options);

  Label4 = named(new QLabel("WARNING! -  Samples exceed available notes", this), "Label4");
  Label4->hide();
  layout->addWidget(Label4);

  auto* buttons = new QHBoxLayout;
  Button1 = named(new QPushButton("OK", this), "Button1");
  Button1->setDefault(true);
  // OK stays disabled until DoBoxes runs during the first show.
  Button1->setEnabled(false);
  Button3 = named(new QPushButton("Cancel", this), "Button3");
  Button2 = named(new QPushButton("Reset", this), "Button2", "Reset base note and interval settings");
  for (QPushButton* b : {Button1, Button3, Button2}) buttons->addWidget(b);
  layout->addLayout(buttons);

  // Accept and reject both end in the done override, so FormClose runs on OK, Cancel and Escape
  // alike.
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button3, &QPushButton::clicked, this, &QDialog::reject);
  connect(Button2, &QPushButton::clicked, this, &TForm6::Button2Click);
  for (QSpinBox* upDown : {UpDown1, UpDown2, UpDown3})
    connect(upDown, &QSpinBox::valueChanged, this, &TForm6::UpDown1Click);
  connect(CheckBox1, &QCheckBox::toggled, this, &TForm6::CheckBox1Click);
  connect(CheckBox2, &QCheckBox::toggled, this, &TForm6::CheckBox2Click);
  connect(CheckBox4, &QCheckBox::toggled, this, &TForm6::CheckBox4Click);
  connect(smoothbar, &QSlider::valueChanged, this, &TForm6::smoothbarChange);
}

// ---- Life ----

void TForm6::FormCreate() {
  // Batch saves start unticked and editor saves start ticked; smoothbarChange gives the slider its
  // first tooltip, for the value 30.
  BatchSmooth = 0;
  EditorSmooth = 1;
  smoothbarChange();
}

exporting::KeymapAnswer TForm6::showModal(int helpContext, bool forMidiSave) {
  HelpContext = helpContext;
  // Set only for this exec and cleared afterwards, so range checks made outside a MIDI save ignore
  // the MIDI rule.
  ForMidiSave = forMidiSave ? 1 : 0;
  const bool ok = exec() == QDialog::Accepted;
  ForMidiSave = 0;
  // Read after exec, from the widgets as the user left them, even when the answer is a cancel.
  const KeymapSnapshot snapshot = current();
  return {ok, snapshot.smooth, uint8_t(snapshot.level), snapshot};
}

exporting::KeymapAnswer TForm6::showForTrack() {
  QWidget* const fixed[]{UpDown1, UpDown2, UpDown3, Label1, Label2, Label3,
                         Button2, CheckBox2, CheckBox3, CheckBox4};
  bool enabled[std::size(fixed)];
  // Each control's enabled state is saved before disabling, so controls CheckBox2 had disabled
  // stay disabled after the restore.
  for (size_t i = 0; i < std::size(fixed); ++i) {
    enabled[i] = fixed[i]->isEnabled();
    fixed[i]->setEnabled(false);
  }
  // Set before the show so the DoBoxes calls in FormShow skip the range check.
  ForTrack = 1;
  const exporting::KeymapAnswer answer = showModal(exporting::kKeymapHelpContext, false);
  ForTrack = 0;
  for (size_t i = 0; i < std::size(fixed); ++i) fixed[i]->setEnabled(enabled[i]);
  // Rerun with the flag cleared, so OK and the warning match the normal check again.
  DoBoxes();
  return answer;
}

exporting::KeymapAnswer TForm6::showForSegmentFiles() {
  // While set, DoBoxes keeps OK enabled even when the range check fails.
  ForSegmentFiles = 1;
  const exporting::KeymapAnswer answer = showModal(exporting::kKeymapHelpContext, false);
  ForSegmentFiles = 0;
  DoBoxes();
  return answer;
}

KeymapSnapshot TForm6::current() const {
  KeymapSnapshot s;
  s.note = UpDown1->value();
  s.octave = UpDown2->value();
  s.interval = UpDown3->value();
  s.whiteKeys = CheckBox2->isChecked();
  s.reverse = CheckBox3->isChecked();
  s.baseNoteOnly = CheckBox4->isChecked();
  s.smooth = CheckBox1->isChecked();
  s.level = smoothbar->value();
  // The validator has already limited the text to Latin-1, so no character is lost here.
  s.name = Edit1->text().toLatin1().toStdString();
  return s;
}

void TForm6::showEvent(QShowEvent* event) {
  // Centred on the primary screen's free area on each show; with no primary screen the position
  // stays as it is.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  FormShow();
  QDialog::showEvent(event);
}

void TForm6::FormShow() {
  const BatchWindow& batch = batchWindow();
  // The same test picks which memory FormClose writes back to.
  if (batch.visible()) {
    KeymapCount = batch.fileCount();
    CheckBox1->setChecked(BatchSmooth != 0);
  } else {
    CheckBox1->setChecked(EditorSmooth != 0);
    KeymapCount = analysis::CountRegionSegments();
  }
  // Called directly because setChecked emits no toggled signal when the tick does not change, and
  // the slider must still follow the box.
  CheckBox1Click();
  // KeymapCount is set above, before DoBoxes compares the keymap against it.
  showArrows();
  DoBoxes();
  smoothbarChange();
}

void TForm6::done(int result) {
  FormClose();
  QDialog::done(result);
}

void TForm6::FormClose() {
  Button1->setFocus();
  const uint8_t ticked = CheckBox1->isChecked() ? 1 : 0;
  // Batch and editor saves keep separate ticks; doc::SmoothEndPoints takes the tick either way.
  if (batchWindow().visible())
    BatchSmooth = ticked;
  else
    EditorSmooth = ticked;
  doc::SmoothEndPoints = ticked != 0;
}

void TForm6::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    // Uses the help context from the current showModal, and F1 is not passed on.
    platform::help().showTopic(HelpContext);
    return;
  }
  QDialog::keyPressEvent(event);
}

bool TForm6::eventFilter(QObject* watched, QEvent* event) {
  // The double click is consumed, so the line edit never sees it.
  if (watched == Edit1 && event->type() == QEvent::MouseButtonDblClick) {
    Edit1->selectAll();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// ---- Arrows and boxes ----

// The labels, KeymapNote and KeymapInterval from the arrows.
void TForm6::showArrows() {
  // The note arrow is 1-based: value 1 shows NoteNames[0].
  Label1->setText(NoteNames[size_t(UpDown1->value() - 1)]);
  Label2->setText(QString::number(UpDown2->value() - 2));
  Label3->setText(QString::number(UpDown3->value()));
  const KeymapSnapshot s = current();
  // KeymapNote and KeymapInterval are taken from the same snapshot as the labels.
  KeymapNote = baseNote(s);
  KeymapInterval = s.interval;
}

void TForm6::UpDown1Click() {
  showArrows();
  DoBoxes();
}

void TForm6::DoBoxes() {
  // The track's notes number its segments; no key range applies to them.
  const bool passes = ForTrack != 0 || rangeCheck(current(), KeymapCount, ForMidiSave != 0);
  Label4->setVisible(!passes);
  // Numbered WAV files need no keys: the warning only tells.
  Button1->setEnabled(passes || ForSegmentFiles != 0);
}

void TForm6::Button2Click() {
  // The blockers stop each setValue from running UpDown1Click, so the labels and the check are
  // redone once, below.
  const QSignalBlocker note(UpDown1), octave(UpDown2), interval(UpDown3);
  UpDown1->setValue(1);
  UpDown2->setValue(4);
  UpDown3->setValue(0);
  showArrows();
  DoBoxes();
}

void TForm6::CheckBox1Click() { smoothbar->setEnabled(CheckBox1->isChecked()); }

// Ticking remembers the note and interval and sets them to 1 and 0; unticking restores them, e.g.
// note 5 and interval 2 become 1 and 0 and then return to 5 and 2. While the box is ticked, the
// note and interval controls are disabled.
void TForm6::CheckBox2Click() {
  const bool white = CheckBox2->isChecked();
  const QSignalBlocker note(UpDown1), interval(UpDown3);
  if (white) {
    rememberedNote_ = UpDown1->value();
    rememberedInterval_ = UpDown3->value();
    UpDown1->setValue(1);
    UpDown3->setValue(0);
  } else {
    UpDown1->setValue(rememberedNote_);
    UpDown3->setValue(rememberedInterval_);
  }
  for (QWidget* control : std::initializer_list<QWidget*>{Label1, UpDown1, Label3, UpDown3})
    control->setEnabled(!white);
  showArrows();
  DoBoxes();
}

void TForm6::CheckBox4Click() { DoBoxes(); }

void TForm6::smoothbarChange() {
  // The tooltip text comes from smoothHint for the slider's current value.
  smoothbar->setToolTip(QString::fromStdString(smoothHint(smoothbar->value())));
}
