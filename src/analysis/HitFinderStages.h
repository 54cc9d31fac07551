#pragma once
// The hit finder's stages, each over a read-only view of the sample and the point table
// (points 1..count; index 0 and count + 1 are the sentinels).

#include <cstdint>

#include "analysis/Document.h"
#include "analysis/SampleView.h"

namespace analysis {

// Frames of a refining stage's window: Round(c / (44100 / rate)), at least 4, so very low
// rates (and a rate of 0) still give windows their first samples.
int64_t stageFrames(double c, uint32_t rate);
// Stage 2's step length, at least 1 frame.
int64_t quietStepFrames(uint32_t rate);

// A refined position kept on its own channel inside the sample: before the start it becomes
// the channel's sample of the first frame, at or past the end that of the last frame.
int64_t keepInSample(const SampleView& view, int64_t position);

// Stage 1. Writes points 1..count; hits beyond the table's 8192 are counted in `dropped`.
// A sample that is neither mono nor stereo gives no points.
struct Detection {
  int32_t count = 0;
  int32_t dropped = 0;
};
Detection detectHits(const SampleView& view, const doc::TAnalysisSettings& settings,
                     double preEmphasis, doc::PointTable& points);

// Stage 2: each point to the start of the quietest step before it.
void quietStep(const SampleView& view, uint32_t rate, doc::PointTable& points, int32_t count);

// Stage 3, the pieces: one quiet-pair search and the two walks of one point.
struct QuietPair {
  int64_t position = 0;
  int32_t level = 0;  // the larger of a and b of the last pair examined
};
QuietPair quietPairSearch(const SampleView& view, int64_t blockFrames, int64_t position);
int64_t backwardWalk(const SampleView& view, int64_t position);
int64_t forwardWalk(const SampleView& view, int64_t position);

// Stage 3: each point's quiet-pair search between its rounds of walks. Returns the level
// that stage 4 starts from.
int32_t quietPairsAndWalks(const SampleView& view, uint32_t rate, doc::PointTable& points,
                           int32_t count);

// Stage 4: each point towards a zero crossing, with the level carried from point to point.
void zeroCrossing(const SampleView& view, uint32_t rate, doc::PointTable& points,
                  int32_t count, int32_t level);

void writeSentinels(doc::PointTable& points, int32_t count, int64_t sampleSize);

// Stage 5: the range of the samples from 200 frames before each point up to the next point
// of its channel. Needs the sorted table and its end sentinel.
void hitStrength(const SampleView& view, doc::PointTable& points, int32_t count);

// Stage 6: the strength less the noise before the hit, scaled to 65535.
void noiseAndScaling(const SampleView& view, doc::PointTable& points, int32_t count);

}  // namespace analysis
