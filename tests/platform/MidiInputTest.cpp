// The MIDI input on the loopback: pieces joined into whole messages, real-time bytes out
// of a system-exclusive message, nothing before start, a queue emptied by close, the size
// and queue limits, and the handler on the main thread.

#include <gtest/gtest.h>

#include "MidiLoopbackFixture.h"
#include "platform/MainLoop.h"
#include "platform/Midi.h"

namespace {

using midi_test::Bytes;
using platform::MidiInput;
using platform::TMyMidiEvent;

// Builds a short message: a status byte and up to two data bytes, with unused ones left at 0.
TMyMidiEvent shortEvent(uint8_t status, uint8_t data1 = 0, uint8_t data2 = 0) {
  TMyMidiEvent e;
  e.MidiMessage = status;
  e.Data1 = data1;
  e.Data2 = data2;
  return e;
}

// A system-exclusive event keeps 0xF0 as its status and the whole message, from F0 through F7, in
// Sysex.
TMyMidiEvent sysex(Bytes bytes) {
  TMyMidiEvent e;
  e.MidiMessage = 0xF0;
  e.Sysex = std::move(bytes);
  return e;
}

// Runs on the loopback fixture; the handler counts its calls and drains every pending event each
// time it is called.
class MidiInputLoopback : public midi_test::OnLoopback {
 protected:
  void SetUp() override {
    OnLoopback::SetUp();
    in.OnMidiInput = [this] {
      // The handler must run only on the main thread.
      EXPECT_TRUE(platform::mainloop::isMainThread());
      ++calls;
      while (in.pendingCount() > 0) taken.push_back(in.takeEvent());
    };
  }
  // Each piece goes to the loopback as its own delivery, so the input has to join pieces into
  // messages.
  void push(const std::vector<Bytes>& pieces) {
    for (const Bytes& piece : pieces) loop().push(piece);
  }
  MidiInput in;
  int calls = 0;
  std::vector<TMyMidiEvent> taken;
};

TEST_F(MidiInputLoopback, PiecesJoinAndAClockByteComesOutFirst) {
  in.open();
  push({{0xF0, 0x7E, 0x00}, {0xF8}, {0x7F, 0x00, 0xF7}});
  EXPECT_EQ(in.pendingCount(), 0u);  // not started
  platform::mainloop::runPending();
  // Bytes sent before start are dropped, not held back for later.
  EXPECT_EQ(calls, 0);

  in.start();
  push({{0xF0, 0x7E, 0x00}, {0xF8}, {0x7F, 0x00, 0xF7}});
  EXPECT_EQ(calls, 0);  // only ever on the main thread's turn
  platform::mainloop::runPending();
  EXPECT_GE(calls, 1);
  // The clock byte 0xF8 arrives between the sysex's pieces yet is delivered first, as soon as it
  // is seen; the sysex comes whole once its F7 arrives.
  EXPECT_EQ(taken, (std::vector<TMyMidiEvent>{
                       shortEvent(0xF8), sysex({0xF0, 0x7E, 0x00, 0x7F, 0x00, 0xF7})}));

  // Waiting events and a half message go with close.
  push({{0x90, 0x3C, 0x40}, {0xF0, 0x7E}});
  // The note-on is queued, but the half-finished sysex is not an event yet.
  EXPECT_EQ(in.pendingCount(), 1u);
  in.close();
  // A second close does nothing.
  in.close();
  EXPECT_EQ(in.pendingCount(), 0u);
  // With nothing queued, takeEvent returns a default event.
  EXPECT_EQ(in.takeEvent(), TMyMidiEvent{});
  in.open();
  in.start();
  push({{0x00, 0xF7}});  // the rest of the message begun before close
  platform::mainloop::runPending();
  EXPECT_EQ(in.pendingCount(), 0u);
  // The leftover 00 F7 makes no event, so the partial sysex did not survive close and taken still
  // holds only the first two events.
  EXPECT_EQ(taken.size(), 2u);
}

TEST_F(MidiInputLoopback, MessagesAssembledFromTheWire) {
  struct Row {
    const char* what;
    std::vector<Bytes> pieces;
    std::vector<TMyMidiEvent> events;
  };
  // Running status repeats the last channel status for new data bytes, as with C5 07 08 giving two
  // events. A status byte cuts off an unfinished sysex, while bytes with no status and a stray F7
  // are ignored. F2 does not set running status, and F4 and F5 make nothing.
  const std::vector<Row> rows = {
      {"note on with running status", {{0x90, 0x3C}, {0x40, 0x3E, 0x00}},
       {shortEvent(0x90, 0x3C, 0x40), shortEvent(0x90, 0x3E, 0x00)}},
      {"program change, one data byte", {{0xC5, 0x07, 0x08}},
       {shortEvent(0xC5, 0x07), shortEvent(0xC5, 0x08)}},
      {"sysex byte by byte with two real-time bytes",
       {{0xF0}, {0x43}, {0xFE}, {0x10}, {0xF8}, {0xF7}},
       {shortEvent(0xFE), shortEvent(0xF8), sysex({0xF0, 0x43, 0x10, 0xF7})}},
      {"two messages in one piece", {{0xF0, 0x01, 0xF7, 0xF0, 0x02, 0x03, 0xF7}},
       {sysex({0xF0, 0x01, 0xF7}), sysex({0xF0, 0x02, 0x03, 0xF7})}},
      {"sysex cut off by a note", {{0xF0, 0x01, 0x02, 0x90, 0x3C, 0x40}},
       {shortEvent(0x90, 0x3C, 0x40)}},
      {"sysex cut off by a new F0", {{0xF0, 0x01, 0xF0, 0x02, 0xF7}}, {sysex({0xF0, 0x02, 0xF7})}},
      {"data bytes without a status", {{0x01, 0x02, 0x03}}, {}},
      {"a stray F7", {{0xF7}}, {}},
      {"song position, then no running status", {{0xF2, 0x01, 0x02, 0x03, 0x04}},
       {shortEvent(0xF2, 0x01, 0x02)}},
      {"tune request and undefined common", {{0xF4, 0x01, 0xF6, 0xF5}}, {shortEvent(0xF6)}},
      {"a sysex ends running status", {{0x90, 0x3C, 0x40, 0xF0, 0xF7, 0x3E, 0x40}},
       {shortEvent(0x90, 0x3C, 0x40), sysex({0xF0, 0xF7})}},
  };
  in.open();
  in.start();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    taken.clear();
    push(row.pieces);
    platform::mainloop::runPending();
    EXPECT_EQ(taken, row.events);
    // Each row starts clean.
    in.close();
    in.open();
    in.start();
  }
}

TEST_F(MidiInputLoopback, SysexOverSixtyFourKibibytesIsDroppedAndCounted) {
  in.open();
  in.start();
  // message(n) is n bytes long, counting the F0 and F7 at its ends.
  auto message = [](size_t total) {
    Bytes m(total, 0x55);
    m.front() = 0xF0;
    m.back() = 0xF7;
    return m;
  };
  // 65536 bytes is within the limit; 65537 is one over and is dropped.
  loop().push(message(65536));
  loop().push(message(65537));
  // Pieces: the limit counts the whole message.
  Bytes big = message(70000);
  loop().push(Bytes(big.begin(), big.begin() + 40000));
  loop().push(Bytes(big.begin() + 40000, big.end()));
  // A small sysex after the oversized one shows that the input recovers at the next F0.
  loop().push({0xF0, 0x01, 0xF7});
  platform::mainloop::runPending();
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0].Sysex, message(65536));
  EXPECT_EQ(taken[1].Sysex, (Bytes{0xF0, 0x01, 0xF7}));
  // There are two drops: the 65537-byte message and the 70000-byte one sent in pieces.
  EXPECT_EQ(in.oversizeDropped(), 2u);
  EXPECT_EQ(in.overflowDropped(), 0u);
}

TEST_F(MidiInputLoopback, AFullQueueDropsTheNewestAndCounts) {
  // With no handler, nothing drains the queue, so it fills up.
  in.OnMidiInput = nullptr;
  in.open();
  in.start();
  // That is 4101 bytes: one start and 4100 clocks. The queue holds 4096, so 5 clocks are dropped,
  // and the sysex after them makes 6.
  Bytes clocks(4096 + 5, 0xF8);
  clocks[0] = 0xFA;  // start, then clocks
  loop().push(clocks);
  loop().push({0xF0, 0x01, 0xF7});
  EXPECT_EQ(in.pendingCount(), 4096u);
  EXPECT_EQ(in.overflowDropped(), 6u);
  // The oldest event, the start byte, is still at the front, so only the newest events were
  // dropped.
  EXPECT_EQ(in.takeEvent().MidiMessage, 0xFA);
  // Taking one event freed one slot, which 0xFC fills, so the queue is full again and the drop
  // count is unchanged.
  loop().push({0xFC});
  EXPECT_EQ(in.pendingCount(), 4096u);
  EXPECT_EQ(in.overflowDropped(), 6u);
  // Empties the main-thread queue of the calls this test posted.
  platform::mainloop::runPending();
}

TEST_F(MidiInputLoopback, AHandlerTakingOneEventACallStillGetsThemAll) {
  // This handler takes one event per call, and the input calls it again while events remain, so
  // three events give three calls.
  in.OnMidiInput = [this] {
    ++calls;
    taken.push_back(in.takeEvent());
  };
  in.open();
  in.start();
  loop().push({0xF0, 0x01, 0xF7, 0xF0, 0x02, 0xF7, 0xF8});
  platform::mainloop::runPending();
  EXPECT_EQ(calls, 3);
  ASSERT_EQ(taken.size(), 3u);
  EXPECT_EQ(taken[2].MidiMessage, 0xF8);
  // Nothing waits: no call.
  platform::mainloop::runPending();
  // An empty queue produces no call.
  EXPECT_EQ(calls, 3);
}

TEST_F(MidiInputLoopback, OpenErrorsAndAClosedOrDestroyedPortHearNothing) {
  using platform::midi::Direction;
  // Device 1 does not exist on the loopback, and the error message says so.
  in.DeviceID = 1;
  try {
    in.open();
    ADD_FAILURE() << "opened";
  } catch (const platform::MidiOpenError& error) {
    EXPECT_STREQ(error.what(), "MIDI input device 1 does not exist");
  }
  in.DeviceID = 0;
  // refuseNextOpen makes one open fail; the next open of device 0 succeeds.
  loop().refuseNextOpen(Direction::Input, "Cable unplugged");
  EXPECT_THROW(in.open(), platform::MidiOpenError);
  EXPECT_FALSE(in.isOpen());
  in.open();
  MidiInput other;
  // A second input on a device that is already open is refused as busy.
  try {
    other.open();
    ADD_FAILURE() << "opened";
  } catch (const platform::MidiOpenError& error) {
    EXPECT_STREQ(error.what(), "MIDI input device 0 is busy");
  }
  in.start();
  {
    // in is closed so that gone can open device 0; gone is then destroyed with a byte on its way,
    // and its handler must never run.
    MidiInput gone;
    in.close();
    gone.OnMidiInput = [] { ADD_FAILURE() << "a destroyed port was called"; };
    gone.open();
    gone.start();
    loop().push({0xF8});
  }
  // Destroying gone closed its port on the loopback.
  EXPECT_FALSE(loop().isOpen(Direction::Input, 0));
  loop().push({0xF8});
  platform::mainloop::runPending();
  // in is closed, so neither the byte sent for gone nor this one reached its handler.
  EXPECT_EQ(calls, 0);
}

}  // namespace
