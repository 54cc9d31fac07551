// RtMidi on ALSA where the machine has no sequencer (as on CI), and on JACK where no
// server answers: no devices, and opens that fail with a text that says why, RtMidi's own
// errors kept inside.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "platform/Midi.h"
#include "platform/MidiBackend.h"
#include "platform/MidiRtMidi.h"
#include "support/EnvVar.h"

namespace {

class WithoutSequencer : public testing::Test {
 protected:
  void SetUp() override {
    if (std::filesystem::exists("/dev/snd/seq")) GTEST_SKIP() << "this machine has an ALSA sequencer";
    platform::midi::installBackend(&platform::midi::rtMidiBackend(false));
  }
  void TearDown() override {
    platform::midi::installBackend(
        &platform::midi::backendNamed(std::getenv("BRACKENLOOP_MIDI")));
  }
};

TEST_F(WithoutSequencer, NoDevicesAndOpenErrorsNameTheMissingSequencer) {
  platform::MidiInput in;
  platform::MidiOutput out;
  EXPECT_EQ(in.numDevs(), 0);
  EXPECT_EQ(out.numDevs(), 0);
  EXPECT_EQ(out.ProductName(), "");
  for (platform::MidiPort* port : {static_cast<platform::MidiPort*>(&in),
                                   static_cast<platform::MidiPort*>(&out)}) {
    try {
      if (port == &in)
        in.open();
      else
        out.open();
      ADD_FAILURE() << "opened";
    } catch (const platform::MidiOpenError& error) {
      EXPECT_NE(std::string(error.what()).find("does not exist (no ALSA sequencer"),
                std::string::npos)
          << error.what();
    }
  }
  EXPECT_FALSE(in.isOpen());
  EXPECT_FALSE(out.isOpen());
  EXPECT_THROW(out.sendSysex({0xF0, 0xF7}), platform::MidiSendError);
}

// A server that went away after the listing: the open of a listed index must fail with
// a text (RtMidi alone would use the client it never got).
TEST(JackWithoutServer, OpensFailWithATextInsteadOfUsingAMissingClient) {
  const std::string nowhere = "brackenloop-no-server-" + std::to_string(getpid());
  testing_support::EnvVar server("JACK_DEFAULT_SERVER", nowhere.c_str());
  platform::midi::Backend& jack = platform::midi::rtMidiBackend(true);
  struct Ignore final : platform::midi::InputFeed {
    void midiBytes(const uint8_t*, size_t) override {}
  } feed;
  EXPECT_THROW(jack.openInput(0, feed), platform::MidiOpenError);
  EXPECT_THROW(jack.openOutput(0), platform::MidiOpenError);
}

}  // namespace
