/*
 * Builds the Preferences dialog's three tab pages (program paths and option boxes, wave colours
 * with a preview, output device and buffer sliders). Each showing loads the current settings into
 * the widgets, and only OK writes them back. Colour edits go into PreviewColours, a working copy
 * that the preview image and the swatch are drawn from, so closing without OK discards them.
 * applyDevice closes and reopens the player only when the sliders or the chosen device differ from
 * the player's current values.
 */
#include "editor/forms/Preferences.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include <functional>
#include <string>

#include "analysis/Document.h"
#include "editor/Player.h"
#include "editor/PreferencesPreview.h"
#include "editor/forms/FormView.h"
#include "editor/forms/MainForm.h"
#include "platform/GdiCanvas.h"
#include "platform/Help.h"
#include "platform/forms/QtChoosers.h"
#include "platform/forms/SliderReading.h"

namespace {

constexpr int kHelpTopic = 2;
// The same size fixes the preview box and is passed to editor::updcol, so the drawn image fills
// the box exactly.
constexpr int kPreviewWidth = 423;
constexpr int kPreviewHeight = 152;
// This is the single entry when the player reports no devices; applyDevice treats its index 0 as
// device -1.
constexpr const char* kNoDevices = "No devices found";
// The player holds at most 8 buffers, so the slider shows only what plays.
constexpr int kMostBuffers = 8;
// The buffer-size slider's top end, in seconds; slider() puts its bottom end at 1.
constexpr int kMostBufferSeconds = 10;

// ComboBox1's index is used directly as the index into PreviewColours, so these names must stay in
// colour-table order.
const char* const kColourNames[editor::WaveColourCount]{
    "Background",  "Zero line",   "Waveform",         "Cut Line", "Disabled Channel",
    "Segment Bar", "Selected Segment", "Region Bar", "Region"};

// PaintBox1: shows the preview image as it was last drawn.
class PreviewBox final : public QWidget {
 public:
  PreviewBox(QWidget* parent, const QImage& image) : QWidget(parent), image_(image) {
    setObjectName("PaintBox1");
    setFixedSize(kPreviewWidth, kPreviewHeight);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawImage(0, 0, image_);
  }

 private:
  // A reference to the dialog's PreviewImage, not a copy, so each repaint shows whatever updcol
  // drew last.
  const QImage& image_;
};

QCheckBox* checkBox(QWidget* parent, const char* name, const char* caption) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(name);
  return box;
}

QPushButton* button(QWidget* parent, const char* name, const char* caption) {
  auto* pushButton = new QPushButton(caption, parent);
  pushButton->setObjectName(name);
  return pushButton;
}

// Every slider starts at 1, so neither the buffer seconds nor the buffer count can be set to zero.
QSlider* slider(QWidget* parent, const char* name, int most) {
  auto* bar = new QSlider(Qt::Horizontal, parent);
  bar->setObjectName(name);
  bar->setRange(1, most);
  bar->setPageStep(2);
  bar->setTickPosition(QSlider::TicksBelow);
  return bar;
}

// The caption, the slider, its ends under it, and under those its reading.
QWidget* sliderRow(QWidget* parent, const char* label, QSlider* bar, const char* readingName,
                   const std::string& name, std::function<std::string(int)> reading) {
  auto* row = new QWidget(parent);
  auto* layout = new QGridLayout(row);
  layout->addWidget(new QLabel(label, row), 0, 0, 1, 2);
  layout->addWidget(bar, 1, 0, 1, 2);
  layout->addWidget(new QLabel("Min", row), 2, 0, Qt::AlignLeft);
  layout->addWidget(new QLabel("Max", row), 2, 1, Qt::AlignRight);
  layout->addWidget(platform::sliderReading(bar, readingName, name, std::move(reading)), 3, 0, 1,
                    2, Qt::AlignHCenter);
  return row;
}

// For example, 1 gives "1 second" and 4 gives "4 seconds".
std::string secondsReading(int seconds) {
  return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

}  // namespace

TForm4::TForm4(TMainForm& main) : main_(main) {
  setObjectName("Form4");
  setWindowTitle("Preferences");
  setWindowFlags(Qt::Tool);
  auto* layout = new QVBoxLayout(this);
  Tabsheep = new QTabWidget(this);
  Tabsheep->setObjectName("Tabsheep");
  layout->addWidget(Tabsheep);
  buildGeneralPage();
  buildColoursPage();
  buildDevicesPage();

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  Button1 = button(this, "Button1", "OK");
  Button2 = button(this, "Button2", "Cancel");
  Button6 = button(this, "Button6", "Help");
  // Enter presses OK, which applies everything.
  Button1->setDefault(true);
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  buttons->addWidget(Button6);
  layout->addLayout(buttons);
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  // Cancel only rejects; nothing has been written to the settings, so they stay as they were.
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
  connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
  connect(Tabsheep, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
  // 465 x 277, or more where the font needs it for every page to read whole.
  setFixedSize(QSize(465, 277).expandedTo(sizeHint()));
  // The dialog is centred on the primary screen; when there is none, it keeps its default
  // position.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  // FormCreate comes last because updcol needs PaintBox1, ComboBox1 and Panel1, which
  // buildColoursPage creates.
  FormCreate();
}

void TForm4::buildGeneralPage() {
  auto* page = new QWidget;
  page->setObjectName("General");
  auto* grid = new QGridLayout(page);
  Edit1 = new QLineEdit(page);
  Edit1->setObjectName("Edit1");
  Edit2 = new QLineEdit(page);
  Edit2->setObjectName("Edit2");
  Button4 = button(page, "Button4", "&Browse...");
  Button5 = button(page, "Button5", "&Browse...");
  grid->addWidget(new QLabel("Soundcard control panel location:", page), 0, 0, 1, 2);
  grid->addWidget(Edit1, 1, 0);
  grid->addWidget(Button4, 1, 1);
  grid->addWidget(new QLabel("Sample editor location:", page), 2, 0, 1, 2);
  grid->addWidget(Edit2, 3, 0);
  grid->addWidget(Button5, 3, 1);
  CheckBox2 = checkBox(page, "CheckBox2", "Enable undo buffer");
  CheckBox3 = checkBox(page, "CheckBox3", "Use old right mouse menu");
  CheckBox4 = checkBox(page, "CheckBox4", "Prompt when closing unsaved file");
  CheckBox7 = checkBox(page, "CheckBox7", "Default to 1 bar on loading");
  CheckBox1 = checkBox(page, "CheckBox1", "Save SoundFont filter enable in *.mid");
  CheckBox5 = checkBox(page, "CheckBox5", "Show legend on transport controls");
  CheckBox6 = checkBox(page, "CheckBox6", "Show open dialog on startup");
  auto* boxes = new QGridLayout;
  QCheckBox* const order[]{CheckBox2, CheckBox3, CheckBox4, CheckBox7,
                           CheckBox1, CheckBox5, CheckBox6};
  // i % 4 gives the row and i / 4 the column: the first four boxes fill column 0, the last three
  // fill rows 0 to 2 of column 1 (CheckBox5, at i = 5, lands at row 1, column 1).
  for (int i = 0; i < 7; ++i) boxes->addWidget(order[i], i % 4, i / 4);
  grid->addLayout(boxes, 4, 0, 1, 2);
  Tabsheep->addTab(page, "General");
  connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
  connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
}

void TForm4::buildColoursPage() {
  auto* page = new QWidget;
  page->setObjectName("Colours");
  auto* layout = new QVBoxLayout(page);
  PaintBox1 = new PreviewBox(page, PreviewImage);
  layout->addWidget(PaintBox1);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel("Select:", page));
  ComboBox1 = new QComboBox(page);
  ComboBox1->setObjectName("ComboBox1");
  for (const char* name : kColourNames) ComboBox1->addItem(name);
  row->addWidget(ComboBox1);
  Panel1 = new QFrame(page);
  Panel1->setObjectName("Panel1");
  Panel1->setFrameShape(QFrame::Panel);
  Panel1->setFixedSize(40, 20);
  Panel1->setAutoFillBackground(true);
  row->addWidget(Panel1);
  Button3 = button(page, "Button3", "&Change");
  row->addWidget(Button3);
  layout->addLayout(row);
  Tabsheep->addTab(page, "Colours");
  // Changing the selection recolours the swatch through updcol.
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
  connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
}

void TForm4::buildDevicesPage() {
  auto* page = new QWidget;
  page->setObjectName("Devices");
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(new QLabel("Wave output:", page));
  ComboWave = new QComboBox(page);
  ComboWave->setObjectName("ComboWave");
  layout->addWidget(ComboWave);
  TrackBar951 = slider(page, "TrackBar951", kMostBufferSeconds);
  TrackBar952 = slider(page, "TrackBar952", kMostBuffers);
  auto* row = new QHBoxLayout;
  row->addWidget(sliderRow(page, "Buffer size:", TrackBar951, "BufferSizeReading", "Buffer size",
                           secondsReading));
  row->addWidget(sliderRow(page, "Buffers:", TrackBar952, "BuffersReading", "Buffers",
                           [](int count) { return std::to_string(count); }));
  layout->addLayout(row);
  Tabsheep->addTab(page, "Devices");
}

// ---- Create and show ----

void TForm4::FormCreate() {
  // Only the first seven entries are copied here; FormShow later replaces the whole table before
  // the dialog is seen.
  std::copy_n(editor::settings.WaveColours.begin(), 7, PreviewColours.begin());
  ComboBox1->setCurrentIndex(0);
  updcol();
}

// FormShow runs before the base class shows the dialog, so the widgets already hold the current
// settings, and edits left by an earlier cancelled visit are dropped.
void TForm4::showEvent(QShowEvent* event) {
  FormShow();
  QDialog::showEvent(event);
}

void TForm4::FormShow() {
  editor::Player& player = main_.player();
  // QSlider clamps out-of-range values, so a stored 12 seconds would show as 10.
  TrackBar951->setValue(player.BufferSeconds);
  TrackBar952->setValue(player.BufferCount);
  PreviewColours = editor::settings.WaveColours;
  updcol();

  const editor::Settings& settings = editor::settings;
  CheckBox1->setChecked(settings.SaveFilterEnable);
  CheckBox6->setChecked(settings.OpenDialogAtStart);
  CheckBox5->setChecked(settings.ShowLegends);
  CheckBox4->setChecked(settings.PromptOnClose);
  CheckBox2->setChecked(doc::UndoEnabled);
  CheckBox3->setChecked(settings.OldRightMouse);
  CheckBox7->setChecked(settings.DefaultOneBar);
  Edit1->setText(QString::fromStdString(settings.ControlPanelPath));
  Edit2->setText(QString::fromStdString(settings.EditorPath));

  // The list is rebuilt on every showing, so it follows the player's current device count.
  ComboWave->clear();
  const int count = player.deviceCount();
  if (count < 1) {
    ComboWave->addItem(kNoDevices);
    ComboWave->setCurrentIndex(0);
    return;
  }
  // Each id from -1 up to count - 1 is set on the player in turn to read its product name, and the
  // current id is then restored. Entry index is id + 1: with two devices, ids -1, 0 and 1 sit at
  // indices 0, 1 and 2, and a kept id of 0 selects index 1.
  const int32_t kept = player.DeviceID;
  for (int32_t id = -1; id < count; ++id) {
    player.DeviceID = id;
    ComboWave->addItem(QString::fromStdString(player.ProductName()));
  }
  player.DeviceID = kept;
  ComboWave->setCurrentIndex(kept + 1);
}

// ---- The preview and the colours ----

void TForm4::updcol() {
  editor::updcol(PreviewImage, kPreviewWidth, kPreviewHeight, PreviewColours);
  PaintBox1->update();
  // An empty combo reports -1, which is clamped to entry 0.
  const int chosen = std::max(ComboBox1->currentIndex(), 0);
  QPalette palette = Panel1->palette();
  palette.setColor(QPalette::Window, platform::vclColour(PreviewColours[size_t(chosen)]));
  Panel1->setPalette(palette);
}

void TForm4::ComboBox1Change() { updcol(); }

void TForm4::Button3Click() {
  const int chosen = ComboBox1->currentIndex();
  if (chosen < 0) return;
  QColorDialog dialog(this);
  const std::optional<QColor> colour = platform::chooseColour(
      dialog, "ColorDialog1", platform::vclColour(PreviewColours[size_t(chosen)]));
  // A cancelled picker leaves the colour as it was. A chosen colour is packed as below; for
  // example, red 255, green 128, blue 0 gives 0x000080FF.
  if (!colour) return;
  // 0x00BBGGRR; the picker's alpha has no place in it.
  PreviewColours[size_t(chosen)] =
      editor::TColor(colour->red()) | editor::TColor(colour->green()) << 8 |
      editor::TColor(colour->blue()) << 16;
  // Only the preview and the swatch change; the settings take the colour on OK.
  updcol();
}

// ---- The programs ----

void TForm4::browseInto(QLineEdit* edit) {
  // The "*" filter lets any file be chosen; ExistingFile allows only a file that exists.
  QFileDialog dialog(this, "Browse for file", QString(), "Executable files (*)");
  dialog.setFileMode(QFileDialog::ExistingFile);
  const std::optional<std::string> chosen = platform::chooseFile(dialog, "OpenDialog1");
  // When the dialog is cancelled, the edit keeps its text.
  if (chosen) edit->setText(QFile::decodeName(chosen->c_str()));
}

void TForm4::Button4Click() { browseInto(Edit1); }
void TForm4::Button5Click() { browseInto(Edit2); }
void TForm4::Button6Click() { platform::help().showTopic(kHelpTopic); }

// ---- OK ----

void TForm4::Button1Click() {
  editor::Settings& settings = editor::settings;
  settings.WaveColours = PreviewColours;
  settings.ControlPanelPath = Edit1->text().toStdString();
  settings.EditorPath = Edit2->text().toStdString();
  settings.ShowLegends = CheckBox5->isChecked();
  settings.DefaultOneBar = CheckBox7->isChecked();
  // ShowLegends and DefaultOneBar are stored first, so any reading of them here sees the new
  // values.
  main_.SetButtonCaptions();
  settings.OpenDialogAtStart = CheckBox6->isChecked();
  // This is set on every OK, whether or not a colour changed.
  doc::WaveDirty = true;
  applyDevice();
  settings.SaveFilterEnable = CheckBox1->isChecked();
  settings.PromptOnClose = CheckBox4->isChecked();
  applyUndo();
  settings.OldRightMouse = CheckBox3->isChecked();
  // OldRightMouse is stored just above, before the main form applies it.
  main_.applyOldRightMouse();
  accept();
}

void TForm4::applyDevice() {
  editor::Player& player = main_.player();
  // The dialog compares against the player's own fields, not the saved settings.
  const bool buffersChanged = TrackBar951->value() != player.BufferSeconds ||
                              TrackBar952->value() != player.BufferCount;
  if (buffersChanged) {
    // The player is closed, if open, before its buffer fields change, and reopened only when a
    // file is loaded. The device branch below repeats this sequence, so changing both closes and
    // reopens the player twice.
    if (player.isOpen()) player.Close();
    main_.Button24Click();
    // The narrowing is lossless because the slider ranges top out at 10 and 8.
    player.BufferSeconds = uint8_t(TrackBar951->value());
    player.BufferCount = uint8_t(TrackBar952->value());
    if (doc::FileLoaded) player.Open();
  }
  // "No devices found" stands for the wave mapper, like a full list's first entry.
  const int32_t chosen = std::max(ComboWave->currentIndex(), 0) - 1;
  // For example, index 2 gives device 1, index 0 gives -1, and an empty combo's -1 also gives -1.
  if (chosen != player.DeviceID) {
    if (player.isOpen()) player.Close();
    main_.Button24Click();
    player.DeviceID = chosen;
    if (doc::FileLoaded) player.Open();
  }
}

void TForm4::applyUndo() {
  // Ticking the box turns undo on only when UndoStream holds a value, so UndoEnabled can stay
  // false.
  if (CheckBox2->isChecked()) {
    doc::UndoEnabled = doc::UndoStream.has_value();
    return;
  }
  // Undo then offers nothing: an emptied copy must not be undone.
  FormView(main_).undo().switchUndoOff();
}
