#pragma once

#include "platform/Dialogs.h"

namespace platform {

// The real boxes: a non-native QMessageBox, modal to the active window, its text plain
// with "\r\n" as a line break. Esc answers Cancel, or OK when it is the only button;
// otherwise Esc, like closing the window, does nothing.
class QtMessageBoxes final : public DialogService {
 public:
  BoxButton ask(const BoxRequest& request) override;
};

}  // namespace platform
