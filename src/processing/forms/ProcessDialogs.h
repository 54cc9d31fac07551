#pragma once
// The processing commands' option dialogs: non-native tool windows with no parent,
// centred, answered through the modal dialog service by their names ("NormForm",
// "BitForm", "ConvertForm", "ConRateForm").

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

// An option dialog that, when shown, paints the waveform's saved column back over the
// play-cursor line: the main window hands it that repaint.
class TProcessDialog : public QDialog {
 public:
  std::function<void()> repaintPlayCursor;

 protected:
  void paintPlayCursorColumn() const {
    if (repaintPlayCursor) repaintPlayCursor();
  }
};

// Normalise: the target in percent, "Re-cut sample" and "D.C. center".
class TNormForm final : public TProcessDialog {
 public:
  TNormForm();
  void FormShow();
  void Edit1Change();
  QLineEdit* Edit1;
  QCheckBox* CheckBox1;
  QCheckBox* CheckBox2;
  QPushButton* Button1;
  QPushButton* Button2;
};

// Quantise: the level slider, High (0) to Low (8).
class TBitForm final : public TProcessDialog {
 public:
  TBitForm();
  // Also the slider's change handler.
  void FormShow();
  QSlider* TrackBar1;
  QLabel* LevelReading;  // the bits the level keeps
  QPushButton* Button1;
  QPushButton* Button2;
};

// Convert channels: the list for the sample's channel count.
class TConvertForm final : public TProcessDialog {
 public:
  TConvertForm();
  void FormShow(uint16_t channels);
  QComboBox* ComboBox1;
  QPushButton* Button2;
  QPushButton* Button1;

 private:
  int remembered_ = 2;  // "Merge Channels" each time the dialog is made
};

// Adjust sample rate: the rate list with its editable text.
class TConRateForm final : public TProcessDialog {
 public:
  explicit TConRateForm(uint16_t channels);
  void FormShow(uint32_t sampleRate);
  void CheckEntryIsNumeric();
  QComboBox* ComboBox1;
  QPushButton* Button2;
  QPushButton* Button1;

 private:
  uint16_t channels_;
};

// A modal tool window with its object name and caption, and placed at the screen's centre.
void asToolWindow(QDialog& dialog, const char* name, const char* caption);
void centreOnScreen(QDialog& dialog);

// Answers a dialog through the modal dialog service; true for OK.
bool askProcessDialog(QDialog& dialog, const std::string& name, QPushButton* ok);
