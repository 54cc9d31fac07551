/*
 * help() returns the installed service, or a function-local NoHelp whose calls do nothing.
 */
#include "platform/Help.h"

namespace platform {

namespace {

class NoHelp final : public Help {
 public:
  void showContents() override {}
  void showTopic(int) override {}
};

Help* installed = nullptr;

}  // namespace

void installHelp(Help* help) { installed = help; }

Help& help() {
  static NoHelp none;
  return installed ? *installed : none;
}

}  // namespace platform
