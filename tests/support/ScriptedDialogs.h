#pragma once
// Answers message boxes from a queue and records every box asked, in order. A box with
// no answer queued fails the test that asked it.

#include <deque>
#include <vector>

#include "platform/Dialogs.h"

namespace testing_support {

class ScriptedDialogs final : public platform::DialogService {
 public:
  struct Record {
    platform::BoxRequest request;
    platform::BoxButton answer;
  };

  void answer(platform::BoxButton button) { answers_.push_back(button); }
  platform::BoxButton ask(const platform::BoxRequest& request) override;

  const std::vector<Record>& boxes() const { return boxes_; }
  size_t pendingAnswers() const { return answers_.size(); }
  void reset();

 private:
  std::deque<platform::BoxButton> answers_;
  std::vector<Record> boxes_;
};

// The responder the test main installs; cleared before every test.
ScriptedDialogs& dialogs();

}  // namespace testing_support
