#pragma once
// The "Keymap settings" dialog: base note, octave and interval arrows, the white-keys,
// reverse and base-note-only boxes, loop-end smoothing and the bank or track name, with a
// warning when the samples run past the top key. It lives for the whole run and is the
// save commands' keymap settings.

#include <QDialog>

#include <cstdint>

#include "export/KeymapSettings.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;

class TForm6 final : public QDialog, public exporting::KeymapSettings {
  Q_OBJECT
 public:
  // Installs itself as the keymap settings unless some are installed already.
  TForm6();
  ~TForm6() override;

  // exec() with the help context and the MIDI save's flag set for the show.
  exporting::KeymapAnswer showModal(int helpContext, bool forMidiSave) override;
  exporting::KeymapSnapshot current() const override;
  // exec() with every control but the name and smoothing disabled, each one given back
  // its state after.
  exporting::KeymapAnswer showForTrack() override;
  // exec() with OK enabled whatever the range check says; the warning still shows.
  exporting::KeymapAnswer showForSegmentFiles() override;

  // ---- Handlers ----
  void FormCreate();
  void FormShow();
  void FormClose();
  void UpDown1Click();
  void DoBoxes();
  void Button2Click();
  void CheckBox1Click();
  void CheckBox2Click();
  void CheckBox4Click();
  void smoothbarChange();

  int HelpContext = exporting::kKeymapHelpContext;
  uint8_t ForMidiSave = 0;
  uint8_t ForTrack = 0;
  uint8_t ForSegmentFiles = 0;

  QLineEdit* Edit1 = nullptr;
  QLineEdit* Label1 = nullptr;
  QLineEdit* Label2 = nullptr;
  QLineEdit* Label3 = nullptr;
  QSpinBox* UpDown1 = nullptr;
  QSpinBox* UpDown2 = nullptr;
  QSpinBox* UpDown3 = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QCheckBox* CheckBox2 = nullptr;
  QCheckBox* CheckBox3 = nullptr;
  QCheckBox* CheckBox4 = nullptr;
  QSlider* smoothbar = nullptr;
  QLabel* Label4 = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
  QPushButton* Button3 = nullptr;

  uint8_t BatchSmooth = 0;
  uint8_t EditorSmooth = 1;

 public slots:
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void build();
  void showArrows();
  // The note and interval arrows as they were when "Use white keys only from C" was ticked.
  int rememberedNote_ = 1;
  int rememberedInterval_ = 0;
};
