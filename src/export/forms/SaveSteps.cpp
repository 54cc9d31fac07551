/*
 * Shared steps the save commands take before their thread: refuse an empty range with a warning,
 * pick a name through the installed dialog service, then set the writers' shared variables, Busy
 * and the status.
 */
#include "export/forms/SaveSteps.h"

#include "analysis/Document.h"
#include "editor/forms/MainForm.h"
#include "platform/Dialogs.h"

namespace saving {

bool refuseEmpty(const exporting::SaveJob& job) {
  if (!exporting::rangeIsEmpty(job)) return false;
  platform::messageBox(platform::BoxIcon::Warning, exporting::kNothingToSaveText);
  return true;
}

void beginSave(TMainForm& window, const std::string& extension, uint8_t level,
               const char* status) {
  doc::SaveExt = extension;
  window.SetBusy();
  window.Button24Click();
  doc::SmoothPercent = level;
  window.setStatusText(1, status);
}

bool chooseName(SaveDialogState& dialog) {
  SaveDialogService* service = saveDialogService();
  // With no service installed nothing is shown, and the result reads as a cancel.
  return service && service->execute(dialog);
}

}  // namespace saving
