#pragma once
// Process, "Cut to": a locked grid of equal note lengths over the loop region in place of
// the found points.

#include <cstdint>

#include "analysis/Document.h"

namespace analysis {

enum class GridItem { N8ths1, N16ths1, N32nds1 };

struct GridRequest {
  int64_t left = 0;   // the locators
  int64_t right = 0;
  int64_t sampleSize = 0;
  int channels = 1;
  bool linked = false;
  int firstChannel = 1;
  int lastChannel = 1;
  int64_t steps = 0;  // G: grid steps over the region
  int32_t strength = 32640;
};
struct GridResult {
  int32_t count = 0;
  bool dropped = false;  // more grid points than the table holds
};
// Points 1..count and both sentinels.
GridResult layGrid(const GridRequest& request, doc::PointTable& points);

// The OnClick of N8ths1, N16ths1 and N32nds1.
void N8ths1Click(GridItem item);

}  // namespace analysis
