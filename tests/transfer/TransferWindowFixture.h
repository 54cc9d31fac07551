#pragma once
// The Sampler Transfer window as the main block makes it: a main window on a fresh
// settings store, the profile manager over the simulated SCSI bus (one adapter,
// "simhost0"; a test puts its samplers on it before SetUp), MIDI devices on the
// loopback, and the transfer window. A mono 44100 Hz document in which word n holds
// step × n, points in use of full strength, the boxes' texts and the controls' states.

#include <QPushButton>

#include <memory>
#include <string>
#include <vector>

#include "editor/forms/LaterWindows.h"
#include "editor/forms/MainForm.h"
#include "platform/Aspi.h"
#include "platform/Midi.h"
#include "support/MainFormFixture.h"
#include "transfer/forms/backscsi.h"

namespace testing_support {

class TransferWindowFixture : public editor_testing::MainFormFixture {
 protected:
  TransferWindowFixture() { bus.addAdapter("simhost0"); }
  void SetUp() override;
  void TearDown() override;

  TSMDIForm* window() const { return later.SMDIForm.get(); }
  // Stored under the one name the tests use, replacing what was there.
  static void storeProfile(const std::vector<uint8_t>& bytes);
  // Mono, word n holds step × n, no points, locators over the whole sample.
  static void setMonoDocument(int64_t bytes, const std::string& file, int step = 1);
  // Found points at these positions (channel 1), every one in use.
  static void setPoints(const std::vector<int64_t>& positions);
  // "Save midi template" unticked, then shown as the main window shows it.
  void openWindow();

  static std::vector<std::string> boxTexts();
  // The transfer controls and Abort dump that are enabled, by name.
  std::vector<std::string> transferControlsEnabled() const;
  // What is enabled when no exchange runs and a sample is loaded.
  static const std::vector<std::string> kIdleControls;

  platform::MidiDeviceList midi{{"In A"}, {"Out A"}};
  platform::aspi::SimBus& bus = platform::aspi::SimBus::manual();
  std::unique_ptr<TMainForm> main;
  LaterWindows later;
};

}  // namespace testing_support
