#pragma once
// A loop whose gaps can be heard in a recording of the output, and the check of such a
// recording: the loop is a steady tone with no silent stretch, opened by a mark louder
// than the tone, so silence inside the loop and a loop start out of step both show.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace playback {

// One loop of `frames` mono frames: the start mark, then the tone.
std::vector<int16_t> markedLoop(int64_t frames);

struct LoopRecordingGaps {
  int64_t loopStarts = 0;       // marks found
  int64_t silentGaps = 0;       // silent runs between the first and the last mark
  int64_t silentFrames = 0;     // their frames in all
  int64_t longestSilence = 0;   // frames of the longest
  int64_t misplacedStarts = 0;  // marks not exactly one loop after the one before
};

// Checks a mono recording of `markedLoop(loopFrames)` played in a loop. What lies before
// the first mark and after the last one (the lead-in and the stop) is not counted.
LoopRecordingGaps findLoopGaps(const int16_t* samples, size_t count, int64_t loopFrames);

}  // namespace playback
