/*
 * Prepares a Mixman track export. mixmanSegments cuts the region into byte ranges at points tagged
 * 1, and BuildMixmanMidi numbers those ranges with back-to-back notes on the tick grid.
 * fillTrackBlock writes them, with the name, tempo, comment and pointers, into the block the
 * library prepared. The block holds raw addresses of the event bytes and of the sample, so both
 * must outlive the library's write.
 */
#include "export/MixmanTrack.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/Bytes.h"

namespace exporting {

namespace {

constexpr uint8_t kVelocity = 75;
constexpr const char* kCredit = " - Created by Brackenloop for Linux";

uint32_t delta(int64_t ticks) { return uint32_t(std::clamp<int64_t>(ticks, 0, UINT32_MAX)); }

// The text cut to leave room for its NUL; what follows the NUL is not touched.
void writeText(uint8_t* field, size_t size, const std::string& text) {
  // Here size - 1 leaves room for the NUL: a 300-byte name in the 256-byte field keeps 255 bytes.
  const size_t n = std::min(text.size(), size - 1);
  std::memcpy(field, text.data(), n);
  field[n] = 0;
}

// The address as a 64-bit integer, to fit the 8-byte pointer slots.
uint64_t address(const void* p) { return uint64_t(reinterpret_cast<uintptr_t>(p)); }

}  // namespace

std::optional<std::vector<TrackSegment>> mixmanSegments(const doc::PointTable& points,
                                                        int32_t count, int64_t left,
                                                        int64_t right) {
  std::vector<TrackSegment> segments;
  int64_t pos = left;
  for (int32_t i = 1; i <= count; ++i) {
    const doc::TPointRecord& point = points[size_t(i)];
    // Points with another tag, or at or before the left locator, are skipped. The first point at
    // or past the right locator ends the walk.
    if (point.Channel != 1 || int64_t(point.Position) <= left) continue;
    if (int64_t(point.Position) >= right) break;
    segments.push_back({pos, int64_t(point.Position) - pos});
    pos = point.Position;
  }
  // With left 0, a point at 1000 and right 4000, the segments are {0, 1000} and {1000, 2998}.
  segments.push_back({pos, right - 2 - pos});
  for (const TrackSegment& segment : segments)
    if (segment.length <= 0) return std::nullopt;
  return segments;
}

void WriteMixmanEvents(MidiBytes& out, uint32_t delta, bool on, uint8_t note) {
  writeVlq(out, delta);
  out.push_back(on ? 0x90 : 0x80);
  out.push_back(note);
  out.push_back(kVelocity);
}

MidiBytes BuildMixmanMidi(const std::vector<TrackSegment>& segments, const TickGrid& grid) {
  MidiBytes out;
  WriteMixmanEvents(out, 0, true, 0);
  int64_t last = 0;
  // Note k - 1 stops and note k starts at segment k's tick, with the delta taken from the previous
  // boundary. On a 1-bar grid over 88200 bytes, a start at 44100 gives note 0 off at delta 960,
  // then note 1 on at delta 0.
  for (size_t k = 1; k < segments.size(); ++k) {
    const int64_t tick = grid.tick(segments[k].start);
    WriteMixmanEvents(out, delta(tick - last), false, uint8_t(k - 1));
    WriteMixmanEvents(out, 0, true, uint8_t(k));
    last = tick;
  }
  // The last note stops at the grid's end.
  WriteMixmanEvents(out, delta(grid.end() - last), false, uint8_t(segments.size() - 1));
  return out;
}

std::string trackComment(const std::string& name) { return name + kCredit; }

void fillTrackBlock(uint8_t* block, const TrackFields& fields) {
  using namespace track;
  writeText(block + kName, kNameBytes, fields.name);
  platform::writeLE64(block + kTempo, std::bit_cast<uint64_t>(fields.tempo));
  platform::writeLE32(block + kEventPointerSlot, 0);
  // With no events, both the size and the pointer are written as 0.
  platform::writeLE32(block + kEventSize, fields.events ? uint32_t(fields.events->size()) : 0);
  platform::writeLE64(block + kEventPointer,
                      fields.events ? address(fields.events->data()) : 0);
  if (fields.beats) platform::writeLE32(block + kBeats, uint32_t(*fields.beats));
  // This clears all 128 four-byte pointer slots, which is 512 bytes.
  std::memset(block + kPointerSlots, 0, 4 * kMostSegments);
  // Beyond 128 segments only the first 128 are written, and the count says 128.
  const size_t n = std::min(fields.segments.size(), size_t(kMostSegments));
  for (size_t k = 0; k < n; ++k) {
    const TrackSegment& segment = fields.segments[k];
    platform::writeLE32(block + kLengths + 4 * k, uint32_t(segment.length));
    // Each pointer is the sample's base plus the segment's byte start.
    platform::writeLE64(block + kSegmentPointers + 8 * k, address(fields.sample + segment.start));
    block[kIndexTable + k] = uint8_t(k);
    block[kIndexTableAgain + k] = uint8_t(k);
  }
  block[kSmoothing] = fields.smoothing;
  platform::writeLE32(block + kCount, uint32_t(n));
  block[kFlags] = 0;
  block[kFlags + 2] = 1;
  block[kFlags + 3] = 0;
  writeText(block + kComment, kCommentBytes, fields.comment);
}

}  // namespace exporting
