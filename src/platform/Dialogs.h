#pragma once
// Message boxes with fixed texts. The application installs the real boxes; tests install
// a scripted responder. Work code below the windows only ever calls these functions.

#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class BoxIcon { None, Information, Warning, Error, Question };
enum class BoxButton { Ok, Cancel, Yes, No, Abort, Retry, Ignore };

struct BoxRequest {
  BoxIcon icon = BoxIcon::None;
  std::string caption;
  std::string text;  // "\r\n" is a line break
  std::vector<BoxButton> buttons;
};

class DialogService {
 public:
  virtual ~DialogService() = default;
  // Runs on the main thread; returns the button chosen.
  virtual BoxButton ask(const BoxRequest& request) = 0;
};

// The service stays owned by the caller; nullptr uninstalls it.
void installDialogService(DialogService* service);

// Told on the main thread as every box opens and once it is answered, whichever service
// shows it: what stands on top of the program's windows (the splash while it starts)
// steps aside, so no question is hidden behind it. Boxes may nest.
class BoxWatcher {
 public:
  virtual ~BoxWatcher() = default;
  virtual void boxOpening() = 0;
  virtual void boxClosed() = 0;
};

// One watcher at a time, owned by the caller; nullptr uninstalls it.
void installBoxWatcher(BoxWatcher* watcher);

// The caption a box gets when its caller names none.
std::string defaultCaption(BoxIcon icon);

// What Esc answers: Cancel where there is one, else OK when it is the only button;
// otherwise Esc does nothing.
std::optional<BoxButton> escapeAnswer(const std::vector<BoxButton>& buttons);
// The answer when nobody can choose (no service, a box closed without a click): the Esc
// answer, else No, else Abort, else the first button.
BoxButton cautiousAnswer(const std::vector<BoxButton>& buttons);

// Shows a box and returns the answer; from another thread it runs on the main thread
// while the caller waits. An empty caption becomes defaultCaption(icon).
BoxButton messageBox(BoxIcon icon, const std::string& text,
                     std::vector<BoxButton> buttons = {BoxButton::Ok},
                     const std::string& caption = {});
// A box's fixed text with the system's reason for a failure on a line of its own; the
// text alone when there is no reason.
std::string withReason(const std::string& text, const std::string& reason);

// The plain message: the program's title, no icon, OK.
void showMessage(const std::string& text);

}  // namespace platform
