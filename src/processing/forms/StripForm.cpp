/*
 * Builds the Remove silence dialog and moves values between its controls, the process-wide Strip*
 * values and the editor settings. FormShow puts this run's last gap, or else the saved one, on the
 * gap slider. Button1Click keeps threshold and gap for later. Button2Click refuses a missing
 * sample or a small region; otherwise it stores all three values and saves threshold and gap to
 * the settings. Neither click method is connected here: the buttons' signals only accept or reject
 * the dialog.
 */
#include "processing/forms/StripForm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

#include "analysis/Document.h"
#include "editor/Settings.h"
#include "processing/ProcessOptions.h"
#include "platform/forms/SliderReading.h"
#include "processing/forms/ProcessDialogs.h"

namespace processing {
int StripThresholdValue = 0;
int StripGapValue = 0;
int StripModeValue = 0;
std::string StripSavedStatus;
}  // namespace processing

namespace {

// Bounds of the gap slider, and the clamp applied to a remembered gap before it is put on the
// slider.
constexpr int kMinGap = 10;
constexpr int kMaxGap = 15000;

QSlider* slider(QWidget* parent, const char* name, int min, int max, int value) {
  auto* s = new QSlider(Qt::Horizontal, parent);
  s->setObjectName(name);
  s->setRange(min, max);
  s->setValue(value);
  return s;
}

void addSliderRow(QGridLayout* grid, int row, const char* caption, QSlider* s) {
  QWidget* parent = grid->parentWidget();
  grid->addWidget(new QLabel(caption, parent), row, 0);
  grid->addWidget(new QLabel("Min", parent), row, 1);
  grid->addWidget(s, row, 2);
  grid->addWidget(new QLabel("Max", parent), row, 3);
}

QPushButton* button(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  return b;
}

}  // namespace

TStripForm::TStripForm() {
  asToolWindow(*this, "StripForm", "Remove silence");
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox("Settings:", this);
  auto* grid = new QGridLayout(group);
  // Starts at 2000; a page step of 1000 makes PageUp and PageDown move in large jumps across the
  // 10..15000 range.
  gap = slider(group, "gap", kMinGap, kMaxGap, 2000);
  gap->setPageStep(1000);
  thresh = slider(group, "thresh", 1, 61, 1);
  // Rows 0 and 2 hold the sliders; rows 1 and 3 are left for their readings.
  addSliderRow(grid, 0, "Gap:", gap);
  addSliderRow(grid, 2, "Threshold:", thresh);
  GapReading = platform::sliderReading(gap, "GapReading", "Gap", [](int position) {
    // doc::SampleChannels is read each time the reading is formatted, not when the dialog is
    // built.
    return processing::gapReading(position, doc::SampleChannels);
  });
  ThresholdReading = platform::sliderReading(thresh, "ThresholdReading", "Threshold",
                                             processing::thresholdReading);
  // Each reading under its slider, off the line of the end labels.
  grid->addWidget(GapReading, 1, 1, 1, 3, Qt::AlignHCenter);
  grid->addWidget(ThresholdReading, 3, 1, 1, 3, Qt::AlignHCenter);
  grid->addWidget(new QLabel("Points:", group), 4, 0);
  ComboBox1 = new QComboBox(group);
  ComboBox1->setObjectName("ComboBox1");
  ComboBox1->addItems({"Set between 'stripped' samples", "Keep old", "Recut"});
  grid->addWidget(ComboBox1, 4, 1, 1, 3);
  layout->addWidget(group);
  auto* row = new QHBoxLayout;
  row->addStretch();
  Button2 = button(this, "Button2", "OK");
  Button2->setDefault(true);
  Button1 = button(this, "Button1", "Cancel");
  row->addWidget(Button2);
  row->addWidget(Button1);
  layout->addLayout(row);
  connect(Button2, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
  centreOnScreen(*this);
}

void TStripForm::FormShow() {
  // Only the gap slider is set from stored values; the threshold goes from the settings into
  // StripThresholdValue without touching the thresh slider.
  processing::StripThresholdValue = editor::settings.StripThreshold;
  const int last = processing::StripGapValue > 0 ? processing::StripGapValue
                                                 : int(editor::settings.StripGap);
  // StripGapValue of 0 means no gap used yet in this run, so the setting is used; e.g. a saved gap
  // of 20000 is clamped to 15000 before it reaches the slider.
  gap->setValue(std::clamp(last, kMinGap, kMaxGap));
  // The mode is taken from whichever point choice the combo currently shows.
  processing::StripModeValue = ComboBox1->currentIndex();
  Button2->setFocus();
}

void TStripForm::Button1Click() {
  processing::StripThresholdValue = thresh->value();
  processing::StripGapValue = gap->value();
}

bool TStripForm::Button2Click() {
  // Returns before any value changes; e.g. LeftLocator 1000 and RightLocator 1050 differ by
  // exactly 50, so the region is refused.
  if (!doc::FileLoaded || doc::RightLocator - doc::LeftLocator <= 50) return false;
  processing::StripThresholdValue = thresh->value();
  processing::StripGapValue = gap->value();
  processing::StripModeValue = ComboBox1->currentIndex();
  // Only threshold and gap persist in the settings; the mode is kept for this run alone.
  editor::settings.StripThreshold = thresh->value();
  editor::settings.StripGap = gap->value();
  return true;
}
