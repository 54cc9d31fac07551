#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

namespace testing_support {

platform::BoxButton ScriptedDialogs::ask(const platform::BoxRequest& request) {
  if (answers_.empty()) {
    ADD_FAILURE() << "unexpected message box \"" << request.caption << "\": " << request.text;
    // Cancel or No stops most commands harmlessly.
    platform::BoxButton fallback = request.buttons.front();
    for (platform::BoxButton b : request.buttons)
      if (b == platform::BoxButton::Cancel || b == platform::BoxButton::No) fallback = b;
    boxes_.push_back({request, fallback});
    return fallback;
  }
  const platform::BoxButton answer = answers_.front();
  answers_.pop_front();
  boxes_.push_back({request, answer});
  return answer;
}

void ScriptedDialogs::reset() {
  answers_.clear();
  boxes_.clear();
}

ScriptedDialogs& dialogs() {
  static ScriptedDialogs responder;
  return responder;
}

}  // namespace testing_support
