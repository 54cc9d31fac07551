#include "export/forms/SaveSteps.h"

#include "platform/Dialogs.h"

namespace saving {

bool refuseEmpty(const exporting::SaveJob& job) {
  if (!exporting::rangeIsEmpty(job)) return false;
  platform::messageBox(platform::BoxIcon::Warning, exporting::kNothingToSaveText);
  return true;
}

bool chooseName(SaveDialogState& dialog) {
  SaveDialogService* service = saveDialogService();
  return service && service->execute(dialog);
}

}  // namespace saving
