// The profile manager on a fresh store, the simulated bus pumped to idle, fake MIDI lists
// and scripted boxes and prompts: what it finds at start-up, storing, loading and
// deleting profiles, the protocol rules and the settings it keeps.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <memory>
#include <string>
#include <vector>

#include "analysis/WaveSmoother.h"
#include "editor/Settings.h"
#include "platform/Aspi.h"
#include "platform/Help.h"
#include "platform/Midi.h"
#include "support/EnvVar.h"
#include "support/FakeSgTree.h"
#include "support/RecordingHelp.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedModalDialogs.h"
#include "support/SimInquiryDevice.h"
#include "support/TempFolder.h"
#include "transfer/ProfileSelection.h"
#include "transfer/StoredProfile.h"
#include "transfer/forms/NamerForm.h"
#include "transfer/forms/pform.h"

namespace {

namespace aspi = platform::aspi;
using aspi::SimBus;
using testing_support::dialogs;
using testing_support::modalDialogs;
using testing_support::storeSamplerProfile;
using namespace transfer;

// Collects every item of a combo box, in order, as std::string, so a whole list can be compared
// with one EXPECT_EQ.
std::vector<std::string> texts(const QComboBox* box) {
  std::vector<std::string> all;
  for (int i = 0; i < box->count(); ++i) all.push_back(box->itemText(i).toStdString());
  return all;
}

class ProfileManagerTest : public testing::Test {
 protected:
  // Installs two fake MIDI inputs and two outputs, one simulated adapter with inquiry devices at
  // targets 2 and 5, and default global settings, so each test starts from the same devices
  // whatever an earlier test changed.
  ProfileManagerTest() {
    platform::installMidiDevices(&midi);
    bus.addAdapter("simhost0");
    bus.setTarget(0, 2, &smdi);
    bus.setTarget(0, 5, &akai);
    editor::settings = editor::Settings{};
  }
  ~ProfileManagerTest() override {
    // The form is destroyed before the MIDI list is uninstalled, the reverse of the order in which
    // they were set up.
    form.reset();
    platform::installMidiDevices(nullptr);
  }
  // Builds the manager from the fixture's three drivers and two MIDI ports. Running the bus to
  // idle lets the target scan begun at construction finish, so the device list is complete before
  // the test reads it.
  void start() {
    form = std::make_unique<Tpreform>(
        SamplerComponents{SMIDIT, SDST, AkaiSTwoDrv, MidiInput1, MidiOutput1});
    SimBus::runUntilIdle();
  }
  // Stores under name with the prompt scripted, the controls as they stand.
  void storeAs(const std::string& name) {
    // The answer must be scripted before Button1Click, because the click opens the PreNameF prompt
    // modally and takes its Edit1 text as the name.
    modalDialogs().answerOk("PreNameF", {{"Edit1", name}});
    form->Button1Click();
  }
  // Reads the raw bytes stored under the name in the samplers key. Returns nullopt if the key
  // can't be opened, otherwise whatever readBinary gives.
  std::optional<std::vector<uint8_t>> stored(const std::string& name) const {
    const auto key = platform::Registry().open(platform::RegistryRoot::LocalMachine, kSamplersKey, false);
    if (!key) return std::nullopt;
    return key->readBinary(name);
  }
  testing_support::TempFolder config{"blcfg"};
  // Each test gets its own temporary folder, and BRACKENLOOP_CONFIG_DIR points at it; this gives
  // the fresh store the tests rely on.
  testing_support::EnvVar configDir{"BRACKENLOOP_CONFIG_DIR", config.path().c_str()};
  platform::MidiDeviceList midi{{"In A", "In B"}, {"Out A", "Out B"}};
  SimBus& bus = SimBus::manual();
  // The device list shows these inquiry strings as "ID:n vendor product revision (*)".
  testing_support::SimInquiryDevice smdi{3, "ACME", "SMDI SAMPLER", "1.00"};
  testing_support::SimInquiryDevice akai{3, "AKAI", "S3000XL", "2.00"};
  TSMIDIDriver SMIDIT;
  TSDSDriver SDST;
  TAkaiS2000Driver AkaiSTwoDrv;
  platform::MidiInput MidiInput1;
  platform::MidiOutput MidiOutput1;
  std::unique_ptr<Tpreform> form;
};

// A second adapter's name is cut to its first 14 characters, "adapter-with-l". The device box has
// 8 entries, with position 2 holding target 2. The channel comes from settings. The driver table
// follows the protocol index: 0 is SDS, 1 to 4 are SMIDI and 5 is Akai. Only the two SCSI drivers
// share the form's layer.
TEST_F(ProfileManagerTest, StartUpFindsAdaptersTargetsAndDevices) {
  bus.addAdapter("adapter-with-long-name");
  editor::settings.MidiChannel = 9;
  start();
  EXPECT_TRUE(dialogs().boxes().empty());
  EXPECT_EQ(form->windowTitle(), "Sampler profile manager");
  EXPECT_EQ(texts(form->cmbHaid), (std::vector<std::string>{"ID:0 simhost0", "ID:1 adapter-with-l"}));
  EXPECT_EQ(form->cmbDevice->count(), 8);
  EXPECT_EQ(form->cmbDevice->itemText(2), "ID:2 ACME SMDI SAMPLER 1.00 (*)");
  EXPECT_EQ(form->cmbDevice->currentIndex(), 0);  // TargetId is zeroed at start-up
  EXPECT_EQ(texts(form->cmbInput), (std::vector<std::string>{"In A", "In B"}));
  EXPECT_EQ(texts(form->cmbOutput), (std::vector<std::string>{"Out A", "Out B"}));
  EXPECT_EQ(form->UpDown1->value(), 9);
  EXPECT_EQ(form->ComboBox4->currentIndex(), 0);
  EXPECT_EQ(SamplerDrivers, (std::array<TSamplerClass*, 6>{&SDST, &SMIDIT, &SMIDIT, &SMIDIT,
                                                           &SMIDIT, &AkaiSTwoDrv}));
  for (StoringDriver* driver : std::initializer_list<StoringDriver*>{&SDST, &SMIDIT, &AkaiSTwoDrv})
    EXPECT_EQ(driver->smoother(), &analysis::WaveSmoother);
  EXPECT_EQ(SMIDIT.scsi(), form->layer());
  EXPECT_EQ(AkaiSTwoDrv.scsi(), form->layer());
  EXPECT_EQ(SDST.scsi(), nullptr);
  EXPECT_EQ(LastScannedAdapter, 255);
}

// The target is set after construction but before the bus runs, and the scan still selects ID:5.
// So the selection follows the profile as it stands during the scan. A maxInFlight of 1 means one
// inquiry is outstanding at a time.
TEST_F(ProfileManagerTest, TheScanSelectsTheProfilesTarget) {
  form = std::make_unique<Tpreform>(
      SamplerComponents{SMIDIT, SDST, AkaiSTwoDrv, MidiInput1, MidiOutput1});
  CurrentProfile.TargetId = 5;
  SimBus::runUntilIdle();
  EXPECT_EQ(form->cmbDevice->currentText(), "ID:5 AKAI S3000XL 2.00 (*)");
  EXPECT_EQ(bus.maxInFlight(), 1);
}

// With the bus cleared, the adapter box holds only a placeholder, and realAdapters counts it as 0.
// Switching to protocol 1, which uses SCSI, then puts nothing on the bus.
TEST_F(ProfileManagerTest, WithoutAdaptersNoTargetScanRuns) {
  bus.clear();
  start();
  EXPECT_EQ(texts(form->cmbHaid), std::vector<std::string>{"No host adaptor found"});
  form->ComboBox4->setCurrentIndex(1);
  form->ComboBox4Change();
  SimBus::runUntilIdle();
  EXPECT_TRUE(bus.trace().empty());
  EXPECT_EQ(form->realAdapters(), 0);
}

// The layer factory opens an sg tree that has a host but no scsi_generic class, so the layer can't
// open and exactly one warning appears. Its answer is scripted beforehand. The factory is pointed
// back at the simulated bus right after start so later tests see the usual layer.
TEST_F(ProfileManagerTest, WithoutScsiGenericOneWarningAndNoScsi) {
  testing_support::FakeSgTree tree;
  tree.addHost(0, "ahci");
  tree.removeScsiGeneric();
  aspi::installLayerFactory([&tree] { return aspi::openSgLayer(tree.system(nullptr, nullptr)); });
  dialogs().answer(platform::BoxButton::Ok);
  start();
  aspi::installLayerFactory([] { return SimBus::manual().openLayer(); });
  ASSERT_EQ(dialogs().boxes().size(), 1u);
  EXPECT_EQ(dialogs().boxes()[0].request.icon, platform::BoxIcon::Warning);
  EXPECT_EQ(dialogs().boxes()[0].request.text,
            "Unable to initialise WinAspi library;\r\nSCSI transfers will be unavailable -\r\n"
            "Check if WnAspi32.dll is installed in your Windows/System directory\r\n"
            "(Linux: /sys/class/scsi_generic is missing - load the sg module)");
  EXPECT_EQ(SMIDIT.scsi(), nullptr);
  EXPECT_EQ(AkaiSTwoDrv.scsi(), nullptr);
  EXPECT_EQ(form->cmbHaid->currentText(), "No host adaptor found");
  EXPECT_FALSE(form->scsiUsable());
}

// Takes the store from empty, with Delete disabled, through two stores and an overwrite to two
// deletes. The prompt is prefilled with the last name used: "" at first, then "A". Overwriting A
// keeps two entries and selects A. B was stored with offset 12, so deleting A loads 12 into both
// CurrentProfile and the spin box.
TEST_F(ProfileManagerTest, StoreOverwriteAndDelete) {
  start();
  form->show();
  EXPECT_EQ(texts(form->ComboBox1), std::vector<std::string>{"No Presets Stored"});
  EXPECT_FALSE(form->Button2->isEnabled());
  EXPECT_FALSE(form->Button4->isEnabled());

  storeAs("A");
  ASSERT_EQ(modalDialogs().shown().size(), 1u);
  EXPECT_EQ(modalDialogs().shown()[0].controls.at("Edit1"), "");
  form->UpDown2->setValue(12);
  storeAs("B");
  EXPECT_EQ(modalDialogs().shown()[1].controls.at("Edit1"), "A");
  EXPECT_EQ(texts(form->ComboBox1), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(form->ComboBox1->currentText(), "B");
  EXPECT_TRUE(form->Button2->isEnabled());

  form->UpDown2->setValue(-1024);
  storeAs("A");
  EXPECT_EQ(texts(form->ComboBox1), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(form->ComboBox1->currentText(), "A");
  // -1024 is 0xFFFFFC00, stored low byte first.
  const std::vector<uint8_t> offsetA{0x00, 0xFC, 0xFF, 0xFF};
  const std::vector<uint8_t> a = stored("A").value_or(std::vector<uint8_t>{});
  ASSERT_EQ(a.size(), 16u);
  EXPECT_EQ(std::vector<uint8_t>(a.begin() + 12, a.end()), offsetA);

  form->Button2Click();  // A goes: B is selected and loaded
  EXPECT_EQ(texts(form->ComboBox1), std::vector<std::string>{"B"});
  EXPECT_EQ(form->ComboBox1->currentText(), "B");
  EXPECT_EQ(CurrentProfile.SampleOffset, 12);
  EXPECT_EQ(form->UpDown2->value(), 12);

  // Deleting the last profile brings back the placeholder and disables Delete, and no message box
  // is shown at any point.
  form->Button2Click();
  EXPECT_EQ(texts(form->ComboBox1), std::vector<std::string>{"No Presets Stored"});
  EXPECT_FALSE(form->Button2->isEnabled());
  EXPECT_TRUE(dialogs().boxes().empty());
}

// A cancelled prompt, a name of only spaces and the placeholder's own text each store nothing. The
// list keeps its placeholder and the samplers key holds no values.
TEST_F(ProfileManagerTest, AStoreCancelledOrUnnamedStoresNothing) {
  start();
  form->show();
  modalDialogs().answerCancel("PreNameF", {{"Edit1", "A"}});
  form->Button1Click();
  storeAs("   ");
  storeAs("No Presets Stored");
  EXPECT_EQ(texts(form->ComboBox1), std::vector<std::string>{"No Presets Stored"});
  EXPECT_EQ(platform::Registry().open(platform::RegistryRoot::LocalMachine, kSamplersKey, false)->valueNames(),
            std::vector<std::string>{});
}

// Type 3 uses MIDI out and SCSI. With output 1, target 5 and offset -1, the bytes are: in 0, out
// 1, adapter 0, target 5, SysEx ID 1, channel 1, open loop 0, SCSI 1, MIDI out 1, type 3, two
// zeros, then FF FF FF FF.
TEST_F(ProfileManagerTest, TheStoredBytesFollowTheControls) {
  start();
  form->show();
  form->ComboBox4->setCurrentIndex(3);  // Yamaha EX: MIDI out and SCSI
  form->ComboBox4Change();
  SimBus::runUntilIdle();  // the protocol change scanned the adapter again
  form->cmbOutput->setCurrentIndex(1);
  form->cmbDevice->setCurrentIndex(5);
  form->UpDown2->setValue(-1);
  storeAs("EX");
  EXPECT_EQ(stored("EX"), (std::vector<uint8_t>{0x00, 0x01, 0x00, 0x05, 0x01, 0x01, 0x00, 0x01,
                                                0x01, 0x03, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}));
}

// While a scan runs the device list holds only what answered so far: Store keeps the
// profile's own target instead of a shifted position.
TEST_F(ProfileManagerTest, StoreKeepsTheTargetWhileAScanRuns) {
  start();
  form->show();
  form->ComboBox4->setCurrentIndex(1);
  CurrentProfile.TargetId = 5;
  form->ComboBox4Change();  // rescans adapter 0
  // Two steps leave the rescan partway, so the device box is short and its positions no longer
  // match target IDs. Store must take target 5 from CurrentProfile. The 16-zero fallback makes a
  // missing value fail the check instead of throwing from at().
  SimBus::step();
  SimBus::step();
  ASSERT_TRUE(form->targetScan().running());
  storeAs("mid-scan");
  EXPECT_EQ(stored("mid-scan").value_or(std::vector<uint8_t>(16)).at(3), 5);
  SimBus::runUntilIdle();
  EXPECT_EQ(form->cmbDevice->currentText(), "ID:5 AKAI S3000XL 2.00 (*)");
}

// LastProfileIndex 1 picks the second name, B, and loading it sets the channel to 4, taken from
// byte 5.
TEST_F(ProfileManagerTest, ShowingSelectsTheRememberedProfileWhenThereIsOne) {
  storeSamplerProfile("A", {0, 0, 0, 0, 1, 3, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0});
  storeSamplerProfile("B", {0, 0, 0, 0, 1, 4, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0});
  start();
  editor::settings.LastProfileIndex = 1;
  form->show();
  EXPECT_EQ(form->ComboBox1->currentText(), "B");
  EXPECT_EQ(form->UpDown1->value(), 4);
  form->hide();
  editor::settings.LastProfileIndex = 2;  // beyond the list: the refill's position stays
  form->show();
  EXPECT_EQ(form->ComboBox1->currentText(), "B");
}

// Both MIDI bytes are 0xFF and the type byte is 0, a protocol that uses both MIDI lists. Showing
// reports one error and resets both devices and the input box to position 0.
TEST_F(ProfileManagerTest, AnOutOfRangeProfileResetsItsDevices) {
  storeSamplerProfile("SDS", {0xFF, 0xFF, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0});
  start();
  dialogs().answer(platform::BoxButton::Ok);
  form->show();
  ASSERT_EQ(dialogs().boxes().size(), 1u);
  EXPECT_EQ(dialogs().boxes()[0].request.icon, platform::BoxIcon::Error);
  EXPECT_EQ(dialogs().boxes()[0].request.text,
            "Device ID out of range;\r\nCheck settings in preset manager - midi or SCSI device may "
            "have been removed");
  EXPECT_EQ(CurrentProfile.MidiInDevice, 0);
  EXPECT_EQ(CurrentProfile.MidiOutDevice, 0);
  EXPECT_EQ(form->cmbInput->currentIndex(), 0);
}

// Five bad entries: 17 bytes, 15 bytes, type 6, a value deleted after the list was filled, and a
// string. Selecting each shows the same error once and leaves the loaded profile (offset 7, target
// 2) and the active driver as they were. ActiveDriver is set each round so any change would show.
TEST_F(ProfileManagerTest, CorruptProfilesChangeNothing) {
  std::vector<uint8_t> six(16, 0);
  six[9] = 6;
  storeSamplerProfile("good", {0, 0, 0, 2, 1, 1, 0, 1, 0, 1, 0, 0, 7, 0, 0, 0});
  storeSamplerProfile("long", std::vector<uint8_t>(17, 0));
  storeSamplerProfile("short", std::vector<uint8_t>(15, 0));
  storeSamplerProfile("six", six);
  storeSamplerProfile("gone", std::vector<uint8_t>(16, 0));
  // A string value under the same key gives an entry of the wrong kind.
  platform::Registry().open(platform::RegistryRoot::LocalMachine, kSamplersKey, false)->writeString("text", "00");
  start();
  form->show();  // loads "good"
  ASSERT_EQ(CurrentProfile.SampleOffset, 7);
  platform::Registry().open(platform::RegistryRoot::LocalMachine, kSamplersKey, false)->deleteValue("gone");
  for (const char* name : {"long", "short", "six", "gone", "text"}) {
    SCOPED_TRACE(name);
    dialogs().reset();
    dialogs().answer(platform::BoxButton::Ok);
    ActiveDriver = &SMIDIT;
    form->ComboBox1->setCurrentIndex(form->ComboBox1->findText(name));
    form->ComboBox1Change();
    ASSERT_EQ(dialogs().boxes().size(), 1u);
    EXPECT_EQ(dialogs().boxes()[0].request.text, "Error reading preset - may be corrupted!");
    EXPECT_EQ(CurrentProfile.SampleOffset, 7);
    EXPECT_EQ(CurrentProfile.TargetId, 2);
    EXPECT_EQ(ActiveDriver, &SMIDIT);
  }
}

// Only type 0 enables MIDI input, the channel and the open-loop box, and it disables SCSI. Types 2
// and 3 pair MIDI out with SCSI, and types 1, 4 and 5 use SCSI alone. In every row the adapter and
// device boxes switch together.
TEST_F(ProfileManagerTest, ProtocolRules) {
  start();
  struct Row {
    int type;
    bool in, out, scsi, channel, openLoop;
  };
  const std::vector<Row> rows{
      {3, false, true, true, false, false},
      {1, false, false, true, false, false},
      {0, true, true, false, true, true},
      {2, false, true, true, false, false},
      {4, false, false, true, false, false},
      {5, false, false, true, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(form->ComboBox4->itemText(row.type).toStdString());
    form->ComboBox4->setCurrentIndex(row.type);
    form->ComboBox4Change();
    EXPECT_EQ(form->cmbInput->isEnabled(), row.in);
    EXPECT_EQ(form->cmbOutput->isEnabled(), row.out);
    EXPECT_EQ(form->cmbHaid->isEnabled(), row.scsi);
    EXPECT_EQ(form->cmbDevice->isEnabled(), row.scsi);
    EXPECT_EQ(form->UpDown1->isEnabled(), row.channel);
    EXPECT_EQ(!form->CheckBox5->isHidden(), row.openLoop);
  }
  EXPECT_EQ(form->ComboBox4->itemText(3), "Yamaha EX SCSI (needs MIDI out)");
}

// With no profile stored the first show loads none, yet the controls follow the shown
// protocol, MIDI Sample Dump: its MIDI controls on, the SCSI ones and their labels off.
TEST_F(ProfileManagerTest, TheFirstShowOnAFreshStoreEnablesWhatTheShownProtocolUses) {
  start();
  form->show();
  QCoreApplication::processEvents();
  EXPECT_EQ(form->ComboBox1->currentText(), "No Presets Stored");
  EXPECT_EQ(form->ComboBox4->currentText(), "Generic MIDI SDS");
  // Each label is checked next to its control, since both are expected to be enabled or disabled
  // together.
  const struct {
    const char* what;
    const QWidget* control;
    bool enabled;
  } rows[] = {
      {"MIDI input", form->cmbInput, true},       {"its label", form->InputLabel, true},
      {"MIDI output", form->cmbOutput, true},     {"its label", form->OutputLabel, true},
      {"channel", form->UpDown1, true},           {"its label", form->ChannelLabel, true},
      {"SCSI adaptor", form->cmbHaid, false},     {"its label", form->HaidLabel, false},
      {"SCSI device", form->cmbDevice, false},    {"its label", form->DeviceLabel, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(row.control->isEnabled(), row.enabled);
  }
  EXPECT_TRUE(form->CheckBox5->isVisible());
}

// Calls selectProfile directly, with device counts taken from the live ports and the form. A
// type-5 profile makes the Akai driver active and gives it the profile with target 5.
TEST_F(ProfileManagerTest, ATypeFiveProfileMakesTheAkaiDriverActive) {
  storeSamplerProfile("Akai", {0, 0, 0, 5, 1, 1, 0, 1, 0, 5, 0, 0, 0, 0, 0, 0});
  start();
  const DeviceCounts devices{MidiInput1.numDevs(), MidiOutput1.numDevs(), form->realAdapters(),
                             form->scsiUsable()};
  const Selection selection = selectProfile(ProfileStore(), "Akai", devices,
                                            {mainStatusPanel(), nullptr, &MidiInput1, &MidiOutput1});
  EXPECT_EQ(selection.result, SelectionResult::Selected);
  EXPECT_TRUE(selection.devicesValid);
  EXPECT_EQ(ActiveDriver, &AkaiSTwoDrv);
  EXPECT_EQ(AkaiSTwoDrv.profile().TargetId, 5);
}

// reject writes the output position into the global settings. takeSettings copies both list
// positions and the channel into a settings object the caller supplies.
TEST_F(ProfileManagerTest, ClosingKeepsTheOutputAndTheMainWindowTakesBothListsAndTheChannel) {
  start();
  form->show();
  form->cmbInput->setCurrentIndex(1);
  form->cmbOutput->setCurrentIndex(1);
  form->UpDown1->setValue(11);
  form->reject();
  EXPECT_EQ(editor::settings.RememberedMidiOutput, 1);
  editor::Settings taken;
  form->takeSettings(taken);
  EXPECT_EQ(taken.MidiInputPosition, 1);
  EXPECT_EQ(taken.MidiOutputPosition, 1);
  EXPECT_EQ(taken.MidiChannel, 11);
}

// Topic 36 is reached three ways: the button, the manager's HelpKey action and the name prompt's
// HelpKey action. Both windows carry the Qt::Tool flag.
TEST_F(ProfileManagerTest, HelpShowsTopic36) {
  testing_support::RecordingHelp help;
  start();
  form->Button5->click();
  form->findChild<QAction*>("HelpKey")->trigger();
  TPreNameF prompt(form.get());
  prompt.findChild<QAction*>("HelpKey")->trigger();
  EXPECT_EQ(help.topics, (std::vector<int>{36, 36, 36}));
  EXPECT_EQ(prompt.windowTitle(), "Name Profile:");
  EXPECT_EQ(prompt.Label1->text(), "Name:");
  EXPECT_TRUE(prompt.windowFlags() & Qt::Tool);
  EXPECT_TRUE(form->windowFlags() & Qt::Tool);
}

// Resetting LastScannedAdapter to 255 and changing the adapter starts a scan. The form is
// destroyed while the scan runs, and once the bus has run, no request is left in flight.
TEST_F(ProfileManagerTest, DestroyingClosesTheLayerFirst) {
  start();
  form->ComboBox4->setCurrentIndex(1);
  CurrentProfile.TargetId = 0;
  LastScannedAdapter = 255;
  form->cmbHaidChange();  // a scan under way
  ASSERT_TRUE(form->targetScan().running());
  form.reset();
  SimBus::runUntilIdle();  // nothing reaches the gone lists
  EXPECT_EQ(bus.inFlight(), 0);
}

}  // namespace
