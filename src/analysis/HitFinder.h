#pragma once
// The whole hit finder: detection (unless the points are only refined), the refining
// stages, the sort, the sentinels and the strengths.

#include <cstdint>

#include "analysis/Document.h"
#include "analysis/SampleView.h"

namespace analysis {

struct HitFinderResult {
  int32_t count = 0;
  int32_t dropped = 0;  // hits detection had no room for
};

// Refines points 1..count when refineOnly is set, else detects new ones first.
HitFinderResult findHits(const SampleView& view, uint32_t rate,
                         const doc::TAnalysisSettings& settings, double preEmphasis,
                         bool refineOnly, doc::PointTable& points, int32_t count);

// The run on the open document: the settings reset, FoundPoints and FoundCount, RefineOnly
// cleared, and FoundOverflow for a run that detects (a refining run leaves it as it was).
void analyseDocument();

}  // namespace analysis
