#pragma once
// Sorting a point table by Position. The order is that of a selection sort of whole
// records which, from the last slot down, swaps into each slot the largest Position among
// the slots up to it, the highest such slot among equals; callers rely on that tie order.

#include <cstdint>

#include "analysis/Document.h"

namespace analysis {

void SortFoundPoints(doc::PointTable& points, int32_t count);
// The document's FoundPoints[1..FoundCount].
void SortFoundPoints();

}  // namespace analysis
