#pragma once
// Steps every save command shares before its thread starts.

#include "export/SaveJob.h"
#include "export/forms/SaveDialogs.h"

namespace saving {

// An empty range is refused before any dialog, with the warning box and nothing set.
bool refuseEmpty(const exporting::SaveJob& job);

// Shows the dialog through the installed service; true when a name was chosen.
bool chooseName(SaveDialogState& dialog);

}  // namespace saving
