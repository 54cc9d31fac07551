// Undo and Redo of the main window: mnuUndoClick (also SpeedButton12) runs the undo
// model's exchange over the window.

#include "editor/forms/FormView.h"
#include "editor/forms/MainForm.h"

void TMainForm::mnuUndoClick() { FormView(*this).undo().mnuUndoClick(); }
