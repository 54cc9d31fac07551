#pragma once
// The MIDI ports on the loopback, whatever BRACKENLOOP_MIDI says, with a peer that keeps
// every block and the time it came (manual clock, microseconds).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/MidiBackend.h"
#include "platform/MidiLoopback.h"
#include "platform/Timers.h"
#include "support/RecordingMidiPeer.h"

namespace midi_test {

using Bytes = std::vector<uint8_t>;

using RecordingPeer = testing_support::RecordingMidiPeer;

class OnLoopback : public testing::Test {
 protected:
  void SetUp() override {
    platform::midi::installBackend(&platform::midi::loopback());
    platform::midi::loopback().setPeer(&peer);
  }
  void TearDown() override {
    platform::midi::loopback().reset();
    platform::midi::installBackend(
        &platform::midi::backendNamed(std::getenv("BRACKENLOOP_MIDI")));
  }
  static platform::midi::Loopback& loop() { return platform::midi::loopback(); }

  RecordingPeer peer;
};

}  // namespace midi_test
