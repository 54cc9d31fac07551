#pragma once

#include "platform/Dialogs.h"

namespace platform {

// The real boxes: non-native QMessageBox, modal to the active window.
class QtMessageBoxes final : public DialogService {
 public:
  BoxButton ask(const BoxRequest& request) override;
};

}  // namespace platform
