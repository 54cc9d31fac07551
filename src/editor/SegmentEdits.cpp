/*
 * Edits the sample's byte stream in place for the segment tools, reading and writing little-endian
 * 16-bit samples. findSegmentUnderMouse turns a mouse x into a SegmentSpan by writing both
 * sentinels into SegmentPoints and walking back to the last point of the lane. silenceSegment,
 * reverseSegment, segmentAudio and writeIntoSegment then work on that span, stepping 4 bytes over
 * one channel of a pair edited apart and 2 bytes over mono. cropRegion rounds the locators to
 * whole frames, and cropToRegion shrinks the stream to them, shifting the found points and
 * rebuilding their sentinels.
 */
#include "editor/SegmentEdits.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "analysis/Document.h"
#include "editor/EditState.h"
#include "platform/Bytes.h"
#include "platform/Rounding.h"

namespace editor {

namespace {

// The fade before a silenced segment has this many steps, its factor running from 1 down to 0.
constexpr int kFadeUnits = 250;

// Callers index SegmentPoints up to count + 1, the end sentinel, so the count is held to
// 0..kMaxPoints.
int32_t segmentCount() { return std::clamp<int32_t>(doc::SegmentCount, 0, doc::kMaxPoints); }

// Bytes from one edited sample to the next: every sample, or one channel's of a pair.
int64_t sampleStride() { return editedApart() ? 4 : 2; }

int16_t sampleAt(const uint8_t* bytes) { return int16_t(platform::readLE16(bytes)); }
void putSample(uint8_t* bytes, int16_t value) { platform::writeLE16(bytes, uint16_t(value)); }

void scaleSample(uint8_t* at, double factor) {
  putSample(at, platform::RoundHalfEven<int16_t>(sampleAt(at) * factor));
}

}  // namespace

bool editedApart() { return doc::SampleChannels == 2 && !doc::StereoLinked; }

SegmentSpan findSegmentUnderMouse(int x, int width) {
  const int32_t count = segmentCount();
  // One lane tags every point 1, whatever channel a stereo view last left selected.
  const uint8_t channel = editedApart() ? doc::SelectedChannel : 1;
  // o is the channel's byte offset in a frame: channel 2 gives (2 - 2) * 2 = 0, channel 1 gives 2,
  // and it is 0 when not edited apart; the sentinels sit at o and SampleSize - o.
  const int64_t o = editedApart() ? (2 - channel) * 2 : 0;
  auto& points = doc::SegmentPoints;
  points[0] = {.Position = doc::toPosition(o), .Channel = channel};
  points[size_t(count) + 1] = {.Position = doc::toPosition(doc::SampleSize - o),
                               .Channel = channel};
  // p is the byte position under x: x 50 of width 200, with ViewStart 1000 and ViewLength 4000,
  // gives 0.25 * 4000 + 1000 = 2000.
  const double p = double(x) / width * double(doc::ViewLength) + double(doc::ViewStart);
  int32_t k = count + 1;
  // Walks back from the end sentinel to the last point of this channel at or before p; without
  // one, k stops at 0, the start sentinel.
  for (; k > 0; --k)
    if (points[size_t(k)].Channel == channel && points[size_t(k)].Position <= p) break;
  // The mouse never lies past the end sentinel, but a stale MouseX must not lead there.
  doc::SelectedIndexSaved = std::min(k + 1, count + 1);
  // j moves on to the next point of k's channel, stopping at the end sentinel count + 1.
  int32_t j = std::min(k + 1, count + 1);
  while (j < count + 1 && points[size_t(j)].Channel != points[size_t(k)].Channel) ++j;

  SegmentSpan segment;
  segment.start = std::clamp<int64_t>(points[size_t(k)].Position, 0, doc::SampleSize);
  segment.end = std::clamp<int64_t>(points[size_t(j)].Position, segment.start, doc::SampleSize);
  const int64_t span = segment.end - segment.start;
  const bool linked = doc::SampleChannels == 2 && doc::StereoLinked;
  // For a pair edited apart a 400-byte span holds 200 bytes of one channel; mono divides by 1, and
  // linked stereo keeps the whole span.
  segment.len = linked ? span : span / std::max<int64_t>(1, doc::SampleChannels);
  return segment;
}

void chooseChannelAt(int y, int height) {
  doc::SelectedChannel = editedApart() && doc::FileLoaded && y < height / 2 ? 2 : 1;
}

int64_t fadeStart(const SegmentSpan& segment) {
  // The fade begins SampleChannels * 2 * 250 bytes before start: 500 for mono, 1000 for stereo.
  // That matches the 250 steps of 2 or 4 bytes, which end exactly at start. Without room before
  // byte 0, start is returned and no fade happens.
  const int64_t f = segment.start - int64_t(doc::SampleChannels) * 2 * kFadeUnits;
  return f >= 0 ? f : segment.start;
}

void silenceSegment(platform::MemoryStream& stream, const SegmentSpan& segment) {
  if (segment.empty()) return;
  uint8_t* bytes = stream.data();
  const int64_t size = stream.size();
  const int64_t f = fadeStart(segment);
  if (f < segment.start) {
    // Linked stereo fades both samples of each frame; mono and one channel one sample.
    const bool frames = doc::SampleChannels == 2 && doc::StereoLinked;
    const int64_t step = frames || editedApart() ? 4 : 2;
    for (int i = 0; i < kFadeUnits; ++i) {
      // Step 0 keeps factor 1, step 249 gives 0, and step 124 gives 125 / 249 ≈ 0.502.
      const double factor = double(kFadeUnits - 1 - i) / (kFadeUnits - 1);
      const int64_t at = f + i * step;
      // The fade stops early if a step would run past the stream's end.
      if (at + step > size) break;
      scaleSample(bytes + at, factor);
      if (frames) scaleSample(bytes + at + 2, factor);
    }
  }
  const int64_t stride = sampleStride();
  // Because start already carries the channel's offset, a stride of 4 zeros only that channel's
  // samples.
  for (int64_t at = segment.start; at < segment.end && at + 2 <= size; at += stride)
    putSample(bytes + at, 0);
}

void reverseSegment(platform::MemoryStream& stream, const SegmentSpan& segment) {
  const bool frames = doc::SampleChannels == 2 && doc::StereoLinked;
  const int64_t unit = frames ? 4 : 2;
  const int64_t stride = frames ? 4 : sampleStride();
  const int64_t end = std::min(segment.end, stream.size());
  if (end - segment.start < unit) return;
  // Units that lie wholly inside the segment.
  const int64_t n = (end - segment.start - unit) / stride + 1;
  uint8_t* first = stream.data() + segment.start;
  // Swaps unit-sized blocks from both ends toward the middle; the middle block of an odd count
  // stays where it is.
  for (int64_t i = 0, j = n - 1; i < j; ++i, --j)
    std::swap_ranges(first + i * stride, first + i * stride + unit, first + j * stride);
}

std::vector<uint8_t> segmentAudio(const platform::MemoryStream& stream,
                                  const SegmentSpan& segment) {
  const uint8_t* bytes = stream.data();
  const int64_t end = std::min(segment.end, stream.size());
  // Mono and linked stereo hand back the bytes exactly as they lie.
  if (!editedApart()) return std::vector<uint8_t>(bytes + segment.start, bytes + end);
  std::vector<uint8_t> out;
  out.reserve(size_t(std::max<int64_t>(segment.len, 0)));
  // Takes 2 bytes of every 4, from the channel's offset, until len bytes are gathered or the span
  // ends.
  for (int64_t at = segment.start; at + 2 <= end && int64_t(out.size()) < segment.len; at += 4)
    out.insert(out.end(), bytes + at, bytes + at + 2);
  return out;
}

void writeIntoSegment(platform::MemoryStream& stream, const SegmentSpan& segment,
                      const uint8_t* data, int64_t n) {
  uint8_t* bytes = stream.data();
  const int64_t size = stream.size();
  const int64_t stride = sampleStride();
  // samples counts the slots and given the slots the data fills: len 100 with n 60 writes 30
  // samples and zeros the other 20.
  const int64_t samples = segment.len / 2;
  const int64_t given = std::min(n, segment.len) / 2;
  for (int64_t i = 0; i < samples; ++i) {
    const int64_t at = segment.start + i * stride;
    if (at + 2 > size || at >= segment.end) break;
    if (i < given) {
      bytes[at] = data[2 * i];
      bytes[at + 1] = data[2 * i + 1];
    } else {
      putSample(bytes + at, 0);
    }
  }
}

std::optional<CropRegion> cropRegion() {
  const bool stereo = doc::SampleChannels == 2;
  // Stereo locators are masked to multiples of 4, so 1027 becomes 1024 and the crop keeps whole
  // frames.
  const int64_t mask = stereo ? ~int64_t(3) : ~int64_t(0);
  CropRegion region;
  region.left = std::clamp<int64_t>(doc::LeftLocator & mask, 0, doc::SampleSize);
  region.right = std::clamp<int64_t>(doc::RightLocator & mask, 0, doc::SampleSize);
  if (region.right - region.left < (stereo ? 4 : 2)) return std::nullopt;
  return region;
}

void cropToRegion(const CropRegion& region) {
  const int64_t size = region.right - region.left;
  // Moved down in place: no second buffer as long as the region to find pages for.
  platform::RawBytes bytes = doc::SampleStream.release();
  // Source and destination overlap when left is below size, which is why memmove is used.
  std::memmove(bytes.data(), bytes.data() + region.left, size_t(size));
  bytes.resize(size_t(size));
  // A short region gets a buffer of its own size, and the rest's memory goes back.
  if (bytes.size() < bytes.capacity() / 2) bytes.shrink_to_fit();
  doc::SampleStream.assign(std::move(bytes));
  doc::SampleSize = size;

  const int32_t count = std::clamp<int32_t>(doc::FoundCount, 0, doc::kMaxPoints);
  int32_t n = 0;
  for (int32_t i = 1; i <= count; ++i) {
    doc::TPointRecord point = doc::FoundPoints[size_t(i)];
    // Points at or before left + 2 and at or past right are dropped. With left 1000, a point at
    // 1003 stays and moves to 3.
    if (int64_t(point.Position) <= region.left + 2 || int64_t(point.Position) >= region.right)
      continue;
    point.Position = doc::toPosition(point.Position - region.left);
    doc::FoundPoints[size_t(++n)] = point;
  }
  // Index 0 and n + 1 get fresh sentinels, at 0 and at the new SampleSize, disabled, on channel 1.
  doc::FoundPoints[0] = {.Position = 0, .Enabled = 0, .Channel = 1};
  doc::FoundPoints[size_t(n) + 1] = {.Position = doc::toPosition(doc::SampleSize),
                                     .Enabled = 0,
                                     .Channel = 1};
  doc::FoundCount = n;
}

}  // namespace editor
