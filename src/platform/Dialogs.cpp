#include "platform/Dialogs.h"

#include <atomic>
#include <cstdio>

#include "platform/MainLoop.h"

namespace platform {

namespace {
std::atomic<DialogService*> installed{nullptr};
}

void installDialogService(DialogService* service) { installed = service; }

std::string defaultCaption(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::Error: return "Error";
    case BoxIcon::Warning: return "Warning";
    case BoxIcon::Information: return "Information";
    case BoxIcon::Question: return "Confirm";
    case BoxIcon::None: break;
  }
  return "Brackenloop";
}

BoxButton messageBox(BoxIcon icon, const std::string& text, std::vector<BoxButton> buttons,
                     const std::string& caption) {
  if (buttons.empty()) buttons.push_back(BoxButton::Ok);
  BoxRequest request{icon, caption.empty() ? defaultCaption(icon) : caption, text, buttons};
  BoxButton answer = buttons.front();
  mainloop::invokeAndWait([&] {
    DialogService* service = installed;
    if (!service) {
      std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), request.text.c_str());
      return;
    }
    answer = service->ask(request);
  });
  return answer;
}

void showMessage(const std::string& text) { messageBox(BoxIcon::None, text); }

}  // namespace platform
