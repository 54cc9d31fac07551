#pragma once
// The MIDI timing template: a Standard MIDI File with one track that plays one note per
// segment of the region, each from its segment's place in the bar grid (480 ticks a
// quarter note) until the next, on the keys the banks map the segments to.

#include <cstdint>
#include <string>
#include <vector>

#include "export/ChannelPass.h"
#include "export/MidiJob.h"
#include "platform/AtomicFile.h"

namespace exporting {

using MidiBytes = std::vector<uint8_t>;

// A standard variable-length quantity: seven bits a byte, the most significant first,
// bit 7 set on every byte but the last.
void writeVlq(MidiBytes& out, uint32_t value);

// One note event on channel 1 with velocity 96, on or off: the delta, the status, the
// key. The caller checks the key.
void WriteMidiEvent(MidiBytes& track, uint32_t delta, bool on, uint8_t key);

// Where positions fall in the bar grid of a region: (bars + beats / 4) × 1920 ticks from
// left to right, rounded halves to even. The differences are unsigned 32-bit, then the
// arithmetic runs in floating point in this order.
class TickGrid {
 public:
  TickGrid(uint16_t loopBars, uint16_t loopBeats, int64_t left, int64_t right);
  int64_t tick(int64_t position) const;
  int64_t end() const;

 private:
  double bars_;
  int64_t left_;
  double span_;
};

enum class MidiRefusal {
  None,
  NoTempo,       // the tempo is not a number above 0: the region is empty
  KeyOutOfRange, // a key above 127 would be read as a status byte
};

struct MidiTemplate {
  MidiBytes bytes;  // the whole file; empty when refused
  MidiRefusal refusal = MidiRefusal::None;
};

// The file of one channel pass; the reverse walk starts at the pass's own top sample.
MidiTemplate buildMidiTemplate(const MidiJob& job, const ChannelPass& pass);

struct MidiWrite {
  MidiRefusal refusal = MidiRefusal::None;  // nothing was written when set
  platform::SaveStatus status;
};

// Builds the pass's file and saves it in one piece under `name`: the old file stays
// when the save fails.
MidiWrite WriteMidiTemplate(const std::string& name, const MidiJob& job, const ChannelPass& pass);

// The name a pass writes: the chosen name for one pass; with the channels apart, folder
// + stem + "L" or "R" + the chosen extension (".mid" when there is none).
std::string midiPassName(const std::string& chosen, const ChannelPass& pass);

}  // namespace exporting
