/*
 * Runs the sampler profile manager: it edits one sampler profile (protocol, SCSI adapter and
 * target, MIDI ports, channel, offset), loads it into CurrentProfile from a named entry of store_
 * and stores the controls back under a name. Construction builds the controls and runs FormCreate,
 * which sets up the driver table, lists the MIDI ports and opens the SCSI layer whose adapters and
 * targets fill two combo boxes through ComboList. The protocol choice decides which controls are
 * enabled, and that enabled state is saved in the profile. OK passes the selection to the transfer
 * window; destruction runs FormDestroy once to close the layer and let go of the drivers.
 */
#include "transfer/forms/pform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "analysis/WaveSmoother.h"
#include "editor/Settings.h"
#include "platform/Aspi.h"
#include "platform/Dialogs.h"
#include "platform/Help.h"
#include "transfer/forms/HelpKey.h"
#include "transfer/forms/NamerForm.h"
#include "transfer/forms/backscsi.h"

using namespace transfer;

const char kScsiUnavailable[] =
    "Unable to initialise WinAspi library;\r\nSCSI transfers will be unavailable -\r\n"
    "Check if WnAspi32.dll is installed in your Windows/System directory\r\n"
    "(Linux: /sys/class/scsi_generic is missing - load the sg module)";
const char kManagerOutOfRange[] =
    "Device ID out of range;\r\nCheck settings in preset manager - midi or SCSI device may "
    "have been removed";
const char kManagerCorrupt[] = "Error reading preset - may be corrupted!";

namespace {

const char* const kProtocols[] = {
    "Generic MIDI SDS",
    "Generic SCSI SMDI",
    "Yamaha A3000 SCSI (needs MIDI out)",
    "Yamaha EX SCSI (needs MIDI out)",
    "E-mu ESI and EOS (E4 / E64) SCSI",
    "Akai S2000 / S3000XL / S3200XL SCSI",
};

// The entry at position, or none when the list is shorter.
void selectOrNone(QComboBox* box, int position) {
  // With 3 entries, position 5 gives -1, which leaves no entry selected.
  box->setCurrentIndex(position < box->count() ? position : -1);
}

}  // namespace

// A combo box as a scan list: each entry keeps its adapter number or target ID.
class Tpreform::ComboList final : public ScanList {
 public:
  explicit ComboList(QComboBox* box) : box_(box) {}
  void clear() override { box_->clear(); }
  void add(const std::string& text, int number) override {
    // Each entry carries its adapter number or target ID as item data, so the shown position and
    // the number can differ.
    box_->addItem(QString::fromLatin1(text.data(), qsizetype(text.size())), number);
  }
  void removeAt(int position) override { box_->removeItem(position); }
  void select(int position) override { box_->setCurrentIndex(position); }
  int count() const override { return box_->count(); }
  int numberAt(int position) const override { return box_->itemData(position).toInt(); }

 private:
  QComboBox* box_;
};

Tpreform::Tpreform(SamplerComponents parts) : parts_(parts) {
  build();
  FormCreate();
}

Tpreform::~Tpreform() { FormDestroy(); }

void Tpreform::build() {
  setObjectName("preform");
  setWindowTitle("Sampler profile manager");
  setWindowFlags(Qt::Tool);
  auto* layout = new QVBoxLayout(this);
  auto* details = new QGroupBox("Details:", this);
  auto* grid = new QGridLayout(details);
  int row = 0;
  // Each call takes the next grid row; the label is handed back so ComboBox4Change can enable or
  // disable it with its control.
  const auto addRow = [&](const char* caption, QWidget* control, QLabel** label = nullptr) {
    auto* text = new QLabel(caption, details);
    grid->addWidget(text, row, 0);
    grid->addWidget(control, row++, 1);
    if (label) *label = text;
    return text;
  };
  const auto combo = [&](const char* name) {
    auto* box = new QComboBox(details);
    box->setObjectName(name);
    return box;
  };
  ComboBox4 = combo("ComboBox4");
  for (const char* protocol : kProtocols) ComboBox4->addItem(protocol);
  addRow("Protocol:", ComboBox4);
  cmbHaid = combo("cmbHaid");
  addRow("SCSI  Adaptor:", cmbHaid, &HaidLabel);
  cmbDevice = combo("cmbDevice");
  addRow("SCSI Device:", cmbDevice, &DeviceLabel);
  cmbInput = combo("cmbInput");
  addRow("MIDI Input:", cmbInput, &InputLabel);
  cmbOutput = combo("cmbOutput");
  addRow("MIDI Output:", cmbOutput, &OutputLabel);
  UpDown1 = new QSpinBox(details);
  UpDown1->setObjectName("UpDown1");
  UpDown1->setRange(1, 16);
  UpDown1->setValue(1);
  if (auto* edit = UpDown1->findChild<QLineEdit*>()) {
    edit->setObjectName("Edit3");
    // The text is read-only, so the channel changes only through the arrows, within 1 to 16.
    edit->setReadOnly(true);
  }
  addRow("Channel:", UpDown1, &ChannelLabel);
  CheckBox5 = new QCheckBox("Open loop", details);
  CheckBox5->setObjectName("CheckBox5");
  grid->addWidget(CheckBox5, row++, 1);
  UpDown2 = new QSpinBox(details);
  UpDown2->setObjectName("UpDown2");
  UpDown2->setRange(kMinSampleOffset, kMaxSampleOffset);
  UpDown2->setValue(0);
  addRow("Offset:", UpDown2);
  UpDown3 = new QSpinBox(details);
  UpDown3->setObjectName("UpDown3");
  UpDown3->setRange(1, 16);
  Label8 = addRow("Sysex ID:", UpDown3);
  Label8->setObjectName("Label8");
  Label8->hide();
  UpDown3->hide();
  layout->addWidget(details);

  auto* profiles = new QHBoxLayout;
  profiles->addWidget(new QLabel("Profile:", this));
  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName("ComboBox1");
  ComboBox1->setToolTip("Select saved profile");
  profiles->addWidget(ComboBox1, 1);
  layout->addLayout(profiles);

  auto* buttons = new QHBoxLayout;
  const auto button = [&](const char* name, const char* caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    buttons->addWidget(b);
    return b;
  };
  Button1 = button("Button1", "Store");
  Button2 = button("Button2", "Delete");
  Button4 = button("Button4", "Update");
  Button4->hide();
  Button3 = button("Button3", "OK");
  Button3->setDefault(true);
  Button3->setToolTip("Return to Brackenloop");
  Button5 = button("Button5", "Help");
  layout->addLayout(buttons);

  // User changes only; the handlers' calls from code are explicit.
  connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
  connect(ComboBox4, &QComboBox::activated, this, [this] { ComboBox4Change(); });
  connect(cmbHaid, &QComboBox::activated, this, [this] { cmbHaidChange(); });
  connect(cmbOutput, &QComboBox::activated, this, [this] { cmbOutputChange(); });
  connect(cmbDevice, &QComboBox::activated, this, [this] { cmbOutputChange(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
  connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
  connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
  // FormClose runs however the dialog ends, through OK or by closing.
  connect(this, &QDialog::finished, this, [this] { FormClose(); });

  adapterList_ = std::make_unique<ComboList>(cmbHaid);
  deviceList_ = std::make_unique<ComboList>(cmbDevice);
  // The scan is given a function that reads CurrentProfile.TargetId when called, so it sees the
  // profile loaded by then.
  targetScan_ = std::make_unique<TargetScan>(*deviceList_, [] { return int(CurrentProfile.TargetId); });
  addHelpKey(*this, kHelpContext);
  adjustSize();
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

// ---- Start-up ----

void Tpreform::FormCreate() {
  // 255 differs from any adapter position taken in cmbHaidChange, so the first choice of an
  // adapter, even position 0, starts a scan.
  LastScannedAdapter = 255;
  CurrentProfile.MidiInDevice = 0;
  CurrentProfile.MidiOutDevice = 0;
  CurrentProfile.HostAdapter = 0;
  CurrentProfile.TargetId = 0;

  parts_.SDST.SetSmoother(&analysis::WaveSmoother);
  parts_.SMIDIT.SetSmoother(&analysis::WaveSmoother);
  parts_.AkaiSTwoDrv.SetSmoother(&analysis::WaveSmoother);
  // Six entries, as many as the protocol list; the second to fifth share one driver.
  SamplerDrivers = {&parts_.SDST,   &parts_.SMIDIT, &parts_.SMIDIT,
                    &parts_.SMIDIT, &parts_.SMIDIT, &parts_.AkaiSTwoDrv};

  ListMidiDevices();
  ComboBox4->setCurrentIndex(0);
  // A stored channel outside 1 to 16 is clamped: 0 becomes 1, 20 becomes 16.
  UpDown1->setValue(std::clamp(int(editor::settings.MidiChannel), 1, 16));

  cmbHaid->clear();
  // The placeholder carries the number -1, which ScanTargets would pass as an adapter number.
  cmbHaid->addItem(kNoHostAdaptor, -1);
  layer_ = platform::aspi::openLayer();
  if (layer_) {
    layer_->supportInfo();
    // Both SCSI drivers send through the layer only when it opened; otherwise only the placeholder
    // entries remain.
    parts_.SMIDIT.SetScsiSend(layer_);
    parts_.AkaiSTwoDrv.SetScsiSend(layer_);
    ScanHostAdapters();
  } else {
    cmbHaid->setCurrentIndex(0);
    cmbDevice->setCurrentIndex(0);
    platform::messageBox(platform::BoxIcon::Warning, kScsiUnavailable);
  }
  ComboBox4->setCurrentIndex(0);
}

void Tpreform::ListMidiDevices() {
  const auto fill = [](platform::MidiPort& port, QComboBox* box) {
    const int remembered = port.DeviceID;
    box->clear();
    for (int i = 0; i < port.numDevs(); ++i) {
      // Each device is named by pointing the port at it in turn; the port's own device is put back
      // and selected when the list has it.
      port.DeviceID = i;
      box->addItem(QString::fromStdString(port.ProductName()));
    }
    port.DeviceID = remembered;
    selectOrNone(box, remembered);
  };
  fill(parts_.MidiInput1, cmbInput);
  fill(parts_.MidiOutput1, cmbOutput);
}

void Tpreform::ScanHostAdapters() {
  if (!layer_) return;
  adapters_ = scanHostAdapters(*layer_, *adapterList_);
  // Targets are scanned only when at least one adapter was found.
  if (adapters_ > 0) ScanTargets();
}

void Tpreform::ScanTargets() {
  if (!layer_ || adapters_ == 0 || cmbHaid->currentIndex() < 0) return;
  // The adapter number comes from the entry's data, not its position.
  targetScan_->start(layer_, cmbHaid->currentData().toInt());
}

// ---- Protocol, adapter and output ----

void Tpreform::ComboBox4Change() {
  const QString text = ComboBox4->currentText();
  // The mode follows the entry's text: with "SCSI" only adapter and device are enabled, with
  // "needs" as well the MIDI output is too, and otherwise only the MIDI controls, channel and Open
  // loop.
  const bool scsi = text.contains("SCSI");
  const bool needsMidi = scsi && text.contains("needs");
  const auto follow = [](QWidget* control, QLabel* label, bool on) {
    control->setEnabled(on);
    label->setEnabled(on);
  };
  follow(cmbInput, InputLabel, !scsi);
  follow(cmbOutput, OutputLabel, !scsi || needsMidi);
  follow(cmbHaid, HaidLabel, scsi);
  follow(cmbDevice, DeviceLabel, scsi);
  follow(UpDown1, ChannelLabel, !scsi);
  CheckBox5->setVisible(!scsi);
  // A switch to a SCSI protocol may need the targets of the chosen adapter, so the adapter change
  // is run here too.
  cmbHaidChange();
}

void Tpreform::cmbHaidChange() {
  const int position = cmbHaid->currentIndex();
  // Choosing the adapter already scanned does nothing: position 0 is scanned once, and choosing 0
  // again starts no second scan.
  if (position == LastScannedAdapter || !layer_ || adapters_ == 0 || position < 0) return;
  LastScannedAdapter = uint8_t(position);
  ScanTargets();
}

void Tpreform::cmbOutputChange() {
  // The output is remembered here only for SCSI protocols with an open layer.
  if (ComboBox4->currentText().contains("SCSI") && layer_)
    editor::settings.RememberedMidiOutput = cmbOutput->currentIndex();
}

// ---- The profiles ----

void Tpreform::FillProfileList(QComboBox* box) {
  // The current position, or 0 when nothing is selected, is kept across the refill.
  const int remembered = std::max(box->currentIndex(), 0);
  const std::optional<std::vector<std::string>> names = store_.names(true);
  box->clear();
  if (!names || names->empty()) {
    box->addItem(kNoPresetsStored);
    box->setCurrentIndex(0);
    // Delete and Update of this window follow whichever list is filled, including the transfer
    // window's.
    Button2->setEnabled(false);
    Button4->setEnabled(false);
    return;
  }
  Button2->setEnabled(true);
  Button4->setEnabled(true);
  for (const std::string& name : *names) box->addItem(QString::fromStdString(name));
  selectOrNone(box, remembered);
}

void Tpreform::selectNumber(QComboBox* box, int number) {
  // A number not in the list gives -1, which leaves nothing selected.
  box->setCurrentIndex(box->findData(number));
}

void Tpreform::ComboBox1Change() {
  if (!store_.keyExists()) return;
  const std::string name = ComboBox1->currentText().toStdString();
  // The placeholder and an empty selection load nothing and leave CurrentProfile as it was.
  if (ComboBox1->currentIndex() < 0 || name == kNoPresetsStored) return;
  const std::optional<platform::RegistryData> value = store_.read(name);
  const std::optional<TSamplerProfile> profile = value ? profileOf(*value) : std::nullopt;
  if (!profile) {
    platform::messageBox(platform::BoxIcon::Error, kManagerCorrupt);
    return;
  }
  CurrentProfile = *profile;
  // The protocol position is taken from the stored SamplerType.
  ComboBox4->setCurrentIndex(CurrentProfile.SamplerType);
  const auto selectScsi = [this] {
    if (!CurrentProfile.ScsiEnabled) return;
    selectNumber(cmbHaid, CurrentProfile.HostAdapter);
    selectNumber(cmbDevice, CurrentProfile.TargetId);
  };
  selectScsi();
  // The protocol change may rescan the adapter's targets, so selectScsi runs again afterwards to
  // restore the adapter and target in the refilled lists.
  ComboBox4Change();
  const bool inputOut = CurrentProfile.MidiInDevice >= parts_.MidiInput1.numDevs();
  const bool outputOut = CurrentProfile.MidiOutDevice >= parts_.MidiOutput1.numDevs();
  if (inputOut || outputOut) {
    platform::messageBox(platform::BoxIcon::Error, kManagerOutOfRange);
    if (inputOut) CurrentProfile.MidiInDevice = 0;
    // A device past the end of its list falls back to 0: output 3 with 2 devices becomes 0.
    if (outputOut) CurrentProfile.MidiOutDevice = 0;
  }
  if (CurrentProfile.MidiOutEnabled) {
    selectOrNone(cmbInput, CurrentProfile.MidiInDevice);
    selectOrNone(cmbOutput, CurrentProfile.MidiOutDevice);
  }
  selectScsi();
  UpDown2->setValue(CurrentProfile.SampleOffset);
  UpDown3->setValue(CurrentProfile.SysexId);
  CheckBox5->setChecked(CurrentProfile.OpenLoop != 0);
  UpDown1->setValue(CurrentProfile.MidiChannel);
}

TSamplerProfile Tpreform::controlsProfile() const {
  TSamplerProfile p;
  p.MidiInDevice = positionByte(cmbInput->currentIndex());
  p.MidiOutDevice = positionByte(cmbOutput->currentIndex());
  p.HostAdapter = positionByte(cmbHaid->currentIndex() < 0 ? -1 : cmbHaid->currentData().toInt());
  // While the scan runs the list does not show the target yet.
  if (targetScan_->running())
    p.TargetId = CurrentProfile.TargetId;
  else
    p.TargetId = positionByte(cmbDevice->currentIndex() < 0 ? -1 : cmbDevice->currentData().toInt());
  p.SysexId = uint8_t(UpDown3->value());
  p.MidiChannel = uint8_t(UpDown1->value());
  p.OpenLoop = CheckBox5->isChecked();
  // The enabled state set by ComboBox4Change is what marks SCSI or MIDI output as in use.
  p.ScsiEnabled = cmbHaid->isEnabled();
  p.MidiOutEnabled = cmbOutput->isEnabled();
  p.SamplerType = positionByte(ComboBox4->currentIndex());
  p.SampleOffset = UpDown2->value();
  return p;
}

void Tpreform::Button1Click() {
  const std::string shown = ComboBox1->currentText().toStdString();
  TPreNameF prompt(this);
  // The prompt starts with the shown name, or empty when only the placeholder is shown.
  const std::optional<std::string> name = prompt.ask(shown == kNoPresetsStored ? "" : shown);
  if (name) prompt.WriP(*name);
}

void Tpreform::storeProfile(const std::string& name) {
  const std::optional<int> position = store_.store(name, controlsProfile());
  // When store_ returns no position, the list is left as it was.
  if (!position) return;
  FillProfileList(ComboBox1);
  // The refill keeps the old position, so the new entry's position from store_ is selected after
  // it.
  ComboBox1->setCurrentIndex(*position);
}

void Tpreform::Button2Click() {
  if (ComboBox1->currentText() == kNoPresetsStored || ComboBox1->currentIndex() < 0) return;
  const int position = ComboBox1->currentIndex();
  store_.remove(ComboBox1->currentText().toStdString());
  FillProfileList(ComboBox1);
  // The entry before the deleted one is selected: deleting position 2 selects 1, deleting 0
  // selects the new 0; then it is loaded.
  ComboBox1->setCurrentIndex(std::max(position - 1, 0));
  ComboBox1Change();
}

void Tpreform::Button4Click() {
  if (ComboBox1->currentText() == kNoPresetsStored || ComboBox1->currentIndex() < 0) return;
  store_.remove(ComboBox1->currentText().toStdString());
}

void Tpreform::setTransferWindow(TSMDIForm* window) { transferWindow_ = window; }

void Tpreform::Button3Click() {
  if (transferWindow_ && transferWindow_->isVisible()) {
    // Its list refilled first: a profile stored here may be new to it.
    QComboBox* list = transferWindow_->ComboBox1;
    // The transfer window's list gets this window's selection by position, and its profile is
    // reloaded.
    FillProfileList(list);
    selectOrNone(list, ComboBox1->currentIndex());
    transferWindow_->ComboBox1Change();
  }
  accept();
}

void Tpreform::Button5Click() { platform::help().showTopic(kHelpContext); }

// ---- Show, close, destroy ----

void Tpreform::FormShow() {
  FillProfileList(ComboBox1);
  const int32_t remembered = LastProfileIndex();
  if (remembered >= 0 && remembered < ComboBox1->count()) ComboBox1->setCurrentIndex(remembered);
  // A visible transfer window's choice overrides the remembered position.
  if (transferWindow_ && transferWindow_->isVisible())
    selectOrNone(ComboBox1, transferWindow_->ComboBox1->currentIndex());
  ComboBox1Change();
  // Without a profile to load, the controls still follow the protocol shown.
  ComboBox4Change();
}

void Tpreform::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

void Tpreform::FormClose() {
  // The port positions are kept at every close so a later start can use them.
  keptInputPosition_ = cmbInput->currentIndex();
  editor::settings.RememberedMidiOutput = cmbOutput->currentIndex();
}

void Tpreform::takeSettings(editor::Settings& settings) const {
  settings.MidiInputPosition = cmbInput->currentIndex();
  settings.MidiOutputPosition = cmbOutput->currentIndex();
  // Copies the MIDI ports' positions and the channel into the given settings.
  settings.MidiChannel = UpDown1->value();
}

void Tpreform::FormDestroy() {
  if (destroyed_) return;
  // A second call, from the destructor after an earlier one, does nothing.
  destroyed_ = true;
  // No inquiry completes into a list that is going.
  if (layer_) layer_->close();
  targetScan_->cancelWaiting();
  for (TSamplerClass*& driver : SamplerDrivers) driver = nullptr;
  // ActiveDriver is cleared only when it is one of this window's drivers, so it cannot point into
  // the driver table after teardown.
  if (ActiveDriver == &parts_.SDST || ActiveDriver == &parts_.SMIDIT ||
      ActiveDriver == &parts_.AkaiSTwoDrv)
    ActiveDriver = nullptr;
  // The layer is released last, after the scan has stopped waiting on it.
  layer_.reset();
}
