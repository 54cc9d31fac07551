// Stage 3 against its literal form: every point walked once per quiet-pair search.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "SampleFixture.h"
#include "analysis/HitFinderStages.h"

namespace {

using testing_support::Pcm;

// Walks a list of points through the search and both walks, once per round, and reads the Pcm's
// samples directly; every position is a byte offset into the 16-bit data.
class LiteralStage3 {
 public:
  // frame_ is the bytes in one frame, 2 per channel, and size_ is the whole sample in bytes, so
  // every position and bound here is in bytes.
  LiteralStage3(const Pcm& pcm, int64_t blockFrames)
      : pcm_(pcm), size_(pcm.bytes()), frame_(2 * pcm.channels), block_(blockFrames) {}

  // Returns the level of the last pair examined.
  int32_t run(std::vector<int64_t>& pos) const {
    const size_t count = pos.size();
    // One round per point except the last when there are two or more. 300 points give 299 rounds,
    // a single point still gets its one round, and an empty list gets none.
    const size_t searches = count >= 2 ? count - 1 : count;
    int32_t level = 0;
    for (size_t q = 0; q < searches; ++q) {
      // The search moves pos[q] in place; only the level from the last round reaches the caller.
      level = search(pos[q]);
      const std::vector<int64_t> before = pos;
      for (int64_t& p : pos) p = backward(p);
      for (int64_t& p : pos) p = forward(p);
      // From the second round on, this counts each point other than q whose position the two walks
      // changed in this round, measured against the copy taken before them.
      if (q > 0)
        for (size_t n = 0; n < count; ++n) laterMoves += n != q && pos[n] != before[n];
    }
    return level;
  }

  // Moves by a round after the first, other than a search's own point: what the built
  // form must not skip.
  mutable int laterMoves = 0;

 private:
  int32_t sample(int64_t byte) const {
    // Bytes outside the data read as silence; byte / 2 picks the int16 sample.
    if (byte < 0 || byte >= size_) return 0;
    return pcm_.samples[size_t(byte / 2)];
  }
  int32_t peak(int64_t first) const {
    int32_t m = 0;
    for (int f = 0; f < 4; ++f) m = std::max(m, std::abs(sample(first + f * frame_)));
    return m;
  }
  int64_t inside(int64_t p) const {
    // The byte offset within its frame, kept non-negative: with frame_ 4, p = -3 gives 1. A
    // position out of range is pulled to the first or the last frame at that same offset.
    const int64_t channel = ((p % frame_) + frame_) % frame_;
    if (p < 0) return channel;
    if (p >= size_) return size_ - frame_ + channel;
    return p;
  }
  int32_t search(int64_t& p) const {
    // The window is the block_ frames just before p; with 192 and stereo, start is p - 768. Frames
    // j-1 and 2j-1 form each pair, each divided by 256. On a tie the pair met first, at the larger
    // j, is kept, and once best is 3 or less it no longer changes. level ends as the larger value
    // of the j = 1 pair.
    const int64_t start = p - block_ * frame_;
    int32_t best = 256;
    int64_t offset = block_;
    int32_t level = 0;
    for (int64_t j = block_ / 2; j >= 1; --j) {
      const int32_t a = sample(start + (j - 1) * frame_) / 256;
      const int32_t b = sample(start + (2 * j - 1) * frame_) / 256;
      if (std::abs(a) + std::abs(b) < best && best > 3) {
        best = std::abs(a) + std::abs(b);
        offset = 2 * (j - 1);
      }
      level = std::max(a, b);
    }
    // If no pair is under 256, offset stays block_ and p comes back to where it was, clamped.
    p = inside(start + offset * frame_);
    return level;
  }
  int64_t backward(int64_t p) const {
    // This is above any int16 peak, so the first step always accepts p. Each accepted step is one
    // frame longer than the one before, so p moves back 0, 1, 3, 6 … frames in total. It stops
    // when the peak no longer falls or when the next step would pass byte 0.
    int32_t level = 65535;
    for (int64_t k = 0;; ++k) {
      const int32_t m = peak(p - k * frame_);
      if (m >= level) return p;
      p -= k * frame_;
      level = m;
      if (p - (k + 1) * frame_ < 0) return p;
    }
  }
  // Uses the same growing steps forward. It also ends once the accepted four-frame window reaches
  // the end of the data, and the result is clamped by inside.
  int64_t forward(int64_t p) const {
    int32_t level = 65535;
    for (int64_t k = 0;; ++k) {
      const int64_t first = p + k * frame_;
      const int32_t m = peak(first);
      if (m >= level) break;
      p = first;
      level = m;
      if (first + 4 * frame_ >= size_) break;
    }
    return inside(p);
  }

  // Held by reference, so the Pcm must outlive this object.
  const Pcm& pcm_;
  int64_t size_;
  int64_t frame_;
  int64_t block_;
};

TEST(QuietPairs, SameAsTheLiteralRoundsOnNoise) {
  struct Case {
    int channels;
    uint32_t seed;
    int points;
  } cases[] = {{1, 11, 300}, {2, 12, 250}, {1, 13, 1}, {1, 14, 2}};
  for (const Case& c : cases) {
    Pcm pcm(c.channels, 60000);
    pcm.noise(c.seed);
    const platform::MemoryStream stream = pcm.stream();
    const analysis::SampleView view(stream, pcm.bytes(), c.channels);

    // Spread over the sample, the first and last close to its ends.
    doc::PointTable points{};
    std::vector<int64_t> literal;
    const int64_t frame = 2 * c.channels;
    for (int n = 0; n < c.points; ++n) {
      // With 300 points, n = 0 gives frame 3 and n = 299 gives 3 + 59994 = 59997. A single point
      // sits at frame 30000.
      const int64_t f = c.points == 1 ? 30000 : 3 + n * (60000 - 6) / (c.points - 1);
      // On stereo, odd points sit on the right channel, two bytes into their frame.
      const int64_t position = f * frame + (c.channels == 2 && n % 2 ? 2 : 0);
      points[size_t(n + 1)].Position = uint32_t(position);
      literal.push_back(position);
    }
    const std::vector<int64_t> before = literal;

    const LiteralStage3 reference(pcm, 192);
    const int32_t expectedLevel = reference.run(literal);
    const int32_t level = analysis::quietPairsAndWalks(view, 44100, points, c.points);

    EXPECT_EQ(level, expectedLevel) << c.seed;
    int moved = 0;
    for (int n = 0; n < c.points; ++n) {
      EXPECT_EQ(points[size_t(n + 1)].Position, uint32_t(literal[size_t(n)]))
          << "seed " << c.seed << " point " << n + 1;
      moved += literal[size_t(n)] != before[size_t(n)];
    }
    EXPECT_GE(moved * 2, c.points) << "the fixture should move most points";
    // With two points or fewer there is only one round, so laterMoves stays 0.
    if (c.points > 2) {
      EXPECT_GT(reference.laterMoves, 0) << "the fixture should need later rounds";
    }
  }
}

}  // namespace
