#include "analysis/PointsUndo.h"

#include <algorithm>

#include "analysis/Document.h"
#include "analysis/DocumentHost.h"

namespace analysis {

void keepPointsForUndo() {
  std::copy_n(doc::FoundPoints.begin(), doc::kSavedRecords, doc::UndoPoints.begin());
  doc::UndoFoundCount = doc::FoundCount;
  documentHost().setCommandEnabled("mnuUndo", true);
}

}  // namespace analysis
