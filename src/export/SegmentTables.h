#pragma once
// The segment files of the last Save Segments In Loop run, read by the bank writers:
// per pass (index pass − 1) the smoothed data length of file k at [k − 1], and the
// number of files. Set on the main thread by the completion handler.

#include <array>
#include <cstdint>

#include "export/SaveJob.h"

namespace exporting {

extern std::array<std::array<int32_t, kSegmentFilesPerPass>, 2> SegmentFileLengths;
extern std::array<int32_t, 2> SegmentFileCounts;

// Copies a run's tables and counts.
void keepSegmentTables(const SaveResult& result);

}  // namespace exporting
