#pragma once
// The open dialog window: a non-native file dialog embedded in a tool window, with a
// preview under it. Selecting a WAV or AIFF file shows its format and size and, with
// Auto Play ticked, plays it from disk through the editor's player. It is the open
// commands' dialog (analysis::LoadDialog) and takes the end of its own previews
// (playback::PreviewWindow).

#include <QDialog>

#include <functional>
#include <string>

#include "analysis/LoadDialog.h"
#include "analysis/WavParser.h"
#include "playback/PreviewWindows.h"

class QCheckBox;
class QFileDialog;
class QFrame;
class QLabel;
class QPushButton;

namespace editor {
class Player;
}

class TOdForm final : public QDialog,
                      public analysis::LoadDialog,
                      public playback::PreviewWindow {
  Q_OBJECT
 public:
  // The player and the editor's Stop stay owned by the caller. The window installs itself
  // as the open dialog and as the open dialog's preview unless one is installed already.
  TOdForm(editor::Player& player, std::function<void()> stopPlayback, QWidget* parent = nullptr);
  ~TOdForm() override;

  // The embedded dialog shown in this window; true with FileName when a file was opened.
  bool execute() override;
  // The batch window's use: several files, and its own captions.
  void setMultiSelect(bool on) override;
  void setAcceptCaption(const std::string& caption) override;
  void setCaption(const std::string& caption) override;
  // The start-up Open: with "Show open dialog on startup" set and no file on the command
  // line, `openFile` runs once from the event loop, after the main window is up.
  void startUpOpen(bool hasFileArgument, std::function<void()> openFile);

  bool previewShown() const override { return isVisible(); }
  std::string playCaption() const override;
  void setPlayCaption(const std::string& caption) override;

  // ---- The handlers ----
  void FormShow();
  void OpenDialogShow();
  // name: the file the dialog now selects (or the text typed into its name box).
  void OpenDialogSelectionChange(const std::string& name);
  void Button1Click();
  void OpenDialogClose();
  void OpenDialogFileOK(const std::string& chosen);

  QFileDialog* OpenDialog = nullptr;  // made at the first execute
  QCheckBox* Chek = nullptr;
  QFrame* Panel1 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;  // the format
  QLabel* Label4 = nullptr;  // the size
  QPushButton* Button1 = nullptr;

  std::string LastSelected;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void buildOpenDialog();
  void giveTheListRoom();
  void emptyLabels();
  // Closes the device, then plays name; the button reads "Stop" only while it plays.
  void startPreview(const std::string& name);
  std::string typedName(const QString& text) const;

  editor::Player& player_;
  std::function<void()> stopPlayback_;
  analysis::WaveCheckObservation observation_;
  std::string selected_;  // what the dialog selects now, for the Play button
  bool installedAsDialog_ = false;
  bool installedAsPreview_ = false;
};
