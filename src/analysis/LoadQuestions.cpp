/*
 * Every message box of the load goes through askLoadQuestion, which counts the boxes that are
 * open. The save question, the check messages and the not-found message are built on it.
 * endWithoutLoad restores a loaded document's player.
 */
#include "analysis/LoadQuestions.h"

#include "analysis/Document.h"
#include "analysis/DocumentHost.h"
#include "analysis/DocumentResets.h"
#include "analysis/FocusReload.h"
#include "analysis/WavParser.h"
#include "platform/Dialogs.h"

namespace analysis {

using platform::BoxButton;
using platform::BoxIcon;

namespace {
int openQuestions = 0;
}

BoxButton askLoadQuestion(BoxIcon icon, const std::string& text, std::vector<BoxButton> buttons,
                          const std::string& caption) {
  // The guard's destructor also runs when messageBox throws, so the count cannot stay raised. With
  // nested boxes the count goes 2 to 1 without a call, and 1 to 0 calls BusyCleared.
  struct Open {
    Open() { ++openQuestions; }
    // A reload check that waited for this box gets its turn.
    ~Open() {
      if (--openQuestions == 0) BusyCleared();
    }
  } open;
  return platform::messageBox(icon, text, std::move(buttons), caption);
}

bool loadQuestionOpen() { return openQuestions > 0; }

void askSaveChanges(std::function<void()> goOn, std::function<void()> stopped) {
  DocumentHost& host = documentHost();
  // With no file loaded, no modified mark in the caption, or the prompt off, goOn runs at once and
  // no question is asked.
  if (!(doc::FileLoaded && HasModifiedMark(host.caption()) && host.promptOnClose())) {
    goOn();
    return;
  }
  const BoxButton answer =
      askLoadQuestion(BoxIcon::None, "Save changes to " + doc::CurrentFile + "?",
                      {BoxButton::Yes, BoxButton::No, BoxButton::Cancel}, "Current File Not Saved");
  if (answer == BoxButton::No) {
    goOn();
    return;
  }
  // Any answer other than Yes or No, for example Cancel, calls stopped.
  if (answer != BoxButton::Yes) {
    stopped();
    return;
  }
  // Both callbacks move into the save's completion, which picks one of them by the save's result.
  host.save([goOn = std::move(goOn), stopped = std::move(stopped)](bool saved) {
    if (saved)
      goOn();
    else
      stopped();
  });
}

void showCheckFailure(int result, CheckMessages messages) {
  // Result 0 shows nothing. Result 1 gives a type message worded by the command. Any other value
  // gives the error box.
  if (result == 0) return;
  if (result == 1) {
    askLoadQuestion(BoxIcon::Warning,
                    messages == CheckMessages::Open ? kUnrecognisedType : kIncorrectFormat);
    return;
  }
  askLoadQuestion(BoxIcon::Error, kUnableToLoad);
}

bool passesCheck(const std::string& path, CheckMessages messages) {
  const int result = CheckWaveFile(path);
  showCheckFailure(result, messages);
  return result == 0;
}

void showFileNotFound() { askLoadQuestion(BoxIcon::Warning, kFileNotFound); }

std::string incompleteFileText(int64_t present, int64_t declared) {
  return "File is incomplete: " + std::to_string(present) + " of " + std::to_string(declared) +
         " bytes of sound data are present.";
}

void endWithoutLoad() {
  DocumentHost& host = documentHost();
  // The player is reopened only for a loaded document whose player is closed.
  if (doc::FileLoaded && !host.playerOpen()) host.openPlayer();
}

}  // namespace analysis
