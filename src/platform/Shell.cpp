#include "platform/Shell.h"

namespace platform {

namespace {

class NoShell final : public Shell {
 public:
  bool openPath(const std::string&) override { return false; }
  bool openUrl(const std::string&) override { return false; }
};

Shell* installed = nullptr;

}  // namespace

void installShell(Shell* shell) { installed = shell; }

Shell& shell() {
  static NoShell none;
  return installed ? *installed : none;
}

}  // namespace platform
