#pragma once
// The batch transfer window: a list of WAV and AIFF files sent one after the other to
// the sampler of the selected profile, at consecutive numbers, each read from its own
// file through the driver's alternate stream; for the sampler types that take one, a
// key map over them follows. The list is added to from the open dialog and the shell,
// sorted, reordered by dragging, auditioned and opened in the editor.

#include <QDialog>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/WavParser.h"
#include "export/BatchWindow.h"
#include "playback/PreviewWindows.h"
#include "transfer/BatchEntries.h"
#include "transfer/SamplerDriver.h"
#include "transfer/forms/ProfileChoice.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QMimeData;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;
class TMainForm;

namespace playback {
class PreviewFile;
}

constexpr int kBatchHelpContext = 39;

extern const char kBatchTransferComplete[];
extern const char kWaveFileCorrupted[];

class TBatchTrans final : public QDialog,
                          public exporting::BatchWindow,
                          public playback::PreviewWindow {
 public:
  // The main window stays owned by the caller and outlives this one. The window is the
  // keymap settings' batch window and the batch preview window while it lives.
  explicit TBatchTrans(TMainForm& mainWindow);
  ~TBatchTrans() override;

  // ---- The keymap settings' view of it ----
  bool visible() const override { return isVisible(); }
  int32_t fileCount() const override;

  // ---- The preview's Play button ----
  bool previewShown() const override { return isVisible(); }
  std::string playCaption() const override;
  void setPlayCaption(const std::string& caption) override;

  // ---- Handlers ----
  void FormShow();
  void FormClose();
  void ComboBox1Change();
  void CheckSDS();
  void Button2Click();   // Remove
  void Button3Click();   // Add
  void Button4Click();   // Batch Send
  void Button5Click();   // Set Mapping
  void Button6Click();   // Clear All
  void Button7Click();   // Abort dump
  void Button8Click();   // Play / Stop
  void Button9Click();   // Edit (the profile manager)
  void Button10Click();  // Help
  void Button11Click();  // Sort
  void ListView1DblClick();
  // Only drags from the list itself are taken; source is what the drag came from.
  bool ListView1DragOver(const QObject* source) const;
  // Swaps the dragged entry and the one it was dropped on; nothing off an entry.
  void ListView1DragDrop(const QObject* source, QTreeWidgetItem* target);
  // Files dropped from the shell: the first local file is taken.
  void WMDropFiles(const QMimeData& data);

  // ---- Routines ----
  void BatchStart();
  void BatchSendNext();
  void BatchEnd();
  void BatchMappingDone();
  void EnableBatchListControls();
  void DisableBatchListControls();
  void DisableBatchControls();
  void EnableBatchControls();

  // A batch runs: from its start until its end or a failure.
  bool batchRunning() const { return running_; }
  // Batches ended so far, by BatchEnd or a failure.
  int batchesEnded() const { return batchesEnded_; }
  // The file the driver reads now, while one is open.
  const playback::PreviewFile* batchFile() const { return batchFile_.get(); }
  // The entry paths in list order.
  std::vector<std::string> entryPaths() const;
  // An entry as Add and a drop make it.
  void addEntry(const std::string& path, int64_t dataSize);

  // ---- Controls ----
  QComboBox* ComboBox1;
  QPushButton* Button9;
  QTreeWidget* ListView1;
  QLabel* Label3;
  QSpinBox* Edit1;  // with its up-down
  QCheckBox* CheckBox2;  // Auto map
  QPushButton* Button3;
  QPushButton* Button2;
  QPushButton* Button6;
  QPushButton* Button11;
  QPushButton* Button8;
  QPushButton* Button5;
  QPushButton* Button4;
  QPushButton* Button7;
  QPushButton* Button1;  // OK
  QPushButton* Button10;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label4;
  QComboBox* ComboBox2;
  QComboBox* ComboBox3;
  QComboBox* ComboBox4;

  // 1-based index of the file being sent.
  int32_t BatchIndex = 0;

 public:
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  struct Checked {
    int result = 2;
    std::optional<analysis::WaveCheckReport> format;
  };

  void build();
  // CheckWaveFile with what it found of the file.
  Checked check(const std::string& path);
  void stopPreview();
  // Step 9: after the last file, an abort or a failure at the end.
  void finishBatch();
  // The driver gave up on a file, or a driver call threw: the list stays.
  void BatchFailed();
  void fileFailed();
  void driverThrew(const std::exception& error);
  void closeBatchFile();
  void openInEditor(const std::string& path);
  void setListButtonsEnabled(bool enabled);
  // A new end to wait for: the token of the driver callbacks that may end it.
  uint64_t awaitEnd();
  // A driver callback for the step: queued onto the main loop, run once, and only while
  // `token` is the end this window awaits.
  transfer::TransferProc onEnd(uint64_t token, void (TBatchTrans::*step)());
  int32_t firstNumber() const;

  TMainForm& main_;
  std::unique_ptr<ProfileChoice> profiles_;
  transfer::BatchSettings settings_;
  std::unique_ptr<playback::PreviewFile> batchFile_;
  analysis::WaveCheckObservation observation_;
  std::optional<analysis::WaveCheckReport> lastCheck_;
  bool running_ = false;
  int batchesEnded_ = 0;
  // The end the window waits for (a file's Next or Failed, the key map's Done); 0 none.
  uint64_t awaited_ = 0;
  uint64_t lastToken_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
