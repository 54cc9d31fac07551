#pragma once
// Answers the save dialogs from a queue and records what each show offered: the
// dialog's title, the host window's caption, the filters, the filter index, the folder,
// and the name box after the show and after each filter change the script makes. A show
// with no answer queued fails the test that asked for it and is a Cancel.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "export/forms/SaveDialogs.h"

namespace testing_support {

class ScriptedSaveDialogs final : public saving::SaveDialogService {
 public:
  struct Answer {
    std::vector<int> filterChanges;   // filter indexes chosen in turn before the answer
    std::optional<std::string> path;  // the name chosen; none is Cancel
  };
  struct Shown {
    std::string dialog;  // the definition's name, e.g. "SaveDialog"
    std::string title;
    std::string hostCaption;
    std::vector<std::string> filters;
    int filterIndex = 0;  // as shown
    std::string folder;  // the one it opens in
    std::vector<std::string> nameBox;  // after the show, then after each filter change
  };

  void answerPath(std::string path, std::vector<int> filterChanges = {}) {
    answers_.push_back({std::move(filterChanges), std::move(path)});
  }
  void answerCancel(std::vector<int> filterChanges = {}) {
    answers_.push_back({std::move(filterChanges), std::nullopt});
  }

  bool execute(saving::SaveDialogState& dialog) override;

  const std::vector<Shown>& shown() const { return shown_; }
  size_t pendingAnswers() const { return answers_.size(); }
  void reset();

 private:
  std::deque<Answer> answers_;
  std::vector<Shown> shown_;
};

// The responder the test main installs; cleared before every test.
ScriptedSaveDialogs& saveDialogs();

}  // namespace testing_support
