// RtMidi over a JACK server, in real time: a second JACK client with two virtual ports
// stands for the sampler's MIDI sockets. The layer's blocks reach it whole and in order
// and are reported no earlier than their wire time; a Sample Dump send goes through to
// the simulated sampler, which answers over the same server. They run as the CTest
// entries midi_over_jack_* (BRACKENLOOP_MIDI=jack and the test server's name); without
// them, or without a server, they skip.

#include <gtest/gtest.h>

#include <QTest>
#include <RtMidi.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

#include "SdsFixture.h"
#include "platform/MainLoop.h"
#include "platform/Midi.h"
#include "platform/Timers.h"
#include "support/SimSdsSampler.h"
#include "transfer/SDSDriver.h"

namespace {

using namespace testing_support;
using Clock = std::chrono::steady_clock;

constexpr const char* kPeerClient = "BrackenloopPeer";
// Named after this process, so a test finds its own peer on a shared server.
const std::string kPeerIn = "sampler in " + std::to_string(getpid());
const std::string kPeerOut = "sampler out " + std::to_string(getpid());

// The other client. What it hears is kept with the time it came; with a sampler given,
// every block also goes to it on the main thread and its answers go straight back.
class JackPeer {
 public:
  JackPeer() {
    in_.setErrorCallback(&JackPeer::failed, this);
    out_.setErrorCallback(&JackPeer::failed, this);
    in_.ignoreTypes(false, true, true);
    in_.setCallback(&JackPeer::heard, this);
    // Connected first: RtMidi would open a port on the client it never got.
    in_.getPortCount();
    out_.getPortCount();
    if (!error().empty()) return;
    in_.openVirtualPort(kPeerIn);
    out_.openVirtualPort(kPeerOut);
  }
  ~JackPeer() {
    in_.cancelCallback();
    *alive_ = false;
  }

  // Empty when both ports are up.
  std::string error() const {
    std::lock_guard lock(mutex_);
    return error_;
  }
  struct Heard {
    Clock::time_point at;
    Bytes bytes;
  };
  std::vector<Heard> heard() const {
    std::lock_guard lock(mutex_);
    return heard_;
  }
  void answerFor(SimSdsSampler* sampler) { sampler_ = sampler; }

 private:
  static void failed(RtMidiError::Type, const std::string& text, void* self) {
    auto* peer = static_cast<JackPeer*>(self);
    std::lock_guard lock(peer->mutex_);
    if (peer->error_.empty()) peer->error_ = text;
  }
  // JACK's thread.
  static void heard(double, std::vector<unsigned char>* message, void* self) {
    auto* peer = static_cast<JackPeer*>(self);
    Bytes bytes(message->begin(), message->end());
    {
      std::lock_guard lock(peer->mutex_);
      peer->heard_.push_back({Clock::now(), bytes});
    }
    platform::mainloop::post([peer, alive = peer->alive_, bytes] {
      if (*alive) peer->toSampler(bytes);
    });
  }
  void toSampler(const Bytes& bytes) {
    if (!sampler_) return;
    sampler_->receive(bytes, platform::timers().now());
    for (const SimSdsSampler::Timed& reply : sampler_->takeReplies())
      out_.sendMessage(reply.bytes.data(), reply.bytes.size());
  }

  // Before the ports, which report into them until they are gone.
  mutable std::mutex mutex_;
  std::string error_;
  std::vector<Heard> heard_;
  RtMidiIn in_{RtMidi::UNIX_JACK, kPeerClient};
  RtMidiOut out_{RtMidi::UNIX_JACK, kPeerClient};
  SimSdsSampler* sampler_ = nullptr;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The index of the device whose name ends in `part`, or -1.
int deviceNamed(platform::MidiPort& port, const std::string& part) {
  for (int i = 0; i < port.numDevs(); ++i) {
    port.DeviceID = i;
    if (port.ProductName().ends_with(part)) return i;
  }
  return -1;
}

class MidiOverJack : public testing::Test {
 protected:
  void SetUp() override {
    const char* backend = std::getenv("BRACKENLOOP_MIDI");
    if (!backend || std::strcmp(backend, "jack") != 0)
      GTEST_SKIP() << "runs as the midi_over_jack CTest entries (BRACKENLOOP_MIDI=jack)";
    peer = std::make_unique<JackPeer>();
    if (!peer->error().empty()) GTEST_SKIP() << "no JACK server: " << peer->error();
    platform::timers().useRealClock();
  }
  void TearDown() override {
    peer.reset();
    platform::timers().useManualClock();
  }
  // The peer's ports as our devices: they appear once the server has registered them.
  bool findPeer(platform::MidiInput* in, platform::MidiOutput& out) {
    return QTest::qWaitFor(
        [&] {
          outIndex = deviceNamed(out, kPeerIn);
          inIndex = in ? deviceNamed(*in, kPeerOut) : 0;
          return outIndex >= 0 && inIndex >= 0;
        },
        5000);
  }

  std::unique_ptr<JackPeer> peer;
  int outIndex = -1;
  int inIndex = -1;
};

const Bytes kHeader = hexBytes("F0 7E 00 01 02 00 10 14 31 01 03 00 00 00 00 00 03 00 00 7F F7");
Bytes packet() {
  return hexBytes("F0 7E 00 02 00 40 00 00 00 00 00 7F 7F 60") + zeros(111) + hexBytes("5C F7");
}

TEST_F(MidiOverJack, BlocksArriveWholeInOrderAndAreReportedAfterTheirWireTime) {
  platform::MidiOutput out;
  ASSERT_TRUE(findPeer(nullptr, out)) << "the peer's input never showed among our outputs";
  out.DeviceID = outIndex;
  std::vector<Clock::time_point> reported;
  out.Onmidioutput = [&] {
    EXPECT_TRUE(platform::mainloop::isMainThread());
    reported.push_back(Clock::now());
  };
  out.open();
  const Clock::time_point sent = Clock::now();
  out.sendSysex(kHeader);
  out.sendSysex(packet());
  ASSERT_TRUE(QTest::qWaitFor([&] { return reported.size() == 2 && peer->heard().size() == 2; }, 5000));
  out.close();

  const std::vector<JackPeer::Heard> heard = peer->heard();
  EXPECT_EQ(heard[0].bytes, kHeader);
  EXPECT_EQ(heard[1].bytes, packet());
  // 21 bytes, then 127 more, at 320 µs a byte.
  EXPECT_GE(reported[0] - sent, std::chrono::microseconds(6720));
  EXPECT_GE(reported[1] - sent, std::chrono::microseconds(47360));
}

TEST_F(MidiOverJack, ASampleDumpReachesTheSamplerAndItsAcksComeBack) {
  platform::MidiInput in;
  platform::MidiOutput out;
  ASSERT_TRUE(findPeer(&in, out)) << "the peer's ports never showed among our devices";
  SimSdsSampler sim;
  peer->answerFor(&sim);

  transfer::TSDSDriver driver;
  transfer::TSamplerProfile profile;
  profile.MidiChannel = 1;
  profile.MidiInDevice = uint8_t(inIndex);
  profile.MidiOutDevice = uint8_t(outIndex);
  driver.SetProfile(profile);
  driver.SetMidiPorts(&in, &out);
  analysis::TWaveSmoother smoother;
  driver.SetSmoother(&smoother);
  platform::MemoryStream alt;
  alt.assign(pcm16({0, -32768, 32767}));
  driver.SetAltStream(&alt);
  std::vector<std::string> status;
  driver.SetStatusPanel([&](const std::string& text) { status.push_back(text); });

  transfer::SampleSend send;
  send.Number = 2;
  send.Length = 6;
  send.Rate = 44100;
  send.RegionOnly = true;
  send.Batch = true;
  int next = 0;
  int failed = 0;
  send.Next = [&] { ++next; };
  send.Failed = [&] { ++failed; };
  driver.SendSample(send);
  ASSERT_TRUE(QTest::qWaitFor([&] { return next + failed > 0; }, 20000));

  EXPECT_EQ(next, 1);
  EXPECT_EQ(failed, 0);
  std::vector<Bytes> heard;
  for (const JackPeer::Heard& h : peer->heard()) heard.push_back(h.bytes);
  EXPECT_EQ(heard, (std::vector<Bytes>{kHeader, packet()}));
  ASSERT_EQ(sim.samples().count(2), 1u);
  EXPECT_EQ(sim.samples().at(2).words, (std::vector<int16_t>{0, -32768, 32767}));
  EXPECT_TRUE(sim.violations().empty());
  ASSERT_FALSE(status.empty());
  EXPECT_EQ(status.back(), "Inactive");
}

}  // namespace
