#pragma once
// The work of Randomise over bytes: the passes over the region, the segment table cut
// at the points of each pass, the generator, and the shuffle of the segments into an
// output buffer that starts as a copy of the region. No stream, thread or global.

#include <cstdint>
#include <functional>
#include <vector>

#include "analysis/Document.h"
#include "platform/RawBytes.h"

namespace processing {

// One pass: the byte range S..E of the sample it reorders, the channel tag of its points,
// and whether it moves one channel's samples of each frame (unlinked stereo) or whole bytes.
struct RandomisePass {
  int64_t start = 0;
  int64_t end = 0;
  uint8_t tag = 1;
  bool oneChannel = false;
};

// The passes for the sample's layout: one for mono and linked stereo, else one per
// channel from first to last (1 left, 2 right).
std::vector<RandomisePass> randomisePasses(uint16_t channels, bool stereoLinked,
                                           int firstChannel, int lastChannel,
                                           int64_t leftLocator, int64_t rightLocator);

struct Segment {
  int64_t start = 0;  // byte offset in the sample
  int64_t length = 0;
};

// The segments of a pass: cut at its tag's points strictly inside S..E, taken from
// `points` (records 1 .. count of the points in use, ascending); indices from 8192 on
// cut nothing.
std::vector<Segment> segmentTable(const RandomisePass& pass,
                                  const std::vector<doc::TPointRecord>& points);

// The 32-bit linear congruential generator; every draw advances it first.
class Lcg {
 public:
  explicit Lcg(uint32_t seed) : seed_(seed) {}
  // A value 0 .. n - 1: the upper 32 bits of seed x n.
  uint32_t draw(uint32_t n) {
    seed_ = seed_ * 134775813u + 1u;
    return uint32_t((uint64_t(seed_) * n) >> 32);
  }
  uint32_t seed() const { return seed_; }

 private:
  uint32_t seed_;
};

// Reads `n` bytes of the region copy from offset `at` (offset 0 is byte A of the sample).
using RegionReader = std::function<bool(int64_t at, uint8_t* into, int64_t n)>;

// One pass: its segments drawn in random order and written one after another from S
// into `out`, which holds the region from A (`regionStart`) on. For one channel only that
// channel's samples are written; the other channel's stay. False when a read failed.
bool shufflePass(const RandomisePass& pass, std::vector<Segment> segments, Lcg& random,
                 int64_t regionStart, const RegionReader& read, platform::RawBytes& out);

}  // namespace processing
