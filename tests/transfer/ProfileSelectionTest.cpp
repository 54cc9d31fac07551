// Selecting a stored profile in a transfer window: the boxes, what stays as it was, the
// driver made active and what it is given, and whether a transfer may start.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Midi.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"
#include "transfer/ProfileSelection.h"

namespace {

using namespace transfer;

// Records the calls a selection makes on it.
class RecordingDriver final : public TSamplerClass {
 public:
  // Each override appends its own name, so a test can compare the whole sequence of calls with one
  // expected list.
  std::vector<std::string> calls;
  TSamplerProfile profile;
  void SetProfile(const TSamplerProfile& p) override {
    calls.push_back("SetProfile");
    profile = p;
  }
  void SetStatusPanel(StatusSink) override { calls.push_back("SetStatusPanel"); }
  void SetStream(platform::MemoryStream*) override { calls.push_back("SetStream"); }
  void SetMidiPorts(platform::MidiInput*, platform::MidiOutput*) override {
    calls.push_back("SetMidiPorts");
  }
};

class ProfileSelectionTest : public testing::Test {
 protected:
  // names(true) creates the Samplers key, which storeBytes later opens without creating. Every
  // slot of SamplerDrivers points at this fixture's six drivers, and the current profile and
  // active driver start cleared.
  ProfileSelectionTest() {
    EXPECT_TRUE(store.names(true));
    for (size_t i = 0; i < SamplerDrivers.size(); ++i) SamplerDrivers[i] = &drivers[i];
    CurrentProfile = {};
    ActiveDriver = nullptr;
  }
  // SamplerDrivers and ActiveDriver point into this fixture's array, which dies with the fixture.
  // Clearing them keeps a later test from reaching destroyed drivers.
  ~ProfileSelectionTest() override {
    SamplerDrivers.fill(nullptr);
    ActiveDriver = nullptr;
  }
  // Writes raw bytes under the Samplers key, bypassing the store's encoding, so a test can plant
  // malformed values. A failing ASSERT here ends only this helper, not the calling test.
  void storeBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    const auto key = platform::Registry(folder.path()).open(platform::RegistryRoot::LocalMachine,
                                                     kSamplersKey, false);
    ASSERT_TRUE(key && key->writeBinary(name, bytes));
  }

  testing_support::TempFolder folder{"blsel"};
  ProfileStore store{platform::Registry(folder.path())};
  std::array<RecordingDriver, 6> drivers;
  // Going by the DevicesValid rows, these are two MIDI inputs, two outputs, one host adapter and a
  // layer present. An index equal to a count is out of range.
  DeviceCounts devices{2, 2, 1, true};
};

// A profile whose devices do not fit is still selected, made current with its stored MIDI devices,
// and its driver becomes active. Only devicesValid turns false, and one error box is shown.
TEST_F(ProfileSelectionTest, OutOfRangeShowsTheBoxResetsNothingAndReportsInvalid) {
  storeBytes("SDS", {0xFF, 0xFF, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0});
  testing_support::dialogs().answer(platform::BoxButton::Ok);
  const Selection selection = selectProfile(store, "SDS", devices, {});
  EXPECT_EQ(selection.result, SelectionResult::Selected);
  EXPECT_FALSE(selection.devicesValid);
  ASSERT_EQ(testing_support::dialogs().boxes().size(), 1u);
  EXPECT_EQ(testing_support::dialogs().boxes()[0].request.text,
            "Device ID out of range:\r\nCheck settings - MIDI or SCSI device may have been removed");
  EXPECT_EQ(testing_support::dialogs().boxes()[0].request.icon, platform::BoxIcon::Error);
  EXPECT_EQ(CurrentProfile.MidiInDevice, 255);
  EXPECT_EQ(CurrentProfile.MidiOutDevice, 255);
  EXPECT_EQ(ActiveDriver, &drivers[0]);
}

TEST_F(ProfileSelectionTest, CorruptValuesChangeNothing) {
  std::vector<uint8_t> typeSix(16, 0);
  typeSix[9] = 6;
  storeBytes("long", std::vector<uint8_t>(17, 0));
  storeBytes("short", std::vector<uint8_t>(15, 0));
  storeBytes("six", typeSix);
  platform::Registry(folder.path())
      .open(platform::RegistryRoot::LocalMachine, kSamplersKey, false)
      ->writeString("text", "0001");
  // Both are set to values that a selection would change, so the checks below show that a corrupt
  // value leaves them as they were.
  CurrentProfile.TargetId = 3;
  ActiveDriver = &drivers[4];
  for (const char* name : {"long", "short", "six", "text", "listed but gone"}) {
    SCOPED_TRACE(name);
    // Cleared on each round so the box count covers only this name. "listed but gone" has no value
    // stored at all.
    testing_support::dialogs().reset();
    testing_support::dialogs().answer(platform::BoxButton::Ok);
    const Selection selection = selectProfile(store, name, devices, {});
    EXPECT_EQ(selection.result, SelectionResult::Corrupt);
    EXPECT_FALSE(selection.devicesValid);
    ASSERT_EQ(testing_support::dialogs().boxes().size(), 1u);
    EXPECT_EQ(testing_support::dialogs().boxes()[0].request.text,
              "Error reading preset - may be corrupted!\r\nCheck settings in preset manager");
    EXPECT_EQ(CurrentProfile.TargetId, 3);
    EXPECT_EQ(ActiveDriver, &drivers[4]);
  }
}

// The driver gets its profile before the status panel, stream and MIDI ports. The stored offset of
// -1024 reaches it, and TargetId 6 becomes current.
TEST_F(ProfileSelectionTest, TheTypesDriverGetsItsFourCallsInOrder) {
  storeBytes("Akai", {0, 0, 0, 6, 1, 1, 0, 1, 0, 5, 0, 0, 0, 0xFC, 0xFF, 0xFF});
  const Selection selection = selectProfile(store, "Akai", devices, {});
  EXPECT_EQ(selection.result, SelectionResult::Selected);
  EXPECT_TRUE(selection.devicesValid);
  EXPECT_EQ(ActiveDriver, &drivers[5]);
  EXPECT_EQ(drivers[5].calls,
            (std::vector<std::string>{"SetProfile", "SetStatusPanel", "SetStream", "SetMidiPorts"}));
  EXPECT_EQ(drivers[5].profile.SampleOffset, -1024);
  EXPECT_EQ(CurrentProfile.TargetId, 6);
}

// Each type checks only the devices it uses. SDS checks its MIDI in and out and ignores adapter
// and target 9. SMDI needs a target below 8, an existing adapter and the layer, and ignores MIDI
// 255. A3000 and EX check the MIDI out. Index 1 of 1 adapter fails.
TEST(DevicesValid, ByTheDevicesEachTypeUses) {
  struct Row {
    const char* what;
    uint8_t type, in, out, adapter, target;
    DeviceCounts devices;
    bool valid;
  };
  const DeviceCounts all{2, 2, 1, true};
  const std::vector<Row> rows{
      {"SDS", 0, 1, 1, 9, 9, all, true},
      {"SDS without its input", 0, 2, 1, 0, 0, all, false},
      {"SDS without its output", 0, 0, 2, 0, 0, all, false},
      {"SMDI", 1, 255, 255, 0, 7, all, true},
      {"SMDI target 8", 1, 0, 0, 0, 8, all, false},
      {"SMDI target 255", 1, 0, 0, 0, 255, all, false},
      {"SMDI on no adapter", 1, 0, 0, 0, 0, {2, 2, 0, true}, false},
      {"SMDI without a layer", 1, 0, 0, 0, 0, {2, 2, 1, false}, false},
      {"A3000 needs MIDI out", 2, 255, 2, 0, 0, all, false},
      {"EX", 3, 255, 1, 0, 0, all, true},
      {"E-mu", 4, 255, 255, 0, 1, all, true},
      {"Akai on adapter 1 of 1", 5, 0, 0, 1, 1, all, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TSamplerProfile p;
    p.SamplerType = row.type;
    p.MidiInDevice = row.in;
    p.MidiOutDevice = row.out;
    p.HostAdapter = row.adapter;
    p.TargetId = row.target;
    EXPECT_EQ(devicesValid(p, row.devices), row.valid);
  }
}

}  // namespace
