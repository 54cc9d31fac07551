/*
 * Keeps the segment file lengths and counts of the last run in fixed per-pass tables for the bank
 * writers.
 */
#include "export/SegmentTables.h"

#include <algorithm>

namespace exporting {

std::array<std::array<int32_t, kSegmentFilesPerPass>, 2> SegmentFileLengths{};
std::array<int32_t, 2> SegmentFileCounts{};

void keepSegmentTables(const SaveResult& result) {
  for (size_t pass = 0; pass < 2; ++pass) {
    // Zeroing first stops a longer earlier run's entries from outliving a shorter one. The copy
    // stops at the table's size.
    std::fill(SegmentFileLengths[pass].begin(), SegmentFileLengths[pass].end(), 0);
    const auto& lengths = result.lengths[pass];
    std::copy_n(lengths.begin(), std::min(lengths.size(), SegmentFileLengths[pass].size()),
                SegmentFileLengths[pass].begin());
  }
  SegmentFileCounts = result.counts;
}

}  // namespace exporting
