#include "analysis/PointSort.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace analysis {

namespace {

// A tournament over slots 1..count: every node holds the slot that the selection sort
// would take from its leaves, so the root is the one it takes from them all.
class Tournament {
 public:
  Tournament(const doc::PointTable& points, int32_t count) : points_(points) {
    while (leaves_ < size_t(count)) leaves_ *= 2;
    nodes_.assign(2 * leaves_, 0);
    for (int32_t slot = 1; slot <= count; ++slot) nodes_[leaves_ + size_t(slot) - 1] = slot;
    for (size_t node = leaves_ - 1; node >= 1; --node) combine(node);
  }

  int32_t winner() const { return nodes_[1]; }

  // The slot's record changed (or, with present false, left the tournament).
  void update(int32_t slot, bool present) {
    size_t node = leaves_ + size_t(slot) - 1;
    nodes_[node] = present ? slot : 0;
    for (node /= 2; node >= 1; node /= 2) combine(node);
  }

 private:
  void combine(size_t node) { nodes_[node] = better(nodes_[2 * node], nodes_[2 * node + 1]); }

  // The larger Position; among equal ones the higher slot.
  int32_t better(int32_t a, int32_t b) const {
    if (a == 0) return b;
    if (b == 0) return a;
    const uint32_t pa = points_[size_t(a)].Position;
    const uint32_t pb = points_[size_t(b)].Position;
    if (pa != pb) return pa > pb ? a : b;
    return std::max(a, b);
  }

  const doc::PointTable& points_;
  size_t leaves_ = 1;
  std::vector<int32_t> nodes_;
};

}  // namespace

void SortFoundPoints(doc::PointTable& points, int32_t count) {
  count = std::clamp<int32_t>(count, 0, doc::kMaxPoints);
  if (count < 2) return;
  Tournament tournament(points, count);
  for (int32_t top = count; top >= 1; --top) {
    const int32_t taken = tournament.winner();
    std::swap(points[size_t(taken)], points[size_t(top)]);
    tournament.update(top, false);
    if (taken != top) tournament.update(taken, true);
  }
}

void SortFoundPoints() { SortFoundPoints(doc::FoundPoints, doc::FoundCount); }

}  // namespace analysis
