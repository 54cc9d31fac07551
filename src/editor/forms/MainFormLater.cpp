// Handlers of commands that later issues build, each in the forms folder of its own
// subsystem; until then they do nothing.

#include "analysis/DocumentResets.h"
#include "editor/forms/MainForm.h"

void TMainForm::CloseFile() { analysis::CloseFile(); }

// ---- Loading ----

// ---- Processing and plug-ins ----

