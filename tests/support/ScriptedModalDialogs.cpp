/*
 * execute first snapshots the dialog's name and every control's value, then checks the next queued
 * answer against that dialog, applies its settings in order and ends the dialog with its result.
 * Every mismatch goes through cancel, which ends the dialog with Cancel and records the snapshot
 * with the default Cancel result.
 */
#include "support/ScriptedModalDialogs.h"

#include <gtest/gtest.h>

namespace testing_support {

using platform::DialogResult;

DialogResult ScriptedModalDialogs::execute(platform::ModalDialog& dialog) {
  Shown shown;
  shown.dialog = dialog.dialogName();
  for (const std::string& name : dialog.controlNames())
    shown.controls[name] = dialog.controlValue(name).value_or("");

  const auto cancel = [&] {
    dialog.end(DialogResult::Cancel);
    shown_.push_back(std::move(shown));
    return DialogResult::Cancel;
  };
  if (answers_.empty()) {
    ADD_FAILURE() << "unexpected dialog " << shown.dialog;
    return cancel();
  }
  const Answer answer = answers_.front();
  answers_.pop_front();
  if (answer.dialog != shown.dialog) {
    ADD_FAILURE() << "dialog " << shown.dialog << " shown where the script expects "
                  << answer.dialog;
    return cancel();
  }
  // Settings are applied one by one; when one is refused the rest are skipped, but the earlier
  // ones stay set on the dialog.
  for (const auto& [control, value] : answer.settings) {
    if (!dialog.setControlValue(control, value)) {
      ADD_FAILURE() << shown.dialog << ": cannot set " << control << " to \"" << value << "\"";
      return cancel();
    }
  }
  // OK is checked only after the settings, so values the script set can enable it; a Cancel answer
  // is never checked.
  if (answer.result == DialogResult::Ok && !dialog.okEnabled()) {
    ADD_FAILURE() << shown.dialog << ": OK is disabled";
    return cancel();
  }
  dialog.end(answer.result);
  shown.result = answer.result;
  shown_.push_back(std::move(shown));
  return answer.result;
}

void ScriptedModalDialogs::reset() {
  answers_.clear();
  shown_.clear();
}

ScriptedModalDialogs& modalDialogs() {
  static ScriptedModalDialogs responder;
  return responder;
}

}  // namespace testing_support
