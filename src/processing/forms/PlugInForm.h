#pragma once
// The plug-in window: the plug-in's pages on a tab strip, its named presets, a CPU
// meter, and Process or Cancel. It is a top-level tool window of its own (no parent),
// so disabling the main window leaves it usable.

#include <QDialog>
#include <QRect>

#include <atomic>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/Library.h"
#include "platform/Registry.h"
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

  void FormShow(int rangeMode);
  // Returns the range chosen ("All" 0, "Loop" 1).
  int FormClose();
  void PlugTabChange(int index);
  void GetPlugPresets();
  void SaveAsClick();
  void presetboxChange();
  void RemoveClick();
  void ProcessButtonClick();
  void CancelButtonClick();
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

 private:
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
};
