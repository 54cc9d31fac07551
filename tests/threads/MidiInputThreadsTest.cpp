// A MIDI input fed from another thread, as RtMidi's callback feeds it, while the main
// thread takes its events, and while it closes and opens the port. No Qt runs here, so
// the thread sanitizer's build of this program checks our code alone.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/MainLoop.h"
#include "platform/Midi.h"
#include "platform/MidiBackend.h"
#include "platform/MidiLoopback.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes message(int i) {
  Bytes m{0xF0, 0x7E, uint8_t(i % 128), uint8_t(i / 128 % 128)};
  m.resize(size_t(4 + i % 40), 0x11);
  m.push_back(0xF7);
  return m;
}

class MidiInputThreads : public testing::Test {
 protected:
  void SetUp() override {
    platform::mainloop::install(nullptr);
    platform::midi::installBackend(&platform::midi::loopback());
  }
  void TearDown() override { platform::midi::installBackend(nullptr); }
};

TEST_F(MidiInputThreads, EventsFedFromAnotherThreadArriveWholeAndInOrder) {
  constexpr int kMessages = 2000;
  platform::MidiInput in;
  std::vector<Bytes> got;
  int clocks = 0;
  in.OnMidiInput = [&] {
    while (in.pendingCount() > 0) {
      const platform::TMyMidiEvent event = in.takeEvent();
      if (event.MidiMessage == 0xF8)
        ++clocks;
      else
        got.push_back(event.Sysex);
    }
  };
  in.open();
  in.start();
  std::thread wire([] {
    for (int i = 0; i < kMessages; ++i) {
      const Bytes m = message(i);
      // In two pieces with a clock byte between them.
      const size_t cut = size_t(1 + i % (m.size() - 1));
      platform::midi::loopback().push(Bytes(m.begin(), m.begin() + long(cut)));
      platform::midi::loopback().push({0xF8});
      platform::midi::loopback().push(Bytes(m.begin() + long(cut), m.end()));
    }
  });
  platform::mainloop::serveUntil([&] { return int(got.size()) == kMessages || in.overflowDropped(); });
  wire.join();
  platform::mainloop::runPending();
  EXPECT_EQ(in.overflowDropped(), 0u);
  ASSERT_EQ(got.size(), size_t(kMessages));
  for (int i = 0; i < kMessages; ++i) ASSERT_EQ(got[size_t(i)], message(i)) << i;
  EXPECT_EQ(clocks, kMessages);
}

TEST_F(MidiInputThreads, ClosingAndOpeningWhileTheWireFeeds) {
  platform::MidiInput in;
  std::atomic<bool> stop{false};
  size_t taken = 0;
  in.OnMidiInput = [&] {
    // Only what waits now: this wire outruns any reader, so a handler that drained the
    // queue until it was empty would never return to the round below.
    for (size_t waiting = in.pendingCount(); waiting > 0; --waiting) {
      const platform::TMyMidiEvent event = in.takeEvent();
      // Whatever survives a close is whole.
      if (event.MidiMessage == 0xF0) {
        EXPECT_EQ(event.Sysex.size(), message(int(event.Sysex[2])).size());
      }
      ++taken;
    }
  };
  in.open();
  in.start();
  std::thread wire([&] {
    for (int i = 0; !stop; i = (i + 1) % 128) {
      const Bytes m = message(i);
      platform::midi::loopback().push(Bytes(m.begin(), m.begin() + 3));
      platform::midi::loopback().push(Bytes(m.begin() + 3, m.end()));
    }
  });
  for (int round = 0; round < 200; ++round) {
    // Every reopened port hears whole messages again.
    const size_t before = taken;
    platform::mainloop::serveUntil([&] { return taken > before; });
    in.close();
    in.open();
    in.start();
  }
  stop = true;
  wire.join();
  platform::mainloop::runPending();
  in.close();
  EXPECT_EQ(in.pendingCount(), 0u);
  EXPECT_GE(taken, 200u);
}

}  // namespace
