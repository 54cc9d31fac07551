#include "playback/LoopRecording.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace playback {

namespace {

// The tone stays well below the mark, and far above the silence level except for a
// single sample at each zero crossing.
constexpr int kToneLevel = 6000;
constexpr int kMarkLevel = 24000;
constexpr int kMarkFrames = 32;
constexpr int kMarkThreshold = 16000;
constexpr int kSilenceLevel = 16;
constexpr int64_t kShortestSilence = 32;  // frames, about 0.7 ms at 44.1 kHz
// 441 Hz at 44.1 kHz: whole periods in any loop of whole hundredths of a second.
constexpr double kTonePeriodFrames = 100;

}  // namespace

std::vector<int16_t> markedLoop(int64_t frames) {
  std::vector<int16_t> loop(size_t(frames > 0 ? frames : 0));
  for (size_t i = 0; i < loop.size(); ++i) {
    if (i < size_t(kMarkFrames)) {
      loop[i] = int16_t(kMarkLevel);
      continue;
    }
    const double phase = 2 * std::numbers::pi * double(i) / kTonePeriodFrames;
    loop[i] = int16_t(std::lround(kToneLevel * std::sin(phase)));
  }
  return loop;
}

LoopRecordingGaps findLoopGaps(const int16_t* samples, size_t count, int64_t loopFrames) {
  LoopRecordingGaps gaps;
  std::vector<int64_t> marks;
  for (size_t i = 0; i < count; ++i) {
    const bool loud = samples[i] > kMarkThreshold;
    const bool rising = loud && (i == 0 || samples[i - 1] <= kMarkThreshold);
    if (rising && (marks.empty() || int64_t(i) - marks.back() > kMarkFrames))
      marks.push_back(int64_t(i));
  }
  gaps.loopStarts = int64_t(marks.size());
  for (size_t m = 1; m < marks.size(); ++m)
    if (marks[m] - marks[m - 1] != loopFrames) ++gaps.misplacedStarts;
  if (marks.size() < 2) return gaps;

  int64_t run = 0;
  auto endRun = [&] {
    if (run >= kShortestSilence) {
      ++gaps.silentGaps;
      gaps.silentFrames += run;
      if (run > gaps.longestSilence) gaps.longestSilence = run;
    }
    run = 0;
  };
  for (int64_t i = marks.front(); i < marks.back(); ++i) {
    if (std::abs(int(samples[i])) <= kSilenceLevel)
      ++run;
    else
      endRun();
  }
  endRun();
  return gaps;
}

}  // namespace playback
