/*
 * Sets the undo state together with the Undo menu item and its toolbar button. Point edits record
 * a code and an index. Point-replacing commands copy the whole point table first.
 */
#include "analysis/PointsUndo.h"

#include <algorithm>

#include "analysis/Document.h"

namespace analysis {

void enableUndoControls(DocumentHost& host) {
  // A new record: what the last exchange kept may no longer be what the file holds.
  doc::UndoFileBytes = platform::RawBytes();
  host.setCommandEnabled("mnuUndo", true);
  host.setCommandEnabled("SpeedButton12", true);
}

void leaveNothingToUndo(DocumentHost& host) {
  doc::UndoState = 0;
  doc::UndoFileBytes = platform::RawBytes();
  host.setCommandEnabled("mnuUndo", false);
  host.setCommandEnabled("SpeedButton12", false);
}

void enablePointUndo(DocumentHost& host) {
  enableUndoControls(host);
  host.setUndoCaption("&Undo");
  doc::UndoTitleClean = false;
}

void recordPointUndo(uint8_t code, int32_t index, DocumentHost& host) {
  doc::UndoState = code;
  // The index goes into the same field that copyPointsForUndo fills with FoundCount.
  doc::UndoFoundCount = index;
  enablePointUndo(host);
}

void copyPointsForUndo() {
  // This copies a fixed kSavedRecords records from record 0, whatever FoundCount is.
  std::copy_n(doc::FoundPoints.begin(), doc::kSavedRecords, doc::UndoPoints.begin());
  doc::UndoFoundCount = doc::FoundCount;
}

void keepPointsForUndo(DocumentHost& host) {
  copyPointsForUndo();
  enablePointUndo(host);
}

}  // namespace analysis
