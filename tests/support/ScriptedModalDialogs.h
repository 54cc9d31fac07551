#pragma once
// Answers modal dialogs from a queue, each answer naming the dialog it expects, the
// control values the script sets in order and OK or Cancel. Every dialog shown is
// recorded with its controls as shown. A dialog with no answer queued, another dialog
// than the one expected, a control the dialog lacks or refuses, and an OK while OK is
// disabled fail the test that showed it; the dialog then ends with Cancel.

#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/ModalDialogs.h"

namespace testing_support {

class ScriptedModalDialogs final : public platform::ModalDialogService {
 public:
  using Settings = std::vector<std::pair<std::string, std::string>>;
  struct Answer {
    std::string dialog;
    Settings settings;  // control name, value, in the order the user would set them
    platform::DialogResult result = platform::DialogResult::Ok;
  };
  struct Shown {
    std::string dialog;
    std::map<std::string, std::string> controls;  // as shown, before the script acts
    platform::DialogResult result = platform::DialogResult::Cancel;
  };

  void answerOk(std::string dialog, Settings settings = {}) {
    answers_.push_back({std::move(dialog), std::move(settings), platform::DialogResult::Ok});
  }
  void answerCancel(std::string dialog, Settings settings = {}) {
    answers_.push_back({std::move(dialog), std::move(settings), platform::DialogResult::Cancel});
  }

  platform::DialogResult execute(platform::ModalDialog& dialog) override;

  const std::vector<Shown>& shown() const { return shown_; }
  size_t pendingAnswers() const { return answers_.size(); }
  void reset();

 private:
  std::deque<Answer> answers_;
  std::vector<Shown> shown_;
};

// The responder the test main installs; cleared before every test.
ScriptedModalDialogs& modalDialogs();

}  // namespace testing_support
