// Undo and Redo of the main window: mnuUndoClick (also SpeedButton12) runs the undo
// model's exchange over the window; a long sample's ends once the undo file's thread has.

#include "editor/forms/FormView.h"
#include "editor/forms/MainForm.h"

void TMainForm::mnuUndoClick() {
  FormView(*this).undo().mnuUndoClick(
      [this](const std::function<void(editor::UndoModel&)>& step) {
        FormView view(*this);
        editor::UndoModel undo = view.undo();
        step(undo);
      });
}
