#include "analysis/FocusReload.h"

#include <filesystem>

#include "analysis/Document.h"
#include "analysis/DocumentHost.h"
#include "analysis/DocumentResets.h"
#include "analysis/LoadFile.h"
#include "analysis/LoadFileDate.h"
#include "analysis/LoadQuestions.h"
#include "analysis/WavParser.h"
#include "platform/Dialogs.h"
#include "platform/MainLoop.h"

namespace analysis {

bool DeviceWasOpen = false;

namespace {

// A check waits for Busy to clear or for a question to close.
bool checkPutOff = false;
// The reload question, or the save it led to, is running: never two at once.
bool reloadRunning = false;

void finishReload(bool loaded) {
  reloadRunning = false;
  if (!loaded) endWithoutLoad();
}

// The reload itself; a modified document goes through the save question first.
void reloadFile() {
  const std::string path = doc::CurrentFile;
  askSaveChanges([path] { finishReload(LoadFile(path)); }, [] { finishReload(false); });
}

bool fileChanged() {
  // "Untitled" names no file: a pasted document has nothing on disk to compare with.
  if (!std::filesystem::path(doc::CurrentFile).is_absolute()) return false;
  const doc::FileStamp now = fileStamp(doc::CurrentFile);
  // A file that is gone or that we cannot parse is left alone: the document stays.
  return now.exists && now != doc::FileDate && CheckWaveFile(doc::CurrentFile) != 2;
}

void checkFile() {
  if (!doc::FileLoaded || !HasFile()) return;
  if (!fileChanged()) {
    endWithoutLoad();
    return;
  }
  reloadRunning = true;
  const platform::BoxButton answer =
      askLoadQuestion(platform::BoxIcon::Warning, "File has changed! Reload?",
                      {platform::BoxButton::Yes, platform::BoxButton::No});
  if (answer != platform::BoxButton::Yes) {
    finishReload(false);
    return;
  }
  reloadFile();
}

void runPutOffCheck() {
  if (!checkPutOff || reloadRunning) return;
  // Busy again, or a question is open: the next ClearBusy or closed box brings it back.
  if (doc::Busy || loadQuestionOpen()) return;
  checkPutOff = false;
  checkFile();
}

}  // namespace

void AppDeActivate() {
  if (!HasFile()) return;
  DocumentHost& host = documentHost();
  // A check still waiting compares with the date from before it was put off.
  if (!checkPutOff) doc::FileDate = fileStamp(doc::CurrentFile);
  DeviceWasOpen = host.playerOpen();
  if (DeviceWasOpen) {
    host.stopPlayback();
    host.closePlayer();
  }
  doc::LoopPlaying = false;
  host.stopCursorTimer();
  doc::CursorRunning = false;
  host.setCursorTimerInterval(5);
}

void AppActivate() {
  if (reloadRunning || checkPutOff) return;
  if (!doc::FileLoaded || documentHost().playerOpen() || !DeviceWasOpen) return;
  if (doc::Busy || loadQuestionOpen()) {
    checkPutOff = true;
    return;
  }
  checkFile();
}

void BusyCleared() {
  if (checkPutOff) platform::mainloop::post(runPutOffCheck);
}

void ResetFocusReload() {
  DeviceWasOpen = false;
  checkPutOff = false;
  reloadRunning = false;
}

}  // namespace analysis
