// The soak's check of a recorded loop: silence inside the loop and a loop start out of
// step are found, a clean recording passes, and what lies before the first loop start
// and after the last (lead-in, stop) is not taken for a gap.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "playback/LoopRecording.h"

namespace {

constexpr int64_t kLoop = 44100;

struct Recording {
  const char* name;
  int64_t gapAt;       // frame of the recording where silence goes in (-1: none)
  int64_t gapFrames;   // frames of silence put in there
  int64_t cutAt;       // frame where frames are dropped without silence (-1: none)
  int64_t cutFrames;
  double gain;         // the output's volume
  // Expected, from how the recording is made: five loops after 3,000 frames of lead-in.
  int64_t silentGaps;
  int64_t silentFrames;
  int64_t misplacedStarts;
};

constexpr int64_t kLeadIn = 3000;

// Silence goes in before a peak of the tone (loop offsets 25 mod 100) or before a start, so
// the silent run is exactly the frames put in.
constexpr Recording kRecordings[] = {
    {"Clean", -1, 0, -1, 0, 1.0, 0, 0, 0},
    {"CleanAtLowerVolume", -1, 0, -1, 0, 0.8, 0, 0, 0},
    // 100 ms of silence in the middle of the third loop: it also puts every later start late,
    // but only the fourth start is off from the one before.
    {"GapInsideALoop", kLeadIn + 2 * kLoop + 20025, 4410, -1, 0, 1.0, 1, 4410, 1},
    // Silence just before the fourth start: a gap at the seam.
    {"GapAtTheSeam", kLeadIn + 3 * kLoop, 2000, -1, 0, 1.0, 1, 2000, 1},
    // 33 frames (just above the shortest silence counted) inside the second loop.
    {"ShortGap", kLeadIn + kLoop + 7025, 33, -1, 0, 1.0, 1, 33, 1},
    // 100 frames of the second loop never played, with nothing silent: its next start comes
    // early.
    {"ShiftedStart", -1, 0, kLeadIn + kLoop + 5000, 100, 1.0, 0, 0, 1},
};

std::vector<int16_t> record(const Recording& r) {
  const std::vector<int16_t> loop = playback::markedLoop(kLoop);
  std::vector<int16_t> played(size_t(kLeadIn), 0);
  for (int pass = 0; pass < 5; ++pass) played.insert(played.end(), loop.begin(), loop.end());
  played.insert(played.end(), 2500, 0);  // after the stop
  for (int16_t& s : played) s = int16_t(std::lround(s * r.gain));
  if (r.cutAt >= 0)
    played.erase(played.begin() + r.cutAt, played.begin() + r.cutAt + r.cutFrames);
  if (r.gapAt >= 0) played.insert(played.begin() + r.gapAt, size_t(r.gapFrames), int16_t(0));
  return played;
}

TEST(LoopRecording, FindsTheGapsOfEachRecording) {
  for (const Recording& r : kRecordings) {
    SCOPED_TRACE(r.name);
    const std::vector<int16_t> recorded = record(r);
    const playback::LoopRecordingGaps g =
        playback::findLoopGaps(recorded.data(), recorded.size(), kLoop);
    EXPECT_EQ(g.loopStarts, 5);
    EXPECT_EQ(g.silentGaps, r.silentGaps);
    EXPECT_EQ(g.silentFrames, r.silentFrames);
    EXPECT_EQ(g.longestSilence, r.silentFrames);
    EXPECT_EQ(g.misplacedStarts, r.misplacedStarts);
  }
}

// Gaps of several lengths: the count, the sum and the longest are kept apart.
TEST(LoopRecording, SumsSeveralGapsAndKeepsTheLongest) {
  const std::vector<int16_t> loop = playback::markedLoop(kLoop);
  std::vector<int16_t> recorded;
  for (int pass = 0; pass < 4; ++pass) {
    recorded.insert(recorded.end(), loop.begin(), loop.end());
    if (pass < 3) recorded.insert(recorded.end(), size_t(100 * (pass + 1)), int16_t(0));
  }
  const playback::LoopRecordingGaps g =
      playback::findLoopGaps(recorded.data(), recorded.size(), kLoop);
  EXPECT_EQ(g.loopStarts, 4);
  EXPECT_EQ(g.silentGaps, 3);
  EXPECT_EQ(g.silentFrames, 600);
  EXPECT_EQ(g.longestSilence, 300);
  EXPECT_EQ(g.misplacedStarts, 3);
}

}  // namespace
