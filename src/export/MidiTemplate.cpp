/*
 * Builds the one-track MIDI template in memory and saves it whole. buildMidiTemplate refuses a bad
 * tempo or an empty region and places the points that lie inside the locators on the tick grid. It
 * turns the gaps into notes, reversed when asked, and refuses any key outside 0..127. It then
 * writes the header, name, time signature, tempo, optional controllers and note pairs, and finally
 * patches in the track length. WriteMidiTemplate saves only an unrefused file.
 */
#include "export/MidiTemplate.h"

#include <algorithm>
#include <cmath>

#include "export/SaveNames.h"
#include "platform/Bytes.h"
#include "platform/Rounding.h"

namespace exporting {

namespace {

constexpr uint16_t kTicksPerQuarter = 480;
constexpr double kTicksPerBar = 1920;
constexpr uint8_t kVelocity = 0x60;
constexpr uint32_t kMaxTempo = 0xFFFFFF;  // three bytes
// The track data starts after the 14-byte header and the 8-byte "MTrk" header with its length: 14
// + 8 = 22.
constexpr size_t kTrackStart = 22;

void append(MidiBytes& out, std::initializer_list<uint8_t> bytes) {
  for (uint8_t byte : bytes) out.push_back(byte);
}

// Points strictly between the pass's locators, in index order; their tags are not read.
std::vector<int64_t> regionTicks(const ChannelPass& pass, const TickGrid& grid) {
  std::vector<int64_t> ticks;
  // Only indices 1..count are read, and both locators are compared strictly, so a point sitting on
  // a locator adds no boundary.
  for (int32_t i = 1; i <= pass.count; ++i) {
    const int64_t position = pass.points[size_t(i)].Position;
    if (position > pass.leftLocator && position < pass.rightLocator)
      ticks.push_back(grid.tick(position));
  }
  return ticks;
}

// Ticks only grow along the points, so a length is never negative; a VLQ holds 32 bits.
uint32_t delta(int64_t length) { return uint32_t(std::clamp<int64_t>(length, 0, UINT32_MAX)); }

struct Note {
  int key;
  int64_t length;
};

// The notes in the order they play: forward, or the segments last first on the keys
// from the top sample down.
std::vector<Note> notesOf(const std::vector<int64_t>& ticks, int64_t end,
                          const KeymapSnapshot& keymap) {
  const int m = int(ticks.size());
  // Segment 0 starts at tick 0 and segment m ends at the grid's end, so m inner points give m + 1
  // notes. Ticks {480, 960} with end 1920 give the lengths 480, 480 and 960.
  const auto start = [&](int segment) { return segment == 0 ? 0 : ticks[size_t(segment - 1)]; };
  const auto stop = [&](int segment) { return segment == m ? end : ticks[size_t(segment)]; };
  std::vector<Note> notes;
  // When reversed with m = 2, segment 2 plays first on sample 3's key, then segment 1 on sample
  // 2's key, and so on.
  const bool reverse = keymap.reverse && !keymap.baseNoteOnly && m > 0;
  for (int i = 0; i <= m; ++i) {
    const int segment = reverse ? m - i : i;
    notes.push_back({keyFor(segment + 1, keymap), stop(segment) - start(segment)});
  }
  return notes;
}

uint32_t tempoMicroseconds(double loopTempo) {
  // Microseconds a minute over beats a minute: 120 BPM gives 500,000. The clamp keeps the value
  // within the three bytes the tempo event carries.
  const int64_t value = platform::RoundHalfEven(60000000.0 / loopTempo);
  return uint32_t(std::clamp<int64_t>(value, 1, kMaxTempo));
}

}  // namespace

TickGrid::TickGrid(uint16_t loopBars, uint16_t loopBeats, int64_t left, int64_t right)
    : bars_(double(loopBars) + double(loopBeats) / 4),
      left_(left),
      span_(double(uint32_t(right - left))) {}

int64_t TickGrid::tick(int64_t position) const {
  // With left 0, right 88200 and 1 bar, position 44100 gives 1 × 1920 × 44100 / 88200 = 960.
  return platform::RoundHalfEven(bars_ * kTicksPerBar * double(uint32_t(position - left_)) / span_);
}

int64_t TickGrid::end() const { return platform::RoundHalfEven(bars_ * kTicksPerBar); }

void writeVlq(MidiBytes& out, uint32_t value) {
  uint8_t groups[5];
  int n = 0;
  // The do-while makes 0 write a single byte. For 200 the groups are 0x48 and 0x01, which are
  // written as 0x81 0x48.
  do {
    groups[n++] = uint8_t(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  while (n > 1) out.push_back(uint8_t(groups[--n] | 0x80));
  out.push_back(groups[0]);
}

void WriteMidiEvent(MidiBytes& track, uint32_t delta, bool on, uint8_t key) {
  writeVlq(track, delta);
  append(track, {uint8_t(on ? 0x90 : 0x80), key, kVelocity});
}

MidiTemplate buildMidiTemplate(const MidiJob& job, const ChannelPass& pass) {
  // The negated comparison also turns away a NaN tempo. The right locator must lie past the left
  // one, so the region is not empty.
  if (!(job.loopTempo > 0) || !std::isfinite(job.loopTempo) ||
      pass.rightLocator <= pass.leftLocator)
    return {{}, MidiRefusal::NoTempo};
  const TickGrid grid(job.loopBars, job.loopBeats, pass.leftLocator, pass.rightLocator);
  const std::vector<Note> notes = notesOf(regionTicks(pass, grid), grid.end(), job.keymap);
  // Every key is checked before any byte is built, so a refused template has no bytes.
  for (const Note& note : notes)
    if (note.key < 0 || note.key > kTopKey) return {{}, MidiRefusal::KeyOutOfRange};

  // The header chunk has length 6, the job's format in the low byte and a single track.
  MidiBytes out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, job.midiFormat, 0, 1};
  append(out, {uint8_t(kTicksPerQuarter >> 8), uint8_t(kTicksPerQuarter & 0xFF)});
  // The track length starts at 0 and is patched at offset 18 once the size is known.
  append(out, {'M', 'T', 'r', 'k', 0, 0, 0, 0});

  // A track-name meta event: its length as a VLQ, then the name's raw bytes.
  append(out, {0, 0xFF, 0x03});
  writeVlq(out, uint32_t(job.keymap.name.size()));
  out.insert(out.end(), job.keymap.name.begin(), job.keymap.name.end());
  // A 4/4 time signature, with the denominator given as a power of 2, 24 clocks a click and 8
  // thirty-second notes a quarter.
  append(out, {0, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08});
  const uint32_t tempo = tempoMicroseconds(job.loopTempo);
  // A set-tempo meta event with the value in three bytes, big-endian.
  append(out, {0, 0xFF, 0x51, 0x03, uint8_t(tempo >> 16), uint8_t(tempo >> 8), uint8_t(tempo)});
  // Selects a non-registered parameter through controllers 99 (0x63) and 98 (0x62) on channel 1,
  // each at delta 0.
  if (job.saveFilterEnable) append(out, {0, 0xB0, 0x63, 0x7F, 0, 0xB0, 0x62, 0x15});

  for (const Note& note : notes) {
    // Each note starts the moment the one before stops, so its off event's delta carries the whole
    // segment length.
    WriteMidiEvent(out, 0, true, uint8_t(note.key));
    WriteMidiEvent(out, delta(note.length), false, uint8_t(note.key));
  }
  // The end-of-track meta event.
  append(out, {0, 0xFF, 0x2F, 0});
  // The length counts every byte after the "MTrk" header, the end-of-track event included.
  platform::writeBE32(out.data() + 18, uint32_t(out.size() - kTrackStart));
  return {std::move(out), MidiRefusal::None};
}

MidiWrite WriteMidiTemplate(const std::string& name, const MidiJob& job, const ChannelPass& pass) {
  const MidiTemplate file = buildMidiTemplate(job, pass);
  if (file.refusal != MidiRefusal::None) return {file.refusal, {}};
  return {MidiRefusal::None, platform::saveFileAtomically(name, file.bytes)};
}

std::string midiPassName(const std::string& chosen, const ChannelPass& pass) {
  if (!pass.split) return chosen;
  // In a split pass, channel 1 gets "L" and any other channel gets "R".
  return insertedFileName(chosen, pass.channel == 1 ? "L" : "R", ".mid");
}

}  // namespace exporting
