#pragma once
// The SDS driver against the simulated sampler on the MIDI loopback and the manual
// clock: channel 1, closed loop, a smoother and streams of the test's own, a stand-in of
// the window's send thread, and every status text with the time it came (µs).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SmdiFixture.h"
#include "WaitingThread.h"
#include "analysis/WaveSmoother.h"
#include "platform/MainLoop.h"
#include "platform/MemoryStream.h"
#include "platform/Midi.h"
#include "platform/MidiBackend.h"
#include "platform/MidiLoopback.h"
#include "platform/Timers.h"
#include "support/ScriptedDialogs.h"
#include "support/ServeMainLoop.h"
#include "support/SimSdsLink.h"
#include "support/SimSdsSampler.h"
#include "transfer/SDSDriver.h"

namespace testing_support {

using Bytes = std::vector<uint8_t>;

// Little-endian 16-bit PCM, as the document holds it.
inline Bytes pcm16(const std::vector<int16_t>& samples) {
  Bytes out;
  for (const int16_t s : samples) {
    out.push_back(uint8_t(uint16_t(s) & 0xFF));
    out.push_back(uint8_t(uint16_t(s) >> 8));
  }
  return out;
}

class SdsFixture : public ::testing::Test {
 public:
  void SetUp() override {
    platform::midi::installBackend(&platform::midi::loopback());
    link = std::make_unique<SimSdsLink>(sim);
    useProfile(1, false);
    driver.SetMidiPorts(&in, &out);
    driver.SetSmoother(&smoother);
    driver.SetStream(&stream);
    driver.SetStatusPanel([this](const std::string& text) {
      status.push_back(text);
      statusAt.push_back(platform::timers().nowMicros());
    });
  }
  void TearDown() override {
    if (driver.transferRunning()) {
      driver.Abort();
      settleAll();
    }
    link.reset();
    platform::midi::loopback().reset();
    platform::midi::installBackend(&platform::midi::backendNamed(std::getenv("BRACKENLOOP_MIDI")));
  }
  void useProfile(uint8_t channel, bool openLoop) {
    transfer::TSamplerProfile profile;
    profile.MidiChannel = channel;
    profile.OpenLoop = openLoop;
    driver.SetProfile(profile);
    sim.channel = uint8_t(channel - 1);
    sim.openLoop = openLoop;
  }

  // Runs the main thread's calls until the transfer thread, if any, sleeps on the wire.
  void settle() {
    for (;;) {
      ASSERT_TRUE(serveMainLoop([this] { return driver.quiet(); }, std::chrono::seconds(5)));
      if (platform::mainloop::runPending()) continue;
      if (driver.quiet()) return;
    }
  }
  // Timer by timer, settling after each, until done() holds or no timer is left.
  bool runUntil(const std::function<bool()>& done) {
    for (;;) {
      settle();
      if (done()) return true;
      if (!platform::timers().step()) return false;
    }
  }
  // To the end of the transfer, then until the last blocks have crossed the wire.
  void settleAll() {
    runUntil([this] { return !driver.transferRunning(); });
    runUntil([] { return false; });
  }
  bool hasStatus(const std::string& text) const {
    return std::find(status.begin(), status.end(), text) != status.end();
  }
  // The status texts with repeats in a row folded.
  std::vector<std::string> statusSteps() const {
    std::vector<std::string> out;
    for (const std::string& s : status)
      if (out.empty() || out.back() != s) out.push_back(s);
    return out;
  }
  std::vector<Bytes> sentBytes() const {
    std::vector<Bytes> out;
    for (const auto& b : link->sent) out.push_back(b.bytes);
    return out;
  }
  std::vector<std::string> boxTexts() const {
    std::vector<std::string> out;
    for (const auto& b : dialogs().boxes()) out.push_back(b.request.text);
    return out;
  }

  SimSdsSampler sim;
  std::unique_ptr<SimSdsLink> link;
  platform::MidiInput in;
  platform::MidiOutput out;
  analysis::TWaveSmoother smoother;
  platform::MemoryStream stream;
  platform::MemoryStream alt;
  transfer::TSDSDriver driver;
  std::vector<std::string> status;
  std::vector<int64_t> statusAt;
};

}  // namespace testing_support
