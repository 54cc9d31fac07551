/*
 * Runs the Sampler Transfer window: it sends the region, or every planned segment, to the sampler
 * of the chosen profile and fetches a sample back into the editor. A send copies the window's
 * settings into sendSnapshot_, plans the pieces from it and hands them to a TSMDISend thread,
 * which calls back into aborted, sendCurrent, askNext and sendMapping; SendDone closes the
 * exchange when the thread ends. A receive goes through the driver into ReceiveBuffer, and
 * ReceiveDone commits it to the document. doc::Busy, TransferAborted and ActiveDriver are shared
 * with the driver and the thread and are set and cleared in pairs around each exchange.
 */
#include "transfer/forms/backscsi.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "analysis/Document.h"
#include "analysis/DocumentHost.h"
#include "analysis/Tempo.h"
#include "analysis/WaveSmoother.h"
#include "editor/UndoModel.h"
#include "editor/forms/FormView.h"
#include "editor/forms/LaterWindows.h"
#include "editor/forms/MainForm.h"
#include "export/KeymapSettings.h"
#include "export/SaveSettings.h"
#include "platform/Dialogs.h"
#include "platform/Help.h"
#include "platform/Midi.h"
#include "playback/ThdTimer.h"
#include "transfer/ProfileSelection.h"
#include "transfer/ProfileStore.h"
#include "transfer/ReceiveCommit.h"
#include "transfer/SDSDriver.h"
#include "transfer/SdsCodec.h"
#include "transfer/SamplerProfile.h"
#include "transfer/TransferState.h"
#include "transfer/forms/DriverError.h"
#include "transfer/forms/HelpKey.h"
#include "transfer/forms/TransferControls.h"

using namespace transfer;

const char kNoPresetsFound[] = "No presets found - use the preset manager to add a preset.";
const char kCannotInitialiseScsi[] = "Cannot initialise SCSI interface!";
const char kTooManySamplesForKeys[] =
    "Samples exceed available notes - mapping is not possible.\r\n\r\nProceed without mapping?";
const char kNothingToSendText[] = "Nothing to send: the range is empty.";
const char kTransferComplete[] = "Transfer complete!";
const char kTransferAborted[] = "Transfer aborted!";
const char kSendNextSample[] = "Send next sample?";
const char kMidiOpenErrorText[] = "Error opening midi devices!";

namespace {

constexpr const char* kInactive = "Inactive";

// Writes to status panel 1 of the document host; kInactive is written there whenever an exchange
// ends or is aborted.
void status(const std::string& text) { analysis::documentHost().setStatusText(1, text); }

void errorBox(const char* text) { platform::messageBox(platform::BoxIcon::Error, text); }

using transferforms::button;

QCheckBox* checkBox(const char* name, const char* caption, bool ticked, QWidget* parent) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(name);
  box->setChecked(ticked);
  return box;
}

}  // namespace

TSMDIForm::TSMDIForm(TMainForm& mainWindow) : main_(mainWindow) {
  build();
  // Made after build because the profile choice works on ComboBox1, which build creates.
  profiles_ = std::make_unique<ProfileChoice>(main_, *ComboBox1);
  // FormCreate: the names the batch window fills live as long as the program.
  SentSampleNames.clear();
}

TSMDIForm::~TSMDIForm() {
  // A send still running when the program ends: its steps would reach a window gone.
  if (!sendThread_) return;
  // The flag and the driver's abort are both raised, because aborted() reports either one to the
  // thread.
  TransferAborted = true;
  if (ActiveDriver) ActiveDriver->Abort();
  // No end box while the program ends; the thread frees itself.
  sendThread_->OnTerminate = nullptr;
  // Resume follows terminate so that a thread suspended between steps can run to its end, and
  // waitFor keeps the window alive until it has.
  sendThread_->terminate();
  sendThread_->resume();
  sendThread_->waitFor();
  doc::Busy = false;
  TransferAborted = false;
}

void TSMDIForm::build() {
  setObjectName("SMDIForm");
  setWindowTitle("Sampler Transfer");
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  auto* layout = new QVBoxLayout(this);

  auto* profile = new QGroupBox("Profile:", this);
  auto* profileRow = new QHBoxLayout(profile);
  ComboBox1 = new QComboBox(profile);
  ComboBox1->setObjectName("ComboBox1");
  Button9 = button("Button9", "Edit", profile);
  Label3 = new QLabel("Position:", profile);
  Label3->setObjectName("Label3");
  Edit1 = new QSpinBox(profile);
  Edit1->setObjectName("Edit1");
  // Position runs from 0 to 32767; the profile's SampleOffset is added to it in firstNumber.
  Edit1->setRange(0, 32767);
  Edit1->setValue(0);
  profileRow->addWidget(ComboBox1, 1);
  profileRow->addWidget(Button9);
  profileRow->addWidget(Label3);
  profileRow->addWidget(Edit1);
  layout->addWidget(profile);

  auto* send = new QGroupBox("Send:", this);
  auto* sendGrid = new QGridLayout(send);
  Button4 = button("Button4", "Send region", send);
  Button5 = button("Button5", "Send all in loop", send);
  Button8 = button("Button8", "Set mapping", send);
  ComboBox3 = new QComboBox(send);
  ComboBox3->setObjectName("ComboBox3");
  ComboBox3->addItems({"L", "R"});
  // Shown by FormShow only for unlinked stereo, where one channel must be picked.
  ComboBox3->hide();
  CheckBox2 = checkBox("CheckBox2", "Auto map", true, send);
  CheckBox3 = checkBox("CheckBox3", "Save midi template", true, send);
  // Kept ticked and hidden: no question between segments.
  CheckBox1 = checkBox("CheckBox1", "Don't prompt ", true, send);
  CheckBox1->hide();
  sendGrid->addWidget(Button4, 0, 0);
  sendGrid->addWidget(Button5, 0, 1);
  sendGrid->addWidget(Button8, 0, 2);
  sendGrid->addWidget(ComboBox3, 0, 3);
  sendGrid->addWidget(CheckBox2, 1, 0);
  sendGrid->addWidget(CheckBox3, 1, 1);
  sendGrid->addWidget(CheckBox1, 1, 2);
  layout->addWidget(send);

  auto* receive = new QGroupBox("Receive:", this);
  auto* receiveGrid = new QGridLayout(receive);
  Button2 = button("Button2", "List samples", receive);
  Button6 = button("Button6", "Request", receive);
  CheckBox4 = checkBox("CheckBox4", "Round sample rate", true, receive);
  CheckBoxReceiveName = checkBox("CheckBoxReceiveName", "Receive sample name", false, receive);
  receiveGrid->addWidget(Button2, 0, 0);
  receiveGrid->addWidget(Button6, 0, 1);
  receiveGrid->addWidget(CheckBox4, 1, 0);
  receiveGrid->addWidget(CheckBoxReceiveName, 1, 1);
  layout->addWidget(receive);

  auto* bottom = new QHBoxLayout;
  Button7 = button("Button7", "Abort dump", this);
  // Abort stays disabled until DisableTransferControls starts an exchange.
  Button7->setEnabled(false);
  Button3 = button("Button3", "OK", this);
  Button3->setDefault(true);
  Button10 = button("Button10", "Help", this);
  bottom->addWidget(Button7);
  bottom->addStretch(1);
  bottom->addWidget(Button3);
  bottom->addWidget(Button10);
  layout->addLayout(bottom);

  connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
  connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
  connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
  connect(Button7, &QPushButton::clicked, this, [this] { Button7Click(); });
  connect(Button8, &QPushButton::clicked, this, [this] { Button8Click(); });
  connect(Button9, &QPushButton::clicked, this, [this] { Button9Click(); });
  connect(Button10, &QPushButton::clicked, this, [this] { Button10Click(); });
  connect(Button3, &QPushButton::clicked, this, &QDialog::accept);
  addHelpKey(*this, kTransferHelpContext);

  adjustSize();
  // Centred on the primary screen; with no screen the window keeps its default place.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

// ---- Show, hide, keys and close ----

void TSMDIForm::showEvent(QShowEvent* event) {
  // The observer lives only while the window shows; each format check report overwrites the File
  // fields the batch window reads.
  observation_ = analysis::addWaveCheckObserver([this](const analysis::WaveCheckReport& report) {
    FileRate = report.rate;
    FileBits = report.bits;
    FileChannels = report.channels;
    FileDataSize = report.dataSize;
    FileDataOffset = report.dataOffset;
  });
  QDialog::showEvent(event);
  FormShow();
}

void TSMDIForm::hideEvent(QHideEvent* event) {
  // Assigning an empty observation drops the observer installed in showEvent.
  observation_ = analysis::WaveCheckObservation();
  FormHide();
  QDialog::hideEvent(event);
}

void TSMDIForm::keyPressEvent(QKeyEvent* event) {
  // Escape is offered first to escapeAborts with the abort button; when it takes the key, the
  // dialog's own Escape handling is skipped.
  if (transferforms::escapeAborts(*event, *Button7, [this] { Button7Click(); })) return;
  QDialog::keyPressEvent(event);
}

void TSMDIForm::closeEvent(QCloseEvent* event) {
  // While an exchange runs the close is refused, so the window cannot go while the driver or the
  // thread still uses its controls.
  if (doc::Busy) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TSMDIForm::done(int result) {
  // FormClose runs for every end of the dialog, accept or reject, before the base class hides it.
  FormClose();
  QDialog::done(result);
}

bool TSMDIForm::sampleLoaded() const { return doc::FileLoaded; }

// With Position 3 and a profile offset of 1, the first sample number is 4.
int32_t TSMDIForm::firstNumber() const { return Edit1->value() + CurrentProfile.SampleOffset; }

void TSMDIForm::FormShow() {
  ReceivedNewDocument = false;
  if (sampleLoaded()) {
    main_.Button24Click();
    analysis::documentHost().closePlayer();
  }
  status(kInactive);
  ComboBox3->setVisible(doc::SampleChannels == 2 && !doc::StereoLinked);
  // FirstChannel 2 selects "R" (index 1); any other value selects "L".
  ComboBox3->setCurrentIndex(doc::FirstChannel == 2 ? 1 : 0);
  setTransferButtonsEnabled(true);
  // The list is refilled and then the selected profile loaded, so a profile stored meanwhile in
  // the manager is offered.
  profiles_->refill();
  ComboBox1Change();
}

void TSMDIForm::FormHide() {
  LastProfileIndex() = ComboBox1->currentIndex();
  analysis::documentHost().paintWaveform();
}

void TSMDIForm::ComboBox1Change() {
  if (!profiles_->select()) return;
  // Auto map is offered only for sampler types at or after YamahaA3000 in the type order;
  // snapshotFor ignores the tick while the box is disabled.
  CheckBox2->setEnabled(CurrentProfile.SamplerType >= YamahaA3000);
  Button2->setText(CurrentProfile.SamplerType != GenericMidiSds ? "List Samples" : "Wait For Send");
  setTransferButtonsEnabled(true);
}

void TSMDIForm::setTransferButtonsEnabled(bool enabled) {
  // The send buttons also need a loaded sample; the receive buttons do not.
  Button4->setEnabled(enabled && sampleLoaded());
  Button5->setEnabled(enabled && sampleLoaded());
  Button2->setEnabled(enabled);
  Button6->setEnabled(enabled);
}

// ---- Checks and controls ----

bool TSMDIForm::CheckTransferReady() { return profiles_->ready(); }

bool TSMDIForm::numbersFit(int32_t first, int32_t count) { return profiles_->numbersFit(first, count); }

void TSMDIForm::DisableTransferControls() {
  // OK is disabled too, and only Abort stays usable while the exchange runs.
  for (QWidget* control : std::initializer_list<QWidget*>{ComboBox1, Button8, Button4, Button5,
                                                          Button2, Button6, Button3, Button9, Edit1})
    control->setEnabled(false);
  Button7->setEnabled(true);
}

void TSMDIForm::EnableTransferControls() {
  for (QWidget* control :
       std::initializer_list<QWidget*>{ComboBox1, Button3, Button9, Button8, Edit1})
    control->setEnabled(true);
  setTransferButtonsEnabled(true);
  Button7->setEnabled(false);
}

// ---- Sending ----

TransferSnapshot TSMDIForm::snapshotFor(bool regionOnly) const {
  TransferSnapshot snapshot;
  snapshot.job =
      exporting::makeSaveJob(regionOnly ? exporting::SaveKind::Region : exporting::SaveKind::Segments);
  // With the channels sent apart, both ends take the channel picked in ComboBox3: "L" gives 1 to
  // 1, "R" gives 2 to 2.
  if (snapshot.job.channelsApart()) {
    const uint8_t chosen = uint8_t(ComboBox3->currentIndex() + 1);
    snapshot.job.firstChannel = chosen;
    snapshot.job.lastChannel = chosen;
  }
  snapshot.currentFile = doc::CurrentFile;
  snapshot.position = Edit1->value();
  snapshot.sampleOffset = CurrentProfile.SampleOffset;
  snapshot.samplerType = CurrentProfile.SamplerType;
  // A ticked but disabled Auto map counts as off.
  snapshot.autoMap = CheckBox2->isChecked() && CheckBox2->isEnabled();
  snapshot.keymap = exporting::keymapSettings().current();
  return snapshot;
}

void TSMDIForm::Button4Click() {
  if (!CheckTransferReady()) return;
  sendSnapshot_ = snapshotFor(true);
  if (exporting::rangeIsEmpty(sendSnapshot_.job)) {
    platform::messageBox(platform::BoxIcon::Warning, kNothingToSendText);
    return;
  }
  if (!numbersFit(firstNumber(), 1)) return;
  // A region goes out unsmoothed; Button5Click instead takes level and smoothing from the keymap
  // settings.
  analysis::WaveSmoother.SmoothPercent = 0;
  analysis::WaveSmoother.SmoothEnabled = 0;
  // The driver's abort from the last exchange is cleared first, otherwise the new send would stop
  // at once.
  ActiveDriver->ClearAbort();
  try {
    // The send starts from the callback given to Identify, not here.
    ActiveDriver->Identify([this] { StartRegionSend(); });
  } catch (const std::exception& error) {
    driverFailed(error);
  }
}

void TSMDIForm::StartRegionSend() { startSendThread(true); }

void TSMDIForm::Button5Click() {
  if (!CheckTransferReady()) return;
  const exporting::KeymapSnapshot keymap = exporting::keymapSettings().current();
  analysis::WaveSmoother.SmoothPercent = uint8_t(keymap.level);
  analysis::WaveSmoother.SmoothEnabled = keymap.smooth ? 1 : 0;
  sendSnapshot_ = snapshotFor(false);
  if (exporting::rangeIsEmpty(sendSnapshot_.job)) {
    platform::messageBox(platform::BoxIcon::Warning, kNothingToSendText);
    return;
  }
  // Every planned piece needs a number: with first number 6 and 3 pieces, 6 to 8 must fit.
  if (!numbersFit(firstNumber(), int32_t(planTransfer(sendSnapshot_).pieces.size()))) return;
  // Saving the midi template needs a tempo; without one the send does not start.
  if (CheckBox3->isChecked() && !analysis::CheckTempoSet()) return;
  ActiveDriver->ClearAbort();
  try {
    ActiveDriver->Identify([this] { StartLoopSend(); });
  } catch (const std::exception& error) {
    driverFailed(error);
  }
}

void TSMDIForm::StartLoopSend() {
  // The keymap settings' key count: every segment sent must find a key.
  const TransferPlan draft = planTransfer(sendSnapshot_);
  // The last piece's index is checked, so 12 pieces check 11 against the keymap.
  sendSnapshot_.mappingPossible = exporting::rangeCheck(
      sendSnapshot_.keymap, int32_t(draft.pieces.size()) - 1, false);
  if (!sendSnapshot_.mappingPossible) {
    const platform::BoxButton answer =
        platform::messageBox(platform::BoxIcon::Warning, kTooManySamplesForKeys,
                             {platform::BoxButton::Ok, platform::BoxButton::Cancel});
    // Cancel returns before startSendThread, so no control has been disabled and Busy is still
    // clear.
    if (answer != platform::BoxButton::Ok) return;
    // Without mapping: no keys in the headers and no key map after them.
    sendSnapshot_.autoMap = false;
  }
  startSendThread(false);
}

void TSMDIForm::startSendThread(bool regionOnly) {
  DisableTransferControls();
  Button3->setEnabled(false);
  doc::Busy = true;
  SendRegionOnly = regionOnly;
  // The plan is made again from the snapshot, which now carries any autoMap change made in
  // StartLoopSend.
  sendPlan_ = planTransfer(sendSnapshot_);
  SendSegmentCount = int32_t(sendPlan_.pieces.size());
  // The base name is cut to its first 10 characters: "drumloop_final" becomes "drumloop_f".
  SendBaseName = sendBaseName(sendSnapshot_.currentFile).substr(0, 10);
  auto* thread = new TSMDISend(sendPlan_, *this);
  thread->setPriority(playback::niceHint(playback::TThreadPriority::tpLower));
  thread->OnTerminate = [this] { SendDone(); };
  thread->FreeOnTerminate = true;
  // sendThread_ is set before start, so driverFailed and sending() already see the running thread.
  sendThread_ = thread;
  doc::WorkerThread = platform::ThreadRef(thread);
  ActiveDriver->SetBatchThread(platform::ThreadRef(thread));
  thread->start();
}

// Either the window's flag or the driver's own abort ends the walk.
bool TSMDIForm::aborted() { return TransferAborted || (ActiveDriver && ActiveDriver->IsAborted()); }

void TSMDIForm::sendCurrent(const PlannedPiece& piece) {
  // The piece's fields are published in the shared transfer fields before the driver sends it.
  TransferSampleNumber = piece.number;
  SendStart = piece.start;
  SendLength = piece.length;
  SendChannelStep = piece.channelStep;
  SendSampleName = piece.name;
  try {
    ActiveDriver->SendSample(sampleSendFor(piece, sendSnapshot_.job.format,
                                           sendSnapshot_.job.stereoLinked, sendPlan_.regionOnly));
  } catch (const std::exception& error) {
    driverFailed(error);
  }
}

uint8_t TSMDIForm::askNext() {
  // A return of 2 means go on; 1 follows an abort raised here.
  if (CheckBox1->isChecked()) return 2;
  const platform::BoxButton answer =
      platform::messageBox(platform::BoxIcon::Question, kSendNextSample,
                           {platform::BoxButton::Yes, platform::BoxButton::No});
  if (answer == platform::BoxButton::Yes) return 2;
  TransferAborted = true;
  ActiveDriver->Abort();
  return 1;
}

void TSMDIForm::sendMapping(const PlannedMapping& mapping) {
  std::string& letter = wrapSampleNameLetter();
  try {
    ActiveDriver->SendKeymap(mapping.bankName, mapping.sampleName, mapping.baseNote,
                             mapping.interval, mapping.whiteKeysOnly, int16_t(mapping.count),
                             mapping.firstNumber, nullptr);
  } catch (const std::exception& error) {
    driverFailed(error);
  }
  // The shared letter moves on by one per mapping, 'A' then 'B', whether or not the driver call
  // threw.
  letter[0] = char(letter[0] + 1);
}

void TSMDIForm::SendDone() {
  // Runs when the thread ends; sendThread_ is cleared first, so driverFailed no longer takes the
  // thread branch.
  sendThread_ = nullptr;
  doc::Busy = false;
  exporting::ChainSoundBank = 0;
  // Only a loop send that ran to its end saves the midi template.
  const bool completeWalk = !SendRegionOnly && !TransferAborted && !ActiveDriver->IsAborted();
  if (CheckBox3->isChecked() && completeWalk) {
    // Only this save skips the keymap settings.
    exporting::SkipKeymapDialog = 1;
    main_.SaveMidMenuItemClick();
    exporting::SkipKeymapDialog = 0;
  }
  // The driver's abort is merged into the flag so the box reports it, and the flag is cleared
  // afterwards for the next exchange.
  TransferAborted = ActiveDriver->IsAborted() || TransferAborted;
  platform::messageBox(platform::BoxIcon::Information,
                       TransferAborted ? kTransferAborted : kTransferComplete);
  status(kInactive);
  TransferAborted = false;
  EnableTransferControls();
  Button3->setEnabled(true);
  Button7->setEnabled(false);
}

void TSMDIForm::Button7Click() {
  TransferAborted = true;
  if (ActiveDriver) ActiveDriver->Abort();
  status(kInactive);
  // The controls come back when the driver has ended the exchange.
  Button7->setEnabled(false);
}

void TSMDIForm::driverFailed(const std::exception& error) {
  errorBox(driverErrorText(error));
  TransferAborted = true;
  if (ActiveDriver) ActiveDriver->Abort();
  // With the thread running, its end runs SendDone, which shows the box and restores the controls;
  // without a thread that happens below.
  if (sendThread_) {
    // The thread waits for a resume the driver will never give.
    sendThread_->resume();
    return;
  }
  doc::Busy = false;
  platform::messageBox(platform::BoxIcon::Information, kTransferAborted);
  TransferAborted = false;
  status(kInactive);
  EnableTransferControls();
}

// ---- Receiving ----

void TSMDIForm::Button2Click() {
  if (!CheckTransferReady()) return;
  ActiveDriver->ClearAbort();
  // Only profiles of type GenericMidiSds receive here directly, without Identify; the other types
  // hand over to the request window.
  if (CurrentProfile.SamplerType != GenericMidiSds) {
    // The request window lists, and hides this window while it shows.
    LaterWindows* later = main_.laterWindows();
    if (later && later->SReqForm) later->SReqForm->openFrom(*this);
    return;
  }
  if (!numbersFit(firstNumber(), 1)) return;
  doc::Busy = true;
  DisableTransferControls();
  // The number passed here is the Request path's number plus 100000.
  StartReceive(firstNumber() + 100000);
}

void TSMDIForm::Button6Click() {
  if (!CheckTransferReady() || !numbersFit(firstNumber(), 1)) return;
  ActiveDriver->ClearAbort();
  try {
    ActiveDriver->Identify([this] { StartRequest(); });
  } catch (const std::exception& error) {
    driverFailed(error);
  }
}

void TSMDIForm::StartRequest() {
  doc::Busy = true;
  DisableTransferControls();
  // A Request also disables OK until ReceiveDone.
  Button3->setEnabled(false);
  StartReceive(firstNumber());
}

void TSMDIForm::StartReceive(int32_t number) {
  ReceiveBuffer.clear();
  // The driver writes into ReceiveBuffer, so a failed receive leaves the document's stream as it
  // was.
  ActiveDriver->SetStream(&ReceiveBuffer);
  try {
    ActiveDriver->ReceiveSample(number, [this](uint8_t channels, uint32_t rate, int32_t length) {
      ReceiveDone(channels, rate, length);
    });
  } catch (const std::exception& error) {
    // The driver's stream goes back to the document's stream, as in ReceiveDone, so the buffer is
    // not left as its target.
    ActiveDriver->SetStream(&doc::SampleStream);
    ReceiveBuffer.clear();
    driverFailed(error);
  }
}

void TSMDIForm::ReceiveDone(uint8_t channels, uint32_t rate, int32_t byteLength) {
  // The stream is restored before the commit, which reads ReceiveBuffer and changes the document.
  ActiveDriver->SetStream(&doc::SampleStream);
  FormView view(main_);
  editor::UndoModel undo = view.undo();
  const ReceiveOutcome outcome =
      commitReceivedSample(channels, rate, byteLength, CheckBox4->isChecked(), undo);
  doc::Busy = false;
  Button7->setEnabled(false);
  Button3->setEnabled(true);
  switch (outcome) {
    case ReceiveOutcome::Committed:
      // A committed sample closes the window; accept runs done and then FormClose.
      accept();
      return;
    case ReceiveOutcome::Refused:
      errorBox(kReceiveRefusedText);
      break;
    case ReceiveOutcome::UndoCopyFailed:
      errorBox(editor::kUndoCopyFailedText);
      break;
    case ReceiveOutcome::Failed:
      // A failure shows no box here; the window stays open with its controls enabled again.
      break;
  }
  EnableTransferControls();
}

void TSMDIForm::FormClose() {
  EnableTransferControls();
  LastProfileIndex() = ComboBox1->currentIndex();
  std::string name;
  // The sample name is asked of the driver only when something was received.
  if (ActiveDriver && (ReceivedNewDocument || ReceivedSample)) ActiveDriver->GetSampleName(name);
  adoptReceivedSample({CurrentProfile.SamplerType, name, CheckBoxReceiveName->isChecked()});
}

// ---- The other buttons ----

void TSMDIForm::Button8Click() { exporting::keymapSettings().showModal(); }

void TSMDIForm::Button9Click() {
  LaterWindows* later = main_.laterWindows();
  if (!later || !later->preform) return;
  LaterWindows::showModal(later->preform.get());
  // The list is refilled from the manager after it closes, since profiles may have been stored or
  // deleted there.
  later->preform->FillProfileList(ComboBox1);
}

void TSMDIForm::Button10Click() { platform::help().showTopic(kTransferHelpButtonContext); }
