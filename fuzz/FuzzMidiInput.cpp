// What a MIDI input hears, on any bytes, as the input's queue assembles it. The first
// byte sets the size limit and where the bytes are cut into pieces (as backends hand them
// over); the rest is the wire. Events must be well formed, the same whatever the cuts,
// and the queue must keep to its limit and account for every event it did not keep.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "platform/Midi.h"
#include "platform/MidiAssembler.h"
#include "platform/MidiInputQueue.h"

using fuzzing::require;

namespace {

std::vector<platform::TMyMidiEvent> assembleWhole(const uint8_t* data, size_t size, size_t limit,
                                                  uint64_t* oversize) {
  platform::midi::MessageAssembler assembler(limit);
  std::vector<platform::TMyMidiEvent> events;
  assembler.feed(data, size, [&](platform::TMyMidiEvent&& e) { events.push_back(std::move(e)); });
  *oversize = assembler.oversizeDropped();
  return events;
}

void checkEvent(const platform::TMyMidiEvent& e, size_t limit) {
  require(e.MidiMessage >= 0x80 && e.MidiMessage != 0xF7, "an event without a status");
  require(e.Data1 < 0x80 && e.Data2 < 0x80, "a data byte with its top bit");
  if (e.MidiMessage != 0xF0) {
    require(e.Sysex.empty(), "system-exclusive bytes on another event");
    return;
  }
  require(e.Sysex.size() >= 2 && e.Sysex.size() <= limit, "a system-exclusive size");
  require(e.Sysex.front() == 0xF0 && e.Sysex.back() == 0xF7, "a message without F0 … F7");
  for (size_t i = 1; i + 1 < e.Sysex.size(); ++i)
    require(e.Sysex[i] < 0x80, "a status byte inside a system-exclusive message");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t limit = 2 + data[0] % 64;
  const size_t step = 1 + data[0] / 64;  // piece sizes cycle 1 .. step + 1
  const uint8_t* wire = data + 1;
  const size_t length = size - 1;

  uint64_t oversize = 0;
  const std::vector<platform::TMyMidiEvent> whole = assembleWhole(wire, length, limit, &oversize);
  for (const auto& e : whole) checkEvent(e, limit);

  constexpr size_t kMaxEvents = 16;
  size_t wakes = 0;
  platform::midi::InputQueue queue(kMaxEvents, limit, [&wakes] { ++wakes; });
  queue.setDelivering(true);
  std::vector<platform::TMyMidiEvent> taken;
  size_t piece = 1;
  for (size_t at = 0; at < length; at += piece, piece = piece % (step + 1) + 1) {
    const size_t take = std::min(piece, length - at);
    queue.midiBytes(wire + at, take);
    require(queue.pendingCount() <= kMaxEvents, "the queue past its limit");
    // Take now and then, so both full and emptied queues meet the wire.
    if (at % 3 == 0) {
      platform::TMyMidiEvent e;
      while (queue.take(e)) taken.push_back(std::move(e));
    }
  }
  platform::TMyMidiEvent e;
  while (queue.take(e)) taken.push_back(std::move(e));

  require(wakes == taken.size(), "one wake per event queued");
  require(taken.size() + queue.overflowDropped() == whole.size(),
          "events neither kept nor counted");
  require(queue.oversizeDropped() == oversize, "cuts changed what was too long");
  if (queue.overflowDropped() == 0) require(taken == whole, "cuts changed the events");
  return 0;
}
