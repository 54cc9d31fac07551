// The MIDI output on the loopback: whole blocks, refused ones, the wire time of 320 µs a
// byte on the manual clock, open errors, and sends from two threads.

#include <gtest/gtest.h>

#include <thread>

#include "MidiLoopbackFixture.h"
#include "platform/MainLoop.h"
#include "platform/Midi.h"

namespace {

using midi_test::Bytes;
using platform::MidiOpenError;
using platform::MidiOutput;
using platform::MidiSendError;
using platform::timers;

// A dump header and a full data packet as a sampler dump begins (number 2, 44100 Hz).
const Bytes kHeader{0xF0, 0x7E, 0x00, 0x01, 0x02, 0x00, 0x10, 0x14, 0x31, 0x01, 0x03,
                    0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x7F, 0xF7};

Bytes packet() {
  Bytes p{0xF0, 0x7E, 0x00, 0x02, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x7F, 0x7F, 0x60};
  p.resize(125, 0x00);
  p.push_back(0x5C);
  p.push_back(0xF7);
  return p;
}

class MidiOutputLoopback : public midi_test::OnLoopback {
 protected:
  void SetUp() override {
    OnLoopback::SetUp();
    out.Onmidioutput = [this] {
      EXPECT_TRUE(platform::mainloop::isMainThread());
      notices.push_back(timers().nowMicros());
    };
  }
  MidiOutput out;
  std::vector<int64_t> notices;
};

TEST_F(MidiOutputLoopback, HeaderAndPacketCrossTheWireWholeAndAreReportedAtTheirWireTime) {
  ASSERT_EQ(kHeader.size(), 21u);
  ASSERT_EQ(packet().size(), 127u);
  out.open();
  out.sendSysex(kHeader);
  out.sendSysex(packet());

  // 21 × 320 µs = 6.72 ms; the packet starts when the header ends: + 127 × 320 µs.
  timers().advanceMicros(6719);
  EXPECT_TRUE(notices.empty());
  EXPECT_TRUE(peer.blocks.empty());
  timers().advanceMicros(1);
  ASSERT_EQ(peer.blocks.size(), 1u);
  EXPECT_EQ(peer.blocks[0].bytes, kHeader);
  EXPECT_EQ(notices, (std::vector<int64_t>{6720}));

  timers().advanceMicros(47359 - 6720);
  EXPECT_EQ(notices.size(), 1u);
  timers().advanceMicros(1);
  ASSERT_EQ(peer.blocks.size(), 2u);
  EXPECT_EQ(peer.blocks[1].bytes, packet());
  EXPECT_EQ(peer.blocks[1].at, 47360);
  EXPECT_EQ(notices, (std::vector<int64_t>{6720, 47360}));

  // A block sent on an idle wire starts at its send: 6 × 320 µs after 100 ms.
  timers().advanceMicros(100000 - 47360);
  out.sendSysex({0xF0, 0x7E, 0x00, 0x7F, 0x00, 0xF7});
  timers().advanceMicros(10000);
  EXPECT_EQ(notices, (std::vector<int64_t>{6720, 47360, 101920}));
  EXPECT_EQ(peer.blocks.back().output, 0);
}

TEST_F(MidiOutputLoopback, WireTimeOffReportsAtTheNextTurn) {
  loop().setWireTime(false);
  out.open();
  out.sendSysex(kHeader);
  out.sendSysex(packet());
  EXPECT_TRUE(notices.empty());  // never inside the send
  timers().advanceMicros(0);
  EXPECT_EQ(notices, (std::vector<int64_t>{0, 0}));
  ASSERT_EQ(peer.blocks.size(), 2u);
  EXPECT_EQ(peer.blocks[1].bytes, packet());
}

TEST_F(MidiOutputLoopback, RefusedBlocksLeaveNothing) {
  struct Row {
    const char* what;
    Bytes block;
  };
  const Row rows[] = {
      {"empty", {}},
      {"F0 alone", {0xF0}},
      {"no F0", {0x7E, 0x00, 0x7F, 0x00, 0xF7}},
      {"no F7", {0xF0, 0x7E, 0x00, 0x7F, 0x00}},
      {"a data byte of 80h", {0xF0, 0x7E, 0x80, 0x7F, 0x00, 0xF7}},
      {"a real-time byte inside", {0xF0, 0x7E, 0xF8, 0x00, 0xF7}},
      {"two blocks at once", {0xF0, 0x01, 0xF7, 0xF0, 0x02, 0xF7}},
      {"a note", {0x90, 0x3C, 0x40}},
  };
  out.open();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_FALSE(MidiOutput::isSysexBlock(row.block));
    EXPECT_THROW(out.sendSysex(row.block), MidiSendError);
  }
  EXPECT_TRUE(MidiOutput::isSysexBlock({0xF0, 0xF7}));
  timers().advanceMicros(1000000);
  EXPECT_TRUE(peer.blocks.empty());
  EXPECT_TRUE(notices.empty());
  // A refused block takes no wire time.
  out.sendSysex({0xF0, 0x7E, 0xF7});
  timers().advanceMicros(960);
  EXPECT_EQ(notices, (std::vector<int64_t>{1000960}));
}

TEST_F(MidiOutputLoopback, ClosedPortsRefuseAndForgetTheirNotices) {
  EXPECT_THROW(out.sendSysex(kHeader), MidiSendError);
  out.close();  // never opened
  out.open();
  out.sendSysex(kHeader);
  out.close();
  out.close();
  EXPECT_FALSE(out.isOpen());
  EXPECT_THROW(out.sendSysex(kHeader), MidiSendError);
  timers().advanceMicros(10000);
  // What had left still arrives; the closed port reports nothing.
  EXPECT_EQ(peer.blocks.size(), 1u);
  EXPECT_TRUE(notices.empty());
}

TEST_F(MidiOutputLoopback, OpenErrorsCarryATextAndLeaveThePortClosed) {
  MidiOutput holder;
  holder.open();  // device 0
  struct Row {
    const char* what;
    int device;
    const char* refusal;  // the loopback's text for the next open, or nullptr
    std::string text;
  };
  const Row rows[] = {
      {"index below the list", -1, nullptr, "MIDI output device -1 does not exist"},
      {"index past the list", 1, nullptr, "MIDI output device 1 does not exist"},
      {"held by another port", 0, nullptr, "MIDI output device 0 is busy"},
      {"refused by the device", 0, "The sampler is off", "The sampler is off"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (row.refusal) loop().refuseNextOpen(platform::midi::Direction::Output, row.refusal);
    out.DeviceID = row.device;
    try {
      out.open();
      ADD_FAILURE() << "opened";
    } catch (const MidiOpenError& error) {
      EXPECT_EQ(error.what(), row.text);
    }
    EXPECT_FALSE(out.isOpen());
  }
  // The refusal was for one open only; the device is free once its holder closes.
  holder.close();
  out.DeviceID = 0;
  out.open();
  EXPECT_TRUE(out.isOpen());
  EXPECT_TRUE(loop().isOpen(platform::midi::Direction::Output, 0));
  out.close();
  EXPECT_FALSE(loop().isOpen(platform::midi::Direction::Output, 0));
}

TEST_F(MidiOutputLoopback, DeviceNamesComeFromTheLoopbackOrAnInstalledList) {
  platform::MidiInput in;
  EXPECT_EQ(out.numDevs(), 1);
  EXPECT_EQ(out.ProductName(), "Loopback Out");
  EXPECT_EQ(in.ProductName(), "Loopback In");
  const platform::MidiDeviceList list{{"In A", "In B", "In C"}, {"Out A", "Out B"}};
  platform::installMidiDevices(&list);
  EXPECT_EQ(in.numDevs(), 3);
  out.DeviceID = 1;
  EXPECT_EQ(out.ProductName(), "Out B");
  out.DeviceID = 2;
  EXPECT_EQ(out.ProductName(), "");
  EXPECT_THROW(out.open(), MidiOpenError);
  out.DeviceID = 1;
  out.open();
  out.sendSysex(kHeader);
  timers().advanceMicros(6720);
  ASSERT_EQ(peer.blocks.size(), 1u);
  EXPECT_EQ(peer.blocks[0].output, 1);
  out.close();
  platform::installMidiDevices(nullptr);
  EXPECT_EQ(out.numDevs(), 1);
}

TEST_F(MidiOutputLoopback, SendsFromTwoThreadsNeverInterleave) {
  constexpr int kEach = 300;
  out.open();
  auto sender = [this](uint8_t tag) {
    for (int i = 0; i < kEach; ++i) {
      // Lengths 3 to 12, so a torn block or a wrong wire time shows.
      Bytes block{0xF0, tag};
      block.resize(size_t(2 + i % 10), uint8_t(i % 128));
      block.push_back(0xF7);
      out.sendSysex(block);
    }
  };
  std::thread a(sender, 0x01);
  std::thread b(sender, 0x02);
  a.join();
  b.join();
  while (timers().step()) {
  }
  ASSERT_EQ(peer.blocks.size(), size_t(2 * kEach));
  EXPECT_EQ(notices.size(), size_t(2 * kEach));
  int next[3] = {0, 0, 0};
  int64_t wire = 0;
  for (const auto& got : peer.blocks) {
    ASSERT_GE(got.bytes.size(), 3u);
    const uint8_t tag = got.bytes[1];
    ASSERT_TRUE(tag == 1 || tag == 2);
    const int i = next[tag]++;
    Bytes expected{0xF0, tag};
    expected.resize(size_t(2 + i % 10), uint8_t(i % 128));
    expected.push_back(0xF7);
    EXPECT_EQ(got.bytes, expected);
    // Back to back from t = 0, each after the one before.
    wire += 320 * int64_t(expected.size());
    EXPECT_EQ(got.at, wire);
  }
  EXPECT_EQ(next[1], kEach);
  EXPECT_EQ(next[2], kEach);
}

}  // namespace
