/*
 * Splits the region into passes with randomisePasses, cuts each pass into segments at its points
 * with segmentTable, and has shufflePass write those segments back in an order drawn from Lcg. All
 * passes write into one output buffer, so two unlinked passes each fill only their own channel's
 * samples.
 */
#include "processing/Randomise.h"

#include <algorithm>
#include <cstring>

namespace processing {

std::vector<RandomisePass> randomisePasses(uint16_t channels, bool stereoLinked,
                                           int firstChannel, int lastChannel,
                                           int64_t leftLocator, int64_t rightLocator) {
  // Stereo locators are rounded down to a multiple of 4, the frame: 1027 becomes 1024. Other
  // layouts use the locators unrounded.
  const int64_t a = leftLocator & ~int64_t(3);
  const int64_t frameEnd = rightLocator & ~int64_t(3);
  if (channels != 2) return {{leftLocator, rightLocator, 1, false}};
  if (stereoLinked) return {{a, frameEnd, 1, false}};
  std::vector<RandomisePass> passes;
  // Channels are clamped to 1..2, and the right pass starts 2 bytes later, at the frame's second
  // sample: locators 1027..2050 give 1024..2048 and 1026..2050.
  for (int channel = std::max(firstChannel, 1); channel <= std::min(lastChannel, 2); ++channel) {
    if (channel == 1)
      passes.push_back({a, frameEnd, 2, true});
    else
      passes.push_back({a + 2, frameEnd + 2, 1, true});
  }
  return passes;
}

std::vector<Segment> segmentTable(const RandomisePass& pass,
                                  const std::vector<doc::TPointRecord>& points) {
  std::vector<Segment> table;
  int64_t from = pass.start;
  // Record indices run from 1; the index 8192 and beyond are no boundaries.
  const size_t usable = std::min(points.size(), size_t(doc::kMaxPoints - 1));
  for (size_t i = 0; i < usable; ++i) {
    const doc::TPointRecord& point = points[i];
    const int64_t at = point.Position;
    // For example, S..E of 0..100 with points at 40 and 70 gives (0, 40), (40, 30) and (70, 30); a
    // point at S or E cuts nothing.
    if (point.Channel != pass.tag || at <= pass.start || at >= pass.end) continue;
    table.push_back({from, at - from});
    from = at;
  }
  if (pass.end > from) table.push_back({from, pass.end - from});
  return table;
}

namespace {

// One segment written at `to`: its bytes whole, or only its channel's sample of each frame.
bool copySegment(const RandomisePass& pass, const Segment& segment, int64_t to,
                 int64_t regionStart, const RegionReader& read, platform::RawBytes& out,
                 std::vector<uint8_t>& scratch) {
  const int64_t into = to - regionStart;
  if (!pass.oneChannel) return read(segment.start - regionStart, out.data() + into, segment.length);
  // The frame's last sample is the other channel's: it is not read (it may lie past
  // the region's end).
  const int64_t n = segment.length - 2;
  // A segment of 2 bytes or less writes nothing; one of 8 bytes (two frames) reads 6 bytes and
  // copies bytes 0-1 and 4-5.
  if (n <= 0) return true;
  scratch.resize(size_t(n));
  if (!read(segment.start - regionStart, scratch.data(), n)) return false;
  for (int64_t i = 0; i < n; i += 4) std::memcpy(out.data() + into + i, scratch.data() + i, 2);
  return true;
}

}  // namespace

bool shufflePass(const RandomisePass& pass, std::vector<Segment> segments, Lcg& random,
                 int64_t regionStart, const RegionReader& read, platform::RawBytes& out) {
  std::vector<uint8_t> scratch;
  int64_t to = pass.start;
  // The segments are drawn without replacement: the chosen slot takes the last undrawn segment.
  // Three segments with draws 2, 0, 0 come out as s2, s0, s1, placed end to end from S.
  for (size_t left = segments.size(); left > 0; --left) {
    const uint32_t k = random.draw(uint32_t(left));
    const Segment segment = segments[k];
    if (!copySegment(pass, segment, to, regionStart, read, out, scratch)) return false;
    to += segment.length;
    segments[k] = segments[left - 1];
  }
  return true;
}

}  // namespace processing
