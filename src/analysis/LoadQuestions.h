#pragma once
// What the open commands share: the save question before a document is replaced, the
// messages of a failed format check, and the player's device when nothing was loaded.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Dialogs.h"

namespace analysis {

inline constexpr char kUnableToLoad[] =
    "Unable to load file;\r\n\r\nFile is corrupted or is in an unrecognised format.";
inline constexpr char kUnrecognisedType[] =
    "File type is unrecognised;\r\nMust be 16bit uncompressed format";
inline constexpr char kIncorrectFormat[] = "File is incorrect format\r\n";
inline constexpr char kFileNotFound[] = "File not found - file may have been moved or deleted";
// "File is incomplete: N of M bytes of sound data are present."
std::string incompleteFileText(int64_t present, int64_t declared);

// A message box of the load's: while it is open, loadQuestionOpen() holds and the
// focus reload waits, so two questions never stand at once.
platform::BoxButton askLoadQuestion(
    platform::BoxIcon icon, const std::string& text,
    std::vector<platform::BoxButton> buttons = {platform::BoxButton::Ok},
    const std::string& caption = {});
bool loadQuestionOpen();

// With the modified mark and the prompt on, asks "Save changes to …?". goOn runs after
// No, without the question, or from the save's completion when the save succeeded;
// stopped runs after Cancel or a save that failed, so no edit is lost unasked.
void askSaveChanges(std::function<void()> goOn, std::function<void()> stopped);

// Which command's words a failed check gets.
enum class CheckMessages { Open, Reopen };
// CheckWaveFile; true for a file we open, else its message is shown.
bool passesCheck(const std::string& path, CheckMessages messages);
// The message for a check result other than 0.
void showCheckFailure(int result, CheckMessages messages);
void showFileNotFound();

// A command that ends without a load gives an open document its device back, which the
// open dialog or the reload may have closed.
void endWithoutLoad();

}  // namespace analysis
