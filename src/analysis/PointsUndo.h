#pragma once
// The undo copy of the found points that point-replacing commands keep.

namespace analysis {

// FoundPoints records 0..8192 and FoundCount into the undo copy; Undo enabled.
void keepPointsForUndo();

}  // namespace analysis
