/*
 * execute records what the dialog offers, including the name box as nameInStep derives it from
 * FileName under the starting filter. It then replays the answer's filter changes, each computing
 * the box from the previous box text. Only an answer with a path writes FileName and FilterIndex
 * back to the dialog.
 */
#include "support/ScriptedSaveDialogs.h"

#include <gtest/gtest.h>

namespace testing_support {

bool ScriptedSaveDialogs::execute(saving::SaveDialogState& dialog) {
  const saving::SaveDialogDefinition& definition = dialog.definition();
  Shown shown;
  shown.dialog = definition.name;
  shown.title = definition.title;
  shown.hostCaption = definition.hostCaption;
  for (const saving::NameFilter& filter : definition.filters) shown.filters.push_back(filter.text);
  shown.filterIndex = dialog.FilterIndex;
  shown.folder = dialog.firstFolder();

  const saving::FilterExtensions extensions = saving::filterExtensions(definition);
  std::string box = saving::nameInStep(extensions, dialog.FileName, dialog.FilterIndex);
  shown.nameBox.push_back(box);

  if (answers_.empty()) {
    ADD_FAILURE() << "unexpected save dialog " << definition.name << " offering \"" << box
                  << "\"";
    shown_.push_back(std::move(shown));
    return false;
  }
  const Answer answer = answers_.front();
  answers_.pop_front();
  int index = dialog.FilterIndex;
  for (const int change : answer.filterChanges) {
    index = change;
    // Each change starts from the last box text, not from FileName, so extension swaps chain
    // across changes.
    box = saving::nameInStep(extensions, box, index);
    shown.nameBox.push_back(box);
  }
  shown_.push_back(std::move(shown));
  // A Cancel leaves FileName and FilterIndex untouched, even though the filter changes were
  // recorded.
  if (!answer.path) return false;
  dialog.FileName = *answer.path;
  dialog.FilterIndex = index;
  return true;
}

void ScriptedSaveDialogs::reset() {
  answers_.clear();
  shown_.clear();
}

ScriptedSaveDialogs& saveDialogs() {
  static ScriptedSaveDialogs responder;
  return responder;
}

}  // namespace testing_support
