#pragma once
// The direct edits of the sample: the segment under the mouse, Silence, Reverse, Crop,
// and the bytes Copy Segment takes and Paste Into Segment writes. Plain work over the
// document's stream and point tables; the window records the undo and redraws.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/MemoryStream.h"

namespace editor {

// A segment of the channel being edited. For a stereo sample edited apart start and end
// carry the channel's offset, and its samples are those at start, start + 4, ... < end.
struct SegmentSpan {
  int64_t start = 0;
  int64_t end = 0;
  // The bytes of one channel's audio: the span, divided by the channels unless linked.
  int64_t len = 0;
  bool empty() const { return end <= start; }
};

// Stereo edited as two channels.
bool editedApart();

// The segment under x of a box `width` wide, in SelectedChannel's lane: the sentinels
// of SegmentPoints take the lane's ends, the selected segment number goes into
// SelectedIndexSaved. start and end lie inside the sample.
SegmentSpan findSegmentUnderMouse(int x, int width);

// SelectedChannel from the mouse's height: the left channel (2) in the upper half of a
// stereo sample edited apart, else 1.
void chooseChannelAt(int y, int height);

// Where Silence's undo copy begins: the fade's first byte, or start without a fade.
int64_t fadeStart(const SegmentSpan& segment);
// The fade-out before the segment (when there is room for it), then silence.
void silenceSegment(platform::MemoryStream& stream, const SegmentSpan& segment);
// The segment's frames (linked), samples (mono) or one channel's samples, mirrored.
void reverseSegment(platform::MemoryStream& stream, const SegmentSpan& segment);

// Copy Segment's data: the segment's bytes, or one channel's samples of a pair.
std::vector<uint8_t> segmentAudio(const platform::MemoryStream& stream,
                                  const SegmentSpan& segment);
// Paste Into Segment: the data from start, cut at the segment's end; the rest silent.
void writeIntoSegment(platform::MemoryStream& stream, const SegmentSpan& segment,
                      const uint8_t* data, int64_t n);

// The locators down to whole frames; nothing when less than one frame lies between.
struct CropRegion {
  int64_t left = 0;
  int64_t right = 0;
};
std::optional<CropRegion> cropRegion();
// The sample becomes the region; the found points inside it move along, the points at
// the left locator and up to 2 bytes after it go.
void cropToRegion(const CropRegion& region);

}  // namespace editor
