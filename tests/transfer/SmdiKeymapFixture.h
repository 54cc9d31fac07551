#pragma once
// The SMDI driver's Yamaha key maps: the simulated sampler on the manual bus for the
// A3000's walk of the names, the MIDI output on the loopback with a peer that keeps every
// block, and the send thread's stand-in, suspended and counting its resumes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Midi.h"
#include "platform/MidiBackend.h"
#include "platform/MidiLoopback.h"
#include "support/RecordingMidiPeer.h"
#include "transfer/SmdiFixture.h"
#include "transfer/WaitingThread.h"

namespace testing_support {

class SmdiKeymapFixture : public SmdiTransferFixture {
 public:
  void SetUp() override {
    SmdiTransferFixture::SetUp();
    platform::midi::installBackend(&platform::midi::loopback());
    platform::midi::loopback().setPeer(&peer);
    driver.SetMidiPorts(nullptr, &out);
    useProfile(transfer::YamahaA3000, 0, 2);
    thread.start();
    ASSERT_TRUE(serveFor([this] { return thread.isSuspended(); }));
    driver.SetBatchThread(&thread);
  }
  void TearDown() override {
    SmdiTransferFixture::TearDown();
    EXPECT_FALSE(out.isOpen());
    platform::midi::loopback().reset();
    platform::midi::installBackend(&platform::midi::backendNamed(std::getenv("BRACKENLOOP_MIDI")));
  }

  void holdNames(const std::vector<std::string>& names) {
    for (size_t i = 0; i < names.size(); ++i)
      sampler.store(uint32_t(i), SimSmdiSampler::sample(names[i], hexBytes("00 01 02 03")));
  }
  // The header requests the sampler was sent, by number.
  std::vector<uint32_t> headerRequests() const {
    std::vector<uint32_t> numbers;
    for (const auto& m : sampler.messages())
      if (m.size() == 14 && m[4] == 0x01 && m[5] == 0x20) numbers.push_back(uint32_t(m[11]) << 16 | m[12] << 8 | m[13]);
    return numbers;
  }
  // A batch send stored, so the driver is in batch mode; what it recorded is forgotten.
  void enterBatchMode() {
    sampler.packetLength = 4;
    driver.SendSample(batchSend(hexBytes("01 00 03 02")));
    run();
    ASSERT_EQ(ends, std::vector<std::string>{"next"});
    ends.clear();
    status.clear();
    layer->submitted.clear();
  }
  // Lets the thread run until it has been resumed `wakes` times in all and waits again.
  bool resumed(int wakes) {
    return serveFor([&] { return thread.wakes == wakes && thread.isSuspended(); });
  }
  transfer::TransferProc doneCounter() {
    return [this] { ++done; };
  }

  RecordingMidiPeer peer;
  platform::MidiOutput out;
  WaitingThread thread;
  int done = 0;
};

}  // namespace testing_support
