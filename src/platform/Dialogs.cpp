/*
 * Sends message boxes to the installed DialogService on the main thread. With no service
 * installed, it prints the box to stderr and takes the cautious answer. messageBox fills in a
 * default OK button and caption, then runs the request through mainloop::invokeAndWait. Inside
 * that call a WatchedBox tells the installed BoxWatcher as the box opens and after it closes. Both
 * pointers are atomics, read once for each box.
 */
#include "platform/Dialogs.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "platform/MainLoop.h"

namespace platform {

namespace {
std::atomic<DialogService*> installed{nullptr};
std::atomic<BoxWatcher*> watching{nullptr};

// Told of the box's end on every way out of it.
class WatchedBox {
 public:
  explicit WatchedBox(BoxWatcher* watcher) : watcher_(watcher) {
    if (watcher_) watcher_->boxOpening();
  }
  WatchedBox(const WatchedBox&) = delete;
  WatchedBox& operator=(const WatchedBox&) = delete;
  // The destructor also runs when ask() throws, so every boxOpening is matched by a boxClosed.
  ~WatchedBox() {
    if (watcher_) watcher_->boxClosed();
  }

 private:
  BoxWatcher* watcher_;
};
}  // namespace

void installDialogService(DialogService* service) { installed = service; }

void installBoxWatcher(BoxWatcher* watcher) { watching = watcher; }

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

namespace {
bool has(const std::vector<BoxButton>& buttons, BoxButton button) {
  return std::find(buttons.begin(), buttons.end(), button) != buttons.end();
}
}  // namespace

std::optional<BoxButton> escapeAnswer(const std::vector<BoxButton>& buttons) {
  if (has(buttons, BoxButton::Cancel)) return BoxButton::Cancel;
  if (buttons.size() == 1 && buttons.front() == BoxButton::Ok) return BoxButton::Ok;
  return std::nullopt;
}

BoxButton cautiousAnswer(const std::vector<BoxButton>& buttons) {
  // For example, {Yes, No} has no Cancel and is not a lone OK, so the answer is No; {Retry,
  // Ignore} falls through to Retry.
  if (const std::optional<BoxButton> escape = escapeAnswer(buttons)) return *escape;
  for (const BoxButton button : {BoxButton::No, BoxButton::Abort})
    if (has(buttons, button)) return button;
  return buttons.empty() ? BoxButton::Ok : buttons.front();
}

std::string withReason(const std::string& text, const std::string& reason) {
  // The reason follows a blank line.
  return reason.empty() ? text : text + "\r\n\r\n" + reason;
}

BoxButton messageBox(BoxIcon icon, const std::string& text, std::vector<BoxButton> buttons,
                     const std::string& caption) {
  // A box always has at least one button.
  if (buttons.empty()) buttons.push_back(BoxButton::Ok);
  const BoxRequest request{icon, caption.empty() ? defaultCaption(icon) : caption, text,
                           std::move(buttons)};
  BoxButton answer = BoxButton::Ok;
  mainloop::invokeAndWait([&] {
    // The watcher is read once here, so the same watcher gets both calls even if another is
    // installed while the box is open.
    const WatchedBox watched(watching);
    DialogService* service = installed;
    if (service) {
      answer = service->ask(request);
      return;
    }
    std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), request.text.c_str());
    answer = cautiousAnswer(request.buttons);
  });
  return answer;
}

void showMessage(const std::string& text) { messageBox(BoxIcon::None, text); }

}  // namespace platform
