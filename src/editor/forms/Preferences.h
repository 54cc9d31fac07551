#pragma once
// The Preferences window: the control panel and editor programs, the option boxes, the
// nine display colours with a live preview, the wave-out device and the player's
// buffers. Everything is applied only by OK; Cancel leaves every setting as it was.

#include <QDialog>
#include <QImage>

#include "editor/Settings.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QSlider;
class QTabWidget;
class QWidget;
class TMainForm;

class TForm4 final : public QDialog {
  Q_OBJECT
 public:
  // Top-level, with no main-window parent, like the frame's other windows.
  explicit TForm4(TMainForm& main);

  // ---- Handlers ----
  void FormCreate();
  void FormShow();
  void PageControl1Change() { updcol(); }
  void ComboBox1Change();
  void Button3Click();
  void Button4Click();
  void Button5Click();
  void Button6Click();
  void Button1Click();
  // The preview drawn into PreviewImage and onto PaintBox1, the swatch coloured.
  void updcol();

  editor::WaveColourTable PreviewColours{};
  QImage PreviewImage;

  QTabWidget* Tabsheep = nullptr;
  QLineEdit* Edit1 = nullptr;
  QLineEdit* Edit2 = nullptr;
  QPushButton* Button4 = nullptr;
  QPushButton* Button5 = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QCheckBox* CheckBox2 = nullptr;
  QCheckBox* CheckBox3 = nullptr;
  QCheckBox* CheckBox4 = nullptr;
  QCheckBox* CheckBox5 = nullptr;
  QCheckBox* CheckBox6 = nullptr;
  QCheckBox* CheckBox7 = nullptr;
  QWidget* PaintBox1 = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QFrame* Panel1 = nullptr;
  QPushButton* Button3 = nullptr;
  QComboBox* ComboWave = nullptr;
  QSlider* TrackBar951 = nullptr;
  QSlider* TrackBar952 = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
  QPushButton* Button6 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void buildGeneralPage();
  void buildColoursPage();
  void buildDevicesPage();
  void browseInto(QLineEdit* edit);
  void applyDevice();
  void applyUndo();

  TMainForm& main_;
};
