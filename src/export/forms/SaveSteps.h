#pragma once
// Steps every save command shares before its thread starts.

#include <cstdint>
#include <string>

#include "export/SaveJob.h"
#include "export/forms/SaveDialogs.h"

class TMainForm;

namespace saving {

// An empty range is refused before any dialog, with the warning box and nothing set.
bool refuseEmpty(const exporting::SaveJob& job);

// What every save does once its name is known, before its thread: the shared variables
// the writers look at (SaveExt, SmoothPercent), Busy, playback stopped, the status.
void beginSave(TMainForm& window, const std::string& extension, uint8_t level,
               const char* status);

// Shows the dialog through the installed service; true when a name was chosen.
bool chooseName(SaveDialogState& dialog);

}  // namespace saving
