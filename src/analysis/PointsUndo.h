#pragma once
// The one recorder of the point edits' undo (the mouse tools' codes 3 to 8) and of the
// point-replacing commands' copy (code 14); and the two switches every undo shares.

#include <cstdint>

#include "analysis/DocumentHost.h"

namespace analysis {

// The Undo item and its toolbar button, together.
void enableUndoControls(DocumentHost& host = documentHost());
// Code 0, the Undo item and its toolbar button disabled: nothing is left to undo.
void leaveNothingToUndo(DocumentHost& host = documentHost());

// Undo offered for a change of the points: the menu item and its toolbar button enabled
// together, captioned "&Undo" (never "&Redo" over a new edit). UndoTitleClean is cleared:
// the title at the change says nothing of the audio, so an Undo of it keeps the "*".
void enablePointUndo(DocumentHost& host = documentHost());

// A point edit: UndoState := code, UndoFoundCount := index, then enablePointUndo.
void recordPointUndo(uint8_t code, int32_t index, DocumentHost& host = documentHost());

// FoundPoints records 0..8192 and FoundCount into the undo copy; nothing enabled yet.
void copyPointsForUndo();
// copyPointsForUndo, then enablePointUndo.
void keepPointsForUndo(DocumentHost& host = documentHost());

}  // namespace analysis
