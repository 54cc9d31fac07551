/*
 * Sends every dialog to the service in the atomic installed pointer, running it through
 * mainloop::invokeAndWait so the caller waits for the answer.
 */
#include "platform/ModalDialogs.h"

#include <atomic>
#include <cstdio>

#include "platform/MainLoop.h"

namespace platform {

namespace {
std::atomic<ModalDialogService*> installed{nullptr};
}

void installModalDialogService(ModalDialogService* service) { installed = service; }

DialogResult showModalDialog(ModalDialog& dialog) {
  DialogResult result = DialogResult::Cancel;
  mainloop::invokeAndWait([&] {
    // The service is read when the dialog runs. Without one, end still runs Cancel's handlers, and
    // the result stays Cancel.
    ModalDialogService* service = installed;
    if (!service) {
      std::fprintf(stderr, "no dialog service for %s\n", dialog.dialogName().c_str());
      dialog.end(DialogResult::Cancel);
      return;
    }
    result = service->execute(dialog);
  });
  return result;
}

}  // namespace platform
