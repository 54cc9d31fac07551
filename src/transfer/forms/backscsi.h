#pragma once
// The Sampler Transfer window: sends the region or every segment between the locators
// to the sampler of the selected profile, through its driver, and fetches a sample into
// the editor. Sending runs on TSMDISend, whose steps on the main thread are this
// window's; a receive lands in ReceiveBuffer and reaches the document only when whole.

#include <QDialog>

#include <cstdint>
#include <memory>
#include <string>

#include "analysis/WavParser.h"
#include "transfer/MSDISend.h"
#include "transfer/TransferPlan.h"
#include "transfer/forms/ProfileChoice.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class TMainForm;

// The window's help topic, and the Help button's.
constexpr int kTransferHelpContext = 38;
constexpr int kTransferHelpButtonContext = 36;

extern const char kNoPresetsFound[];
extern const char kCannotInitialiseScsi[];
extern const char kTooManySamplesForKeys[];
extern const char kNothingToSendText[];
extern const char kTransferComplete[];
extern const char kTransferAborted[];
extern const char kSendNextSample[];
extern const char kMidiOpenErrorText[];

class TSMDIForm final : public QDialog, private transfer::SendSteps {
 public:
  // Runs FormCreate. The main window stays owned by the caller and outlives this one.
  explicit TSMDIForm(TMainForm& mainWindow);
  ~TSMDIForm() override;

  // ---- Handlers ----
  void FormShow();
  void FormHide();
  void FormClose();
  void ComboBox1Change();
  void Button2Click();  // List Samples / Wait For Send
  void Button4Click();  // Send region
  void Button5Click();  // Send all in loop
  void Button6Click();  // Request
  void Button7Click();  // Abort dump
  void Button8Click();  // Set mapping
  void Button9Click();  // Edit (the profile manager)
  void Button10Click();  // Help

  // ---- Private operations of the window, public for the tests ----
  bool CheckTransferReady();
  void DisableTransferControls();
  void EnableTransferControls();
  void StartRegionSend();
  void StartLoopSend();
  void StartRequest();
  void SendDone();
  void ReceiveDone(uint8_t channels, uint32_t rate, int32_t byteLength);
  // One receive for Wait For Send, Request and the request window.
  void StartReceive(int32_t number);

  // The send thread while it runs (main thread only).
  bool sending() const { return sendThread_ != nullptr; }

  // ---- Controls ----
  QComboBox* ComboBox1;
  QPushButton* Button9;
  QLabel* Label3;
  QSpinBox* Edit1;  // with its up-down
  QPushButton* Button4;
  QPushButton* Button5;
  QPushButton* Button8;
  QComboBox* ComboBox3;
  QCheckBox* CheckBox2;  // Auto map
  QCheckBox* CheckBox3;  // Save midi template
  QCheckBox* CheckBox1;  // Don't prompt
  QPushButton* Button2;
  QPushButton* Button6;
  QCheckBox* CheckBox4;  // Round sample rate
  QCheckBox* CheckBoxReceiveName;
  QPushButton* Button7;
  QPushButton* Button3;  // OK
  QPushButton* Button10;

  // The file the batch window checks, filled by the format check while this window shows.
  bool BatchFile = false;
  std::string BatchFileName;
  uint32_t FileRate = 0;
  uint16_t FileBits = 0;
  uint16_t FileChannels = 0;
  int64_t FileDataSize = 0;
  int64_t FileDataOffset = 0;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 public:
  void done(int result) override;

 private:
  // ---- The send thread's steps ----
  bool aborted() override;
  void sendCurrent(const transfer::PlannedPiece& piece) override;
  uint8_t askNext() override;
  void sendMapping(const transfer::PlannedMapping& mapping) override;

  void build();
  bool sampleLoaded() const;
  // Position plus the profile's offset: the number of the first sample sent or fetched.
  int32_t firstNumber() const;
  bool numbersFit(int32_t first, int32_t count);
  // The snapshot a send starts from, taken now.
  transfer::TransferSnapshot snapshotFor(bool regionOnly) const;
  void startSendThread(bool regionOnly);
  // A driver call that threw: the box, the abort, and the end of the exchange.
  void driverFailed(const std::exception& error);
  void setTransferButtonsEnabled(bool enabled);

  TMainForm& main_;
  std::unique_ptr<ProfileChoice> profiles_;
  transfer::TransferSnapshot sendSnapshot_;
  transfer::TransferPlan sendPlan_;
  transfer::TSMDISend* sendThread_ = nullptr;
  analysis::WaveCheckObservation observation_;
  bool closingFromDone_ = false;
};
