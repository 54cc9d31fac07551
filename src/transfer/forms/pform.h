#pragma once
// The profile manager ("Sampler profile manager"): edits and stores sampler profiles.
// Made once at start-up, its create handler builds the driver table, hands every
// driver the shared block reader, lists the MIDI devices, opens the SCSI layer and scans
// the host adapters and targets 0-7.

#include <QDialog>
#include <QPointer>

#include <memory>
#include <string>

#include "transfer/ProfileStore.h"
#include "transfer/SamplerComponents.h"
#include "transfer/ScsiScan.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TSMDIForm;

namespace editor {
struct Settings;
}
namespace platform::aspi {
class Layer;
}

// The help topic of the profile manager and the name prompt.
constexpr int kHelpContext = 36;

extern const char kScsiUnavailable[];
extern const char kManagerOutOfRange[];
extern const char kManagerCorrupt[];

class Tpreform final : public QDialog {
 public:
  // Runs FormCreate.
  explicit Tpreform(transfer::SamplerComponents parts);
  // Runs FormDestroy.
  ~Tpreform() override;

  // ---- Handlers ----
  void FormCreate();
  void FormShow();
  void FormClose();
  void FormDestroy();
  void ComboBox1Change();
  void ComboBox4Change();
  void cmbHaidChange();
  void cmbOutputChange();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void Button5Click();
  void FillProfileList(QComboBox* box);
  void ListMidiDevices();
  void ScanHostAdapters();
  void ScanTargets();

  // TPreNameF::WriP: stores the controls' profile under name, refills the list and
  // selects the name's entry.
  void storeProfile(const std::string& name);
  // The 16 bytes the controls give.
  transfer::TSamplerProfile controlsProfile() const;
  // The main window's close takes the lists' positions and the channel.
  void takeSettings(editor::Settings& settings) const;
  // The Sampler Transfer window: while it shows, the manager opens on its profile and
  // OK hands the manager's profile back to it.
  void setTransferWindow(TSMDIForm* window);

  bool scsiUsable() const { return layer_ != nullptr; }
  int realAdapters() const { return adapters_; }
  const std::shared_ptr<platform::aspi::Layer>& layer() const { return layer_; }
  const transfer::TargetScan& targetScan() const { return *targetScan_; }

  // ---- Controls ----
  QComboBox* ComboBox4;
  QComboBox* cmbHaid;
  QComboBox* cmbDevice;
  QComboBox* cmbInput;
  QComboBox* cmbOutput;
  QSpinBox* UpDown1;  // the channel; Edit3 is its read-only edit
  QCheckBox* CheckBox5;
  QSpinBox* UpDown2;  // the offset, in place of Edit1
  QSpinBox* UpDown3;  // the SysEx ID, hidden
  QLabel* Label8;
  QComboBox* ComboBox1;
  QPushButton* Button1;
  QPushButton* Button2;
  QPushButton* Button3;
  QPushButton* Button4;
  QPushButton* Button5;
  QLabel* InputLabel;
  QLabel* OutputLabel;
  QLabel* HaidLabel;
  QLabel* DeviceLabel;
  QLabel* ChannelLabel;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  class ComboList;
  void build();
  void selectNumber(QComboBox* box, int number);

  transfer::SamplerComponents parts_;
  transfer::ProfileStore store_;
  std::shared_ptr<platform::aspi::Layer> layer_;
  std::unique_ptr<ComboList> adapterList_;
  std::unique_ptr<ComboList> deviceList_;
  std::unique_ptr<transfer::TargetScan> targetScan_;
  int adapters_ = 0;
  int keptInputPosition_ = 0;  // kept at close and not used further
  QPointer<TSMDIForm> transferWindow_;
  bool destroyed_ = false;
};
