/*
 * Opens a file from the dialog, a drop, the reopen list or Revert. Each command first passes
 * through askSaveChanges, then checks the file and starts a load through LoadFile. Any path that
 * ends without a started load calls endWithoutLoad. The dialog's starting folder follows each file
 * whose load started.
 */
#include "analysis/LoadCommands.h"

#include <filesystem>

#include "analysis/Document.h"
#include "analysis/DocumentHost.h"
#include "analysis/LoadDialog.h"
#include "analysis/LoadFile.h"
#include "analysis/LoadFileDate.h"
#include "analysis/LoadQuestions.h"
#include "analysis/RecentFiles.h"
#include "platform/Dialogs.h"

namespace analysis {

namespace {

std::string folderOf(const std::string& path) {
  return std::filesystem::path(path).parent_path().string();
}

// Without an installed dialog there is nothing to set, so nothing happens.
void setInitialDir(const std::string& path) {
  if (LoadDialog* dialog = loadDialog()) dialog->InitialDir = folderOf(path);
}

// Open's steps after the dialog, also a drop's: check, then load what still exists.
bool checkAndLoad(const std::string& path) {
  if (!passesCheck(path, CheckMessages::Open)) return false;
  if (!fileExists(path)) {
    showFileNotFound();
    return false;
  }
  if (!LoadFile(path)) return false;
  // This runs only after LoadFile returned true, so the next dialog opens in the folder of a file
  // whose load started.
  setInitialDir(path);
  return true;
}

void openChosenFile() {
  LoadDialog* dialog = loadDialog();
  const bool chosen = dialog && dialog->execute();
  // FileName is read here, before it is cleared below. With no dialog installed, or with the
  // dialog cancelled, chosen is false and the command ends without a load.
  const bool loaded = chosen && checkAndLoad(dialog->FileName);
  // FileName is cleared whether or not the load started.
  if (dialog) dialog->FileName.clear();
  if (!loaded) endWithoutLoad();
}

// The path as it was clicked: a save before it may have changed the list.
void reopen(const std::string& path) {
  // Unlike checkAndLoad, existence is tested before the format check, and the check uses Reopen's
  // wording.
  if (!fileExists(path)) {
    showFileNotFound();
    endWithoutLoad();
    return;
  }
  if (!passesCheck(path, CheckMessages::Reopen) || !LoadFile(path)) {
    endWithoutLoad();
    return;
  }
  const int index = recentFiles().find(path);
  // If the path is no longer listed, the list stays as it is.
  if (index < 0) return;
  recentFiles().exchangeWithFirst(index);
  documentHost().refreshRecentFiles();
}

}  // namespace

void OpenFile() { askSaveChanges(openChosenFile, endWithoutLoad); }

// No path length limit: the window hands over what the drop held.
void WMDropFiles(const std::vector<std::string>& paths) {
  // An empty drop, or an empty first path, ends at once without any question and without
  // endWithoutLoad.
  if (paths.empty() || paths.front().empty()) return;
  // The path is copied, so the lambda keeps it even when the save's completion runs goOn after
  // this call has returned.
  const std::string path = paths.front();
  askSaveChanges(
      [path] {
        if (!checkAndLoad(path)) endWithoutLoad();
      },
      endWithoutLoad);
}

void SubOpenItem1Click(int index) {
  // An index outside 0..3, or a click on an empty entry, does nothing.
  if (index < 0 || index >= RecentFiles::kCount || recentFiles().at(index).empty()) return;
  const std::string path = recentFiles().at(index);
  askSaveChanges([path] { reopen(path); }, endWithoutLoad);
}

void RevertItemClick() {
  const platform::BoxButton answer = askLoadQuestion(
      platform::BoxIcon::Warning, "Are you sure you wish to revert to the original sample?",
      {platform::BoxButton::Yes, platform::BoxButton::No});
  // The path is read only after the question has closed.
  const std::string path = doc::CurrentFile;
  if (answer != platform::BoxButton::Yes || !checkAndLoad(path)) endWithoutLoad();
  // The dialog's name is reset to "*.wav" in every case, whether the revert was declined, failed
  // or started.
  if (LoadDialog* dialog = loadDialog()) dialog->FileName = "*.wav";
}

}  // namespace analysis
