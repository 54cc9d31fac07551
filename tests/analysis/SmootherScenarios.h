/*
 * Holds the smoother scenarios worked out by hand. Each Scenario pairs a source sample vector with
 * a PassSetup and the samples the pass must give. allScenarios gathers them, so the smoother's
 * tests and the writer's checks run one list. ramp, concat, interleave and swapChannels build the
 * vectors. The mirrored stereo case swaps the channels of both source and expected under the same
 * setup.
 */
#pragma once
// The smoother's scenarios worked out by hand, shared by the smoother's tests and the
// writer's outside checks: a source, the pass and the samples it must give.

#include <cstdint>
#include <utility>
#include <vector>

namespace smoother_scenarios {

using Samples = std::vector<int16_t>;

// Brace initialisation follows declaration order, so {0, 40, 1, 1, 10} sets start, length,
// outChannels, stride and percent, and leaves both endianness flags false.
struct PassSetup {
  int64_t start = 0;
  int64_t length = 0;
  int outChannels = 1;
  int stride = 1;
  int percent = 0;
  bool sourceBigEndian = false;
  bool bigEndian = false;
};

// Gives from, from + step, … for count values, each cast to int16.
inline Samples ramp(int from, int count, int step) {
  Samples s;
  for (int j = 0; j < count; ++j) s.push_back(int16_t(from + step * j));
  return s;
}

inline Samples concat(Samples a, const Samples& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The length follows left, so right must hold at least as many samples.
inline Samples interleave(const Samples& left, const Samples& right) {
  Samples out;
  for (size_t f = 0; f < left.size(); ++f) {
    out.push_back(left[f]);
    out.push_back(right[f]);
  }
  return out;
}

// Exchanges each adjacent pair; an odd trailing sample stays where it is.
inline Samples swapChannels(const Samples& frames) {
  Samples out = frames;
  for (size_t i = 0; i + 1 < out.size(); i += 2) std::swap(out[i], out[i + 1]);
  return out;
}

struct Scenario {
  const char* name;
  Samples source;
  PassSetup setup;
  Samples expected;
};

inline Scenario monoRamp() {
  return {"mono L 40", ramp(0, 20, 100), {0, 40, 1, 1, 10},
          concat(ramp(0, 16, 100), {1500, 1167, 867, 600, 367, 167})};
}

inline Scenario monoPeakLate() {
  return {"mono L 200, peak at tail index 10", ramp(0, 100, 1), {0, 200, 1, 1, 10},
          concat(ramp(0, 88, 1), {87, 82, 77, 73, 68, 63, 59, 55, 50, 46, 42,
                                  38, 34, 30, 27, 23, 19, 16, 13, 9, 6, 3})};
}

inline Scenario silentTail() {
  return {"silent tail", concat(ramp(0, 78, 10), Samples(22, 0)), {0, 200, 1, 1, 10},
          concat(ramp(0, 78, 10),
                 {770, 736, 703, 671, 639, 608, 577, 547, 518, 489, 461, 433, 406, 380, 354, 329,
                  305, 281, 258, 236, 214, 192, 172, 152, 132, 114, 96, 78, 61, 45, 29, 14})};
}

inline Scenario rightOfStereo() {
  return {"stride 2, right channel", interleave(ramp(1000, 20, 1), ramp(0, 20, -1)),
          {2, 40, 1, 2, 10}, concat(ramp(0, 16, -1), {-15, -12, -9, -6, -4, -2})};
}

inline Scenario twoChannels() {
  Samples right = ramp(0, 40, 1);
  // The right channel's 5000 at frame 32 lies past the 31 plain frames, inside the faded part of
  // the expected output.
  right[32] = 5000;
  const Samples plain = interleave(ramp(0, 31, 10), ramp(0, 31, 1));
  const Samples fade = {300, 31,  290, 5000, 280, 33, 270, 34, 260, 34, 222, 29, 187,
                        3889, 153, 21, 122, 17,  93,  13, 67, 9,  42,  6,  20,  3};
  return {"two channels, right goes on", interleave(ramp(0, 40, 10), right), {0, 80, 2, 1, 10},
          concat(plain, fade)};
}

inline Scenario twoChannelsMirrored() {
  const Scenario s = twoChannels();
  return {"two channels, left goes on", swapChannels(s.source), s.setup, swapChannels(s.expected)};
}

inline std::vector<Scenario> allScenarios() {
  return {monoRamp(), monoPeakLate(), silentTail(), rightOfStereo(), twoChannels(),
          twoChannelsMirrored()};
}

}  // namespace smoother_scenarios
