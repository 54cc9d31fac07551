/*
 * ask pops the next queued button for each message box and appends the request with the answer it
 * got to boxes_; reset clears both. dialogs() hands out one process-wide instance.
 */
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace testing_support {

platform::BoxButton ScriptedDialogs::ask(const platform::BoxRequest& request) {
  if (answers_.empty()) {
    ADD_FAILURE() << "unexpected message box \"" << request.caption << "\": " << request.text;
    // Cancel or No stops most commands harmlessly.
    const platform::BoxButton fallback = platform::cautiousAnswer(request.buttons);
    boxes_.push_back({request, fallback});
    return fallback;
  }
  const platform::BoxButton answer = answers_.front();
  answers_.pop_front();
  // An answer that isn't one of the box's buttons is still returned, after the failure is
  // recorded.
  if (std::find(request.buttons.begin(), request.buttons.end(), answer) == request.buttons.end())
    ADD_FAILURE() << "queued answer is not a button of \"" << request.caption
                  << "\": " << request.text;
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
