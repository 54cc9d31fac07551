#pragma once
// Moving records of FoundPoints, as a point is added, moved or removed: count is
// FoundCount, the end sentinel sits at count + 1.

#include <algorithm>
#include <cstdint>

#include "analysis/Document.h"

namespace editor {

// Records index .. the end sentinel one slot up; index becomes free.
inline void openSlot(int32_t index, int32_t count) {
  auto& points = doc::FoundPoints;
  std::copy_backward(points.begin() + index, points.begin() + count + 2,
                     points.begin() + count + 3);
}

// Records after index, the end sentinel included, one slot down; index is lost.
inline void closeSlot(int32_t index, int32_t count) {
  auto& points = doc::FoundPoints;
  std::copy(points.begin() + index + 1, points.begin() + count + 2, points.begin() + index);
}

// The first index from 1 on, up to the end sentinel, whose position passes `beyond`.
template <typename Beyond>
int32_t firstIndex(int32_t count, Beyond beyond) {
  for (int32_t i = 1; i <= count; ++i)
    if (beyond(doc::FoundPoints[size_t(i)].Position)) return i;
  return count + 1;
}

}  // namespace editor
