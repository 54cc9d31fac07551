/*
 * Runs the hit finder over a read-only view of the sample. findHits either detects new points or
 * takes the given count, then sends the table through the refining stages, the sort, the sentinels
 * and the two strength stages. analyseDocument applies it to the open document, consumes
 * RefineOnly, and stores the count and the overflow state.
 */
#include "analysis/HitFinder.h"

#include <algorithm>

#include "analysis/HitFinderStages.h"
#include "analysis/PointSort.h"

namespace analysis {

HitFinderResult findHits(const SampleView& view, uint32_t rate,
                         const doc::TAnalysisSettings& settings, double preEmphasis,
                         bool refineOnly, doc::PointTable& points, int32_t count) {
  HitFinderResult result;
  if (view.channels() == 1 || view.channels() == 2) {
    if (refineOnly) {
      // A refining run keeps the caller's points, clamped so that no stage indexes past the table.
      result.count = std::clamp<int32_t>(count, 0, doc::kMaxPoints);
    } else {
      const Detection detection = detectHits(view, settings, preEmphasis, points);
      result.count = detection.count;
      result.dropped = detection.dropped;
    }
  }
  // For a sample that is neither mono nor stereo the count stays 0, so the stages run on no points
  // and only the sentinels are written.
  const int32_t n = result.count;
  quietStep(view, rate, points, n);
  const int32_t level = quietPairsAndWalks(view, rate, points, n);
  zeroCrossing(view, rate, points, n, level);
  // The refining stages move points, so the sort comes after them and before hitStrength.
  SortFoundPoints(points, n);
  writeSentinels(points, n, view.size());
  hitStrength(view, points, n);
  noiseAndScaling(view, points, n);
  return result;
}

void analyseDocument() {
  using namespace doc;
  AnalysisSettings = TAnalysisSettings{};
  const bool refineOnly = RefineOnly;
  // Read before a detecting run zeroes FoundCount.
  const int32_t kept = refineOnly ? int32_t(FoundCount) : 0;
  if (!refineOnly) FoundCount = 0;
  const SampleView view(SampleStream, SampleSize, SampleChannels);
  const HitFinderResult result = findHits(view, SampleRate, AnalysisSettings, PreEmphasis,
                                          refineOnly, FoundPoints, kept);
  RefineOnly = false;
  FoundCount = result.count;
  if (refineOnly) return;
  clearFoundOverflow();
  if (result.dropped > 0) raiseFoundOverflow();
}

}  // namespace analysis
