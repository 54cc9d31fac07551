/*
 * Holds the hit finder's stages, run in order on points 1..count. Stage 1 detects onsets block by
 * block on each channel. Three stages then move each position toward a quiet spot and a zero
 * crossing, and two set and scale each point's strength. Window lengths scale from 44100 Hz bases
 * through stageFrames, and keepInSample keeps every moved position on its own channel inside the
 * sample. Stage 3's returned level is where stage 4 starts, and stage 5 reads the end sentinel at
 * count + 1.
 */
#include "analysis/HitFinderStages.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "platform/Rounding.h"

namespace analysis {

namespace {

constexpr int64_t kMinWindowFrames = 4;

void setPosition(doc::TPointRecord& point, const SampleView& view, int64_t position) {
  point.Position = doc::toPosition(keepInSample(view, position));
}

// Stage 1 on one channel.
class Detector {
 public:
  // settings_ is a reference, so the settings must outlive the detector.
  Detector(const doc::TAnalysisSettings& settings, double preEmphasis)
      : settings_(settings), preEmphasis_(preEmphasis) {}

  // One block's samples; true when the block holds a hit.
  bool block(const int16_t* samples, int64_t count) {
    // hi and lo restart at 0 in each block and follow only peaks beyond them, each blended with
    // the old value through oprec and nprec; d = hi - lo is the block's swing.
    double hi = 0.0;
    double lo = 0.0;
    for (int64_t n = 0; n < count; ++n) {
      const int32_t x = samples[n];
      // Kept as the low 16 bits, as a 16-bit register would.
      const int16_t y = int16_t(uint16_t(platform::RoundHalfEven(x - preEmphasis_ * previous_)));
      // previous_ is a member, so the pre-emphasis of a block's first sample uses the last sample
      // of the block before.
      previous_ = x;
      if (y > hi) hi = y * settings_.oprec + hi * settings_.nprec;
      if (y < lo) lo = y * settings_.oprec + lo * settings_.nprec;
    }
    const double d = hi - lo;
    // The smoothed level mixes this block's swing with the values endBlock kept from the block
    // before. A hit is reported when the onset value, which weights the raw swing by lfac, exceeds
    // it.
    smoothed_ = d * settings_.sndl + onsetBefore_ * settings_.sndp + smoothedBefore_ * settings_.sndp2;
    onset_ = d * settings_.lfac + smoothed_ * settings_.pfac;
    return onset_ - smoothed_ > 0;
  }

  // After a hit both values become 65536 and endBlock carries them on, so the next block is
  // compared against that level rather than against the hit.
  void restartHistory() { onset_ = smoothed_ = 65536.0; }
  // Runs after every block, after restartHistory when there was a hit.
  void endBlock() {
    onsetBefore_ = onset_;
    smoothedBefore_ = smoothed_;
  }

 private:
  const doc::TAnalysisSettings& settings_;
  double preEmphasis_;
  int32_t previous_ = 0;
  double onsetBefore_ = 32768.0;
  double smoothedBefore_ = 49152.0;
  double onset_ = 0.0;
  double smoothed_ = 0.0;
};

int64_t detectionPosition(int64_t findSize, int64_t block, int channels, int pass) {
  // Block i is 1-based, so the position lands 5 frames past the end of block i. Mono, findSize
  // 256, block 3: 256·3·2 + 10 = 1546. Stereo doubles this to 3092; masking gives 3092 for pass 2
  // and 3094 for pass 1, each on the channel its pass reads.
  const int64_t position = (findSize * block * 2 + 10) * channels + (pass - 1) * 2;
  if (channels == 1) return position;
  return pass == 2 ? (position & ~int64_t(3)) : (position & ~int64_t(3)) + 2;
}

}  // namespace

int64_t stageFrames(double c, uint32_t rate) {
  // 44100 / rate is how many 44.1 kHz frames one frame spans. At 48000 Hz, c = 240 gives 240 /
  // 0.91875 ≈ 261.2, which rounds to 261 frames.
  const int64_t frames = platform::RoundHalfEven(c / (44100.0 / double(rate)));
  return std::max(frames, kMinWindowFrames);
}

int64_t quietStepFrames(uint32_t rate) {
  // 20 frames at 44100 Hz; at 8000 Hz, 20 / 5.5125 ≈ 3.63 rounds to 4.
  return std::max<int64_t>(platform::RoundHalfEven(20.0 / (44100.0 / double(rate))), 1);
}

int64_t keepInSample(const SampleView& view, int64_t position) {
  const int64_t frame = view.frameBytes();
  // The double modulo keeps the byte offset non-negative, since % of a negative position is
  // negative: frame 4, position -6 gives -2, then 2.
  const int64_t channel = ((position % frame) + frame) % frame;
  if (position < 0) return channel;
  // The max covers a sample shorter than one frame, where size - frame is negative.
  if (position >= view.size()) return std::max(view.size() - frame + channel, channel);
  return position;
}

Detection detectHits(const SampleView& view, const doc::TAnalysisSettings& settings,
                     double preEmphasis, doc::PointTable& points) {
  Detection found;
  const int channels = view.channels();
  const int64_t findSize = settings.FindSize;
  if ((channels != 1 && channels != 2) || findSize <= 0) return found;

  const int64_t q = (view.size() / channels) / findSize;
  // q counts findSize units of bytes per channel, twice the blocks of 2-byte samples, and (q - 1)
  // / 2 blocks are read. Mono, 10000 bytes, findSize 1000: q = 10 and blocks = 4, so 4000 of the
  // 5000 frames are read.
  const int64_t blocks = q >= 1 ? (q - 1) / 2 : 0;
  std::vector<int16_t> samples(static_cast<size_t>(findSize));
  for (int pass = 1; pass <= channels; ++pass) {
    // Stereo reads the right channel first.
    int64_t read = (channels == 2 && pass == 1) ? 2 : 0;
    Detector detector(settings, preEmphasis);
    for (int64_t i = 1; i <= blocks; ++i, read += findSize * view.frameBytes()) {
      view.readChannel(read, findSize, samples.data());
      if (detector.block(samples.data(), findSize)) {
        if (found.count < doc::kMaxPoints) {
          doc::TPointRecord& point = points[size_t(++found.count)];
          point.Position = doc::toPosition(detectionPosition(findSize, i, channels, pass));
          point.Enabled = 1;
          point.Locked = 0;
          point.Channel = uint8_t(pass);
          detector.restartHistory();
        } else {
          // A hit with no room is only counted; the history is not restarted.
          ++found.dropped;
        }
      }
      detector.endBlock();
    }
  }
  return found;
}

void quietStep(const SampleView& view, uint32_t rate, doc::PointTable& points, int32_t count) {
  const int64_t window = stageFrames(240, rate);
  const int64_t step = quietStepFrames(rate);
  // At 44100 Hz the window is 240 frames in 12 steps of 20, ending at the point.
  const int64_t steps = window / step;
  for (int32_t n = 1; n <= count; ++n) {
    doc::TPointRecord& point = points[size_t(n)];
    const int64_t start = int64_t(point.Position) - window * view.frameBytes();
    ChannelReader samples(view, start, window);
    int32_t best = 32767;
    int64_t offset = window;
    // j starts at the step nearest the point. Once best reaches 384 or less, later steps are not
    // taken, so a nearer step that is quiet enough wins over a quieter one further back. If
    // nothing beats 32767, offset stays at window and the point does not move.
    for (int64_t j = steps; j >= 1; --j) {
      int32_t peak = 0;
      for (int64_t t = 1; t <= step; ++t)
        peak = std::max(peak, std::abs(int32_t(samples.sample(j * t - 1))));
      if (peak < best && best > 384) {
        best = peak;
        offset = step * (j - 1);
      }
    }
    setPosition(point, view, start + offset * view.frameBytes());
  }
}

QuietPair quietPairSearch(const SampleView& view, int64_t blockFrames, int64_t position) {
  const int64_t start = position - blockFrames * view.frameBytes();
  // a and b run down two parts of the window; a reader each keeps both in its buffer.
  ChannelReader first(view, start, blockFrames);
  ChannelReader second(view, start, blockFrames);
  int32_t best = 256;
  int64_t offset = blockFrames;
  int32_t level = 0;
  for (int64_t j = blockFrames / 2; j >= 1; --j) {
    // Integer division by 256 truncates toward zero, giving coarse levels of one sample from each
    // part of the window.
    const int32_t a = first.sample(j - 1) / 256;
    const int32_t b = second.sample(2 * j - 1) / 256;
    const int32_t sum = std::abs(a) + std::abs(b);
    // Pairs keep replacing the best until its sum is 3 or less. When no sum falls below 256,
    // offset stays at blockFrames and the position is the point's own.
    if (sum < best && best > 3) {
      best = sum;
      offset = 2 * (j - 1);
    }
    level = std::max(a, b);
  }
  return {keepInSample(view, start + offset * view.frameBytes()), level};
}

int64_t backwardWalk(const SampleView& view, int64_t position) {
  const int64_t frame = view.frameBytes();
  int32_t level = 65535;
  for (int64_t k = 0;; ++k) {
    // position moves to each accepted start while the offset grows with k, so the starts tried lie
    // 0, 1, 3, 6, 10… frames back. The walk continues only while each 4-frame peak is strictly
    // lower than the last.
    const int64_t first = position - k * frame;
    const int32_t peak = samplePeak(view, first, 4);
    if (peak >= level) break;
    position = first;
    level = peak;
    // Stops before a start that would fall before byte 0.
    if (position - (k + 1) * frame < 0) break;
  }
  return position;
}

int64_t forwardWalk(const SampleView& view, int64_t position) {
  const int64_t frame = view.frameBytes();
  int32_t level = 65535;
  for (int64_t k = 0;; ++k) {
    const int64_t first = position + k * frame;
    const int32_t peak = samplePeak(view, first, 4);
    if (peak >= level) break;
    position = first;
    level = peak;
    // Forward starts likewise lie 0, 1, 3, 6… frames on. The walk stops once the 4-frame window at
    // the accepted start reaches the sample's end.
    if (first + 4 * frame >= view.size()) break;
  }
  return keepInSample(view, position);
}

namespace {

// Up to `rounds` rounds of walks (backward, then forward). A round depends only on the
// position, so once one leaves the point in place every later one does too.
int64_t walkRounds(const SampleView& view, int64_t position, int64_t rounds) {
  for (int64_t r = 0; r < rounds; ++r) {
    const int64_t next = forwardWalk(view, backwardWalk(view, position));
    if (next == position) break;
    position = next;
  }
  return position;
}

}  // namespace

int32_t quietPairsAndWalks(const SampleView& view, uint32_t rate, doc::PointTable& points,
                           int32_t count) {
  if (count <= 0) return 0;
  const int64_t window = stageFrames(192, rate);
  // One search for each point but the last; a single point has its own search.
  const int32_t searches = std::max(count - 1, 1);
  int32_t level = 0;
  for (int32_t n = 1; n <= count; ++n) {
    doc::TPointRecord& point = points[size_t(n)];
    int64_t position = point.Position;
    // With count 4, searches is 3. Point 1 gets its search, then 3 rounds. Point 2 gets 1 round,
    // its search, then 2. Point 3 gets 2, its search, then 1. Point 4 gets no search and 3 rounds.
    // Each point has searches rounds in all.
    if (n <= searches) {
      // Point n has had n - 1 rounds of walks when its search comes.
      position = walkRounds(view, position, n - 1);
      const QuietPair pair = quietPairSearch(view, window, position);
      // The level passed on comes from the last point that has a search.
      if (n == searches) level = pair.level;
      position = walkRounds(view, pair.position, searches - n + 1);
    } else {
      position = walkRounds(view, position, searches);
    }
    setPosition(point, view, position);
  }
  return level;
}

void zeroCrossing(const SampleView& view, uint32_t rate, doc::PointTable& points,
                  int32_t count, int32_t level) {
  const int64_t block = stageFrames(300, rate);
  const int64_t h = block / 2;
  // c carries from one point to the next, so each point's threshold depends on the points before
  // it in table order.
  int32_t c = level;
  for (int32_t n = 1; n <= count; ++n) {
    doc::TPointRecord& point = points[size_t(n)];
    const int64_t start = int64_t(point.Position) - h * view.frameBytes();
    ChannelReader samples(view, start, 2 * block);
    // Index h is the point's own frame. c becomes the distance from the carried level to the
    // sample just before it, and the walk goes backward when the sample two frames back is nearer
    // to c.
    c = std::abs(c - samples.sample(h - 1));
    const bool backward = std::abs(c - samples.sample(h - 2)) < c;
    const int64_t step = backward ? -1 : 1;
    const int64_t end = backward ? -1 : 2 * block - 1;
    int64_t taken = -1;
    // Frames are taken while their magnitude is at most c, and each taken frame lowers c. Backward
    // walks can reach index 0, forward ones index 2·block − 2.
    for (int64_t f = backward ? h - 2 : h; f != end; f += step) {
      const int32_t magnitude = std::abs(int32_t(samples.sample(f)));
      if (magnitude > c) break;
      taken = f;
      c = magnitude;
    }
    // Example: c = 10 and a sample of −40 at h−1 give c = 50. The sample at h−2 is 30, which is
    // nearer, so the walk goes back, takes it (c = 30) and stops at a −60; the point moves 2
    // frames earlier.
    if (taken >= 0 && c < 500) setPosition(point, view, start + taken * view.frameBytes());
  }
}

void writeSentinels(doc::PointTable& points, int32_t count, int64_t sampleSize) {
  points[size_t(count) + 1].Position = doc::toPosition(sampleSize);
  points[size_t(count) + 1].Enabled = 0;
  points[0].Position = 0;
  points[0].Enabled = 0;
}

void hitStrength(const SampleView& view, doc::PointTable& points, int32_t count) {
  // One pass from the end: the next position of each channel seen so far.
  std::array<int64_t, 256> next;
  // Filled with the end sentinel's position, so each channel's last point measures to the sample's
  // end; 256 entries cover every uint8_t Channel.
  next.fill(points[size_t(count) + 1].Position);
  for (int32_t n = count; n >= 1; --n) {
    doc::TPointRecord& point = points[size_t(n)];
    const int64_t position = point.Position;
    // Going from the end, next[Channel] holds the following point of the same channel. A point at
    // byte 40000 with the next at 48000 and 2-byte frames gives 4000 frames.
    const int64_t length = (next[point.Channel] - position) / view.frameBytes();
    next[point.Channel] = position;
    const int64_t first = position - 200 * view.frameBytes();
    point.Strength = sampleRange(view, first, std::max<int64_t>(length, 1));
  }
}

void noiseAndScaling(const SampleView& view, doc::PointTable& points, int32_t count) {
  for (int32_t n = 1; n <= count; ++n) {
    doc::TPointRecord& point = points[size_t(n)];
    // 500 frames ending 200 frames before the point, where stage 5's window begins.
    const int32_t noise = sampleRange(view, int64_t(point.Position) - 700 * view.frameBytes(), 500);
    const int32_t strength = point.Strength == 0 ? 1 : point.Strength;
    // Example: strength 20000 and noise 2000 give 18000 / 20001 × 65535 ≈ 58978.6, which rounds to
    // 58979; noise above the strength gives a negative value.
    point.Strength = platform::RoundHalfEven<int32_t>(double(strength - noise) /
                                                      double(strength + 1) * 65535.0);
  }
}

}  // namespace analysis
