#pragma once
// The plug-in window: the plug-in's pages on a tab strip, its named presets, a CPU
// meter, and Process or Cancel. It is a top-level tool window of its own (no parent),
// so disabling the main window leaves it usable.

#include <QDialog>
#include <QRect>

#include <atomic>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Library.h"
#include "platform/Registry.h"
#include "platform/Thread.h"
#include "processing/AudioDriver.h"
#include "processing/TDLib.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabBar;
class QWidget;

// The work area the window centres in: the primary screen's available geometry unless
// a test put its own here.
std::function<QRect()>& pluginWorkArea();

class TPlugInForm final : public QDialog {
  Q_OBJECT
 public:
  TPlugInForm(TDLib& bridge, std::filesystem::path presetsFolder, bool presetsUsable,
              std::string cpuProbeLibrary);
  ~TPlugInForm() override;

  // The page host given to SetupFilter.
  QWidget* pageHost() const;

  // The preview writer opens on the player's device, for the sample's bits and rate.
  void FormShow(int rangeMode, int deviceId = 0);
  // Stops a running preview first; returns the range chosen ("All" 0, "Loop" 1).
  int FormClose();
  void PlugTabChange(int index);
  void GetPlugPresets();
  void SaveAsClick();
  void presetboxChange();
  void RemoveClick();
  void ProcessButtonClick();
  void CancelButtonClick();
  void PreviewButtonClick();
  void EndPreviewThread();
  // A running preview stopped as by Cancel, and its thread waited for.
  void stopPreview();
  bool previewRunning() const { return PreviewThread.alive(); }
  // One load sample for the CPU meter (any thread); the label changes on the main thread.
  void takeCpuSample();

  QGroupBox* ProfileBox = nullptr;
  QComboBox* presetbox = nullptr;
  QPushButton* SaveAs = nullptr;
  QPushButton* Remove = nullptr;
  QWidget* PlugTabHost = nullptr;
  QTabBar* PlugTab = nullptr;
  QLabel* CPUUsage = nullptr;
  QGroupBox* ProcessGroup = nullptr;
  QPushButton* PreviewButton = nullptr;
  QLabel* SelLabel = nullptr;
  QComboBox* ProcessBox = nullptr;
  QPushButton* CancelButton = nullptr;
  QPushButton* ProcessButton = nullptr;

  std::unique_ptr<processing::TAudioDriver> AudioDriver;
  platform::ThreadRef PreviewThread;
  int PendingAction = 0;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  class Playback;
  std::optional<platform::RegistryKey> presetsKey(bool create) const;
  void enableRemove();
  void loadCpuProbe();

  TDLib& bridge_;
  std::filesystem::path presetsFolder_;
  bool presetsUsable_;
  std::string cpuProbeName_;
  std::optional<platform::Library> CpuLibrary;
  int32_t (*InitQuery)() = nullptr;
  int32_t (*GetCPU)() = nullptr;
  void (*EndQuery)() = nullptr;
  std::atomic<int64_t> CpuSum{0};
  std::atomic<int32_t> CpuCount{0};
  std::unique_ptr<Playback> playback_;
};
