#pragma once
// The strip-silence dialog "Remove silence": the gap and threshold sliders and the
// choice of points, a non-native tool window with no parent, centred, answered through
// the modal dialog service as "StripForm".

#include <QDialog>

#include <string>

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;

namespace processing {
// The values the thread takes, kept for the rest of the run (0 until first used).
extern int StripThresholdValue;  // 1..61
extern int StripGapValue;        // 10..15000
extern int StripModeValue;       // 0 set between, 1 keep old, 2 recut
extern std::string StripSavedStatus;  // status panel 1's text, put back afterwards
}  // namespace processing

class TStripForm final : public QDialog {
 public:
  TStripForm();
  // The gap last used in this run, else the remembered one; the values from the controls.
  void FormShow();
  // Cancel: threshold and gap kept for the next time.
  void Button1Click();
  // OK: false when there is no sample or the region is 50 bytes or less (nothing more
  // happens); else the three values kept, threshold and gap remembered in the settings.
  bool Button2Click();

  QSlider* gap;
  QSlider* thresh;
  QLabel* GapReading;        // the quiet frames a later run needs
  QLabel* ThresholdReading;  // the level below which a frame is quiet
  QComboBox* ComboBox1;
  QPushButton* Button2;
  QPushButton* Button1;
};
