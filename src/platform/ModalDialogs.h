#pragma once
// Modal dialogs by name: option dialogs, choosers and prompts. The caller builds the
// dialog and hands it over as a ModalDialog; the installed service answers. The program
// shows the real window modally; tests install a scripted service that sets the
// dialog's controls by name and answers OK or Cancel without running a modal loop.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class DialogResult { Ok, Cancel };

// One dialog as the service sees it: its name, its controls by name and as text
// (edits their text, ticks "1" or "0", lists the selected item's text, spin boxes and
// sliders their value in decimal; a plain button takes "click"), and its two ways of
// ending.
class ModalDialog {
 public:
  virtual ~ModalDialog() = default;
  virtual std::string dialogName() const = 0;
  virtual std::vector<std::string> controlNames() const = 0;
  // Nullopt when there is no such control.
  virtual std::optional<std::string> controlValue(std::string_view control) const = 0;
  // As the user would: the control's change handlers run. False when there is no such
  // control or it cannot take the value (a list without that item, a number out of range).
  virtual bool setControlValue(std::string_view control, std::string_view value) = 0;
  // Whether the user could answer OK now (its button enabled).
  virtual bool okEnabled() const { return true; }
  // Shows the window and waits for the user's answer: for the real service only.
  virtual DialogResult runModal() = 0;
  // Ends as the answer would without showing anything: OK or Cancel's own handlers run.
  virtual void end(DialogResult result) = 0;
};

class ModalDialogService {
 public:
  virtual ~ModalDialogService() = default;
  // Runs on the main thread.
  virtual DialogResult execute(ModalDialog& dialog) = 0;
};

// Stays owned by the caller; nullptr uninstalls it.
void installModalDialogService(ModalDialogService* service);

// Answers the dialog through the installed service; from another thread it runs on the
// main thread while the caller waits. Without a service it is Cancel.
DialogResult showModalDialog(ModalDialog& dialog);

}  // namespace platform
