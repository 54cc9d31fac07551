// The Sample Dump driver's two threads beside the main thread, on the MIDI loopback and
// the manual clock, with the simulated sampler at the other end: a long send through
// NAKs, strangers and echoes that hands the window's thread back its resume, a long
// receive stored by the main thread while the receive thread follows it, and an abort
// of a send nobody answers.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

#include "analysis/WaveSmoother.h"
#include "platform/Dialogs.h"
#include "platform/MainLoop.h"
#include "platform/MemoryStream.h"
#include "platform/Midi.h"
#include "platform/MidiBackend.h"
#include "platform/MidiLoopback.h"
#include "platform/Thread.h"
#include "platform/Timers.h"
#include "support/RecordingBoxes.h"
#include "support/ServeMainLoop.h"
#include "support/SimSdsLink.h"
#include "support/SimSdsSampler.h"
#include "transfer/SDSDriver.h"

namespace {

using testing_support::SimSdsSampler;

// The window's send thread: waits once for the driver's resume.
class WaitingOnce final : public platform::Thread {
 public:
  std::atomic<bool> woke{false};

 protected:
  void execute() override {
    suspend();
    woke = true;
  }
};

std::vector<int16_t> ramp(int words) {
  std::vector<int16_t> samples;
  for (int i = 0; i < words; ++i) samples.push_back(int16_t(661 * i - 32768));
  return samples;
}

class SdsThreads : public testing::Test {
 protected:
  void SetUp() override {
    platform::mainloop::install(nullptr);
    platform::timers().useManualClock();
    platform::installDialogService(&boxes);
    platform::midi::installBackend(&platform::midi::loopback());
    driver.SetMidiPorts(&in, &out);
    driver.SetSmoother(&smoother);
    driver.SetStream(&stream);
    transfer::TSamplerProfile profile;
    profile.MidiChannel = 1;
    driver.SetProfile(profile);
  }
  void TearDown() override {
    link.reset();
    platform::midi::loopback().reset();
    platform::installDialogService(nullptr);
    platform::timers().useRealClock();
  }

  // The main thread: its queue until the transfer thread sleeps on the wire, then the
  // next timer, until done() holds.
  bool runUntil(const std::function<bool()>& done) {
    for (int turns = 0; turns < 200000; ++turns) {
      if (!testing_support::serveMainLoop([this] { return driver.quiet(); },
                                          std::chrono::seconds(10)))
        return false;
      if (platform::mainloop::runPending()) continue;
      if (done()) return true;
      // With no timer left, only another thread can still make it hold.
      if (!platform::timers().step())
        return testing_support::serveMainLoop(done, std::chrono::seconds(10));
    }
    return false;
  }

  testing_support::RecordingBoxes boxes;
  SimSdsSampler sim;
  std::unique_ptr<testing_support::SimSdsLink> link =
      std::make_unique<testing_support::SimSdsLink>(sim);
  platform::MidiInput in;
  platform::MidiOutput out;
  analysis::TWaveSmoother smoother;
  platform::MemoryStream stream;
  transfer::TSDSDriver driver;
};

TEST_F(SdsThreads, ALongSendThroughNaksStrangersAndEchoesResumesTheWindowOnce) {
  const std::vector<int16_t> samples = ramp(2000);  // 50 packets
  std::vector<uint8_t> pcm;
  for (const int16_t s : samples) {
    pcm.push_back(uint8_t(uint16_t(s)));
    pcm.push_back(uint8_t(uint16_t(s) >> 8));
  }
  stream.assign(pcm);
  sim.nakPacket = 7;
  sim.nakTimes = 2;
  sim.foreignAt = 20;
  sim.echo = true;
  WaitingOnce window;
  window.start();
  driver.SetBatchThread(&window);
  transfer::SampleSend send;
  send.Name = "A";
  send.Number = 3;
  send.Length = int32_t(pcm.size());
  send.RegionOnly = true;
  driver.SendSample(send);
  ASSERT_TRUE(runUntil([&] { return window.woke.load(); }));
  window.waitFor();
  ASSERT_EQ(sim.samples().count(3), 1u);
  EXPECT_EQ(sim.samples().at(3).words, samples);
  EXPECT_FALSE(driver.IsAborted());
}

TEST_F(SdsThreads, ALongReceiveIsStoredWhileTheThreadFollowsIt) {
  const std::vector<int16_t> samples = ramp(4000);  // 100 packets
  sim.store(5, SimSdsSampler::sample(samples));
  int32_t received = -1;
  driver.ReceiveSample(5, [&](uint8_t, uint32_t, int32_t bytes) { received = bytes; });
  ASSERT_TRUE(runUntil([&] { return received >= 0 && !driver.transferRunning(); }));
  ASSERT_EQ(received, 8000);
  std::vector<uint8_t> got(8000);
  stream.readAt(0, got.data(), 8000);
  for (size_t i = 0; i < samples.size(); ++i)
    ASSERT_EQ(int16_t(uint16_t(got[2 * i] | got[2 * i + 1] << 8)), samples[i]) << i;
}

TEST_F(SdsThreads, AnAbortEndsASendNobodyAnswers) {
  stream.assign(std::vector<uint8_t>(400, 0));
  sim.silent = true;
  WaitingOnce window;
  window.start();
  driver.SetBatchThread(&window);
  transfer::SampleSend send;
  send.Number = 1;
  send.Length = 400;
  send.RegionOnly = true;
  driver.SendSample(send);
  ASSERT_TRUE(testing_support::serveMainLoop([this] { return driver.quiet(); },
                                             std::chrono::seconds(10)));
  driver.Abort();
  ASSERT_TRUE(runUntil([&] { return window.woke.load(); }));
  window.waitFor();
  EXPECT_TRUE(driver.IsAborted());
  EXPECT_TRUE(sim.samples().empty());
}

}  // namespace
