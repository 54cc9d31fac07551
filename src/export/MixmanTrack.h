#pragma once
// The Mixman track export's work: the segment plan, the note events and the parameter
// block handed to the mixtrack library, which writes the track file itself.
//
// The block on Linux: 2,856 bytes, little-endian, written field by field. The library's
// 32-bit layout holds 4-byte pointers that cannot carry a 64-bit address, so those slots
// (264 and 792..1303) are written 0 and the pointers go in 8-byte slots after the last
// field: the event data at 1824, segment k's first sample at 1832 + 8 (k - 1).
//
//   offset size  field
//        0  256  track name, NUL-terminated (bytes after the NUL left as they were)
//      256    8  LoopTempo, the double's bit pattern
//      264    4  0 (the 32-bit event-data pointer's slot)
//      268    4  event data size in bytes
//      272    4  length in beats (bars * 4 + beats); left alone when unknown
//      276    4  number of segments n (1..128)
//      280  512  segment k's length in bytes at 280 + 4 (k - 1)
//      792  512  0 (the 32-bit segment pointers' slots)
//     1304  128  index table: entry k - 1 holds k - 1
//     1432  128  the same index table again
//     1560    1  0
//     1562    1  1
//     1563    1  0
//     1568  255  comment, NUL-terminated (bytes after the NUL left as they were)
//     1823    1  smoothing level
//     1824    8  event data pointer
//     1832 1024  segment k's pointer at 1832 + 8 (k - 1)
// Every other byte is the library's, as InitTrkAssets left it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/Document.h"
#include "export/MidiTemplate.h"

namespace exporting {

namespace track {
constexpr size_t kBlockBytes = 2856;
constexpr int kMostSegments = 128;
constexpr size_t kName = 0;
constexpr size_t kNameBytes = 256;
constexpr size_t kTempo = 256;
constexpr size_t kEventPointerSlot = 264;
constexpr size_t kEventSize = 268;
constexpr size_t kBeats = 272;
constexpr size_t kCount = 276;
constexpr size_t kLengths = 280;
constexpr size_t kPointerSlots = 792;
constexpr size_t kIndexTable = 1304;
constexpr size_t kIndexTableAgain = 1432;
constexpr size_t kFlags = 1560;  // 1560 = 0, 1562 = 1, 1563 = 0
constexpr size_t kComment = 1568;
constexpr size_t kCommentBytes = 255;
constexpr size_t kSmoothing = 1823;
constexpr size_t kEventPointer = 1824;
constexpr size_t kSegmentPointers = 1832;
static_assert(kTempo == kName + kNameBytes);
static_assert(kPointerSlots == kLengths + 4 * kMostSegments);
static_assert(kIndexTable == kPointerSlots + 4 * kMostSegments);
static_assert(kIndexTableAgain == kIndexTable + kMostSegments);
static_assert(kFlags == kIndexTableAgain + kMostSegments);
static_assert(kSmoothing == kComment + kCommentBytes);
static_assert(kEventPointer == kSmoothing + 1);
static_assert(kBlockBytes == kSegmentPointers + 8 * kMostSegments);
}  // namespace track

struct TrackSegment {
  int64_t start = 0;   // byte offset into the sample
  int64_t length = 0;  // bytes
};

// The segments of the region: from the left locator to each point in use (tag 1) below
// the right locator in turn, the last one to the right locator - 2. Nothing when one of
// them would be empty or run backwards (the library would read past the sample).
std::optional<std::vector<TrackSegment>> mixmanSegments(const doc::PointTable& points,
                                                        int32_t count, int64_t left,
                                                        int64_t right);

// One note event on channel 1, velocity 75: the delta, status 0x90 or 0x80, the note.
void WriteMixmanEvents(MidiBytes& out, uint32_t delta, bool on, uint8_t note);
// Bare note events numbering the segments: note 0 on at 0, then at each segment's start
// the last note off and the next one on, the last note off at the region's end.
MidiBytes BuildMixmanMidi(const std::vector<TrackSegment>& segments, const TickGrid& grid);

struct TrackFields {
  std::string name;     // Latin-1 bytes
  std::string comment;  // Latin-1 bytes
  double tempo = 0;
  const MidiBytes* events = nullptr;
  std::optional<int32_t> beats;
  std::vector<TrackSegment> segments;
  const uint8_t* sample = nullptr;  // SampleStream's memory
  uint8_t smoothing = 0;
};

// The comment: the name, " - Created by Brackenloop for Linux".
std::string trackComment(const std::string& name);

// Writes the listed fields into a block InitTrkAssets has prepared.
void fillTrackBlock(uint8_t* block, const TrackFields& fields);

}  // namespace exporting
