#include "analysis/LoadFile.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "analysis/Document.h"
#include "analysis/DocumentHost.h"
#include "analysis/LoadFileDate.h"
#include "analysis/LoadQuestions.h"
#include "analysis/RiffFile.h"
#include "analysis/openthread.h"
#include "platform/Dialogs.h"

namespace analysis {

// The command line and the reload come here without a check of their own, and a file
// can change after any check: so the check runs here, and it also reads FileReadOnly.
bool LoadFile(const std::string& path) {
  if (!passesCheck(path, CheckMessages::Open)) return false;

  DocumentHost& host = documentHost();
  doc::FileDate = fileStamp(path);
  doc::PendingFileName = path;
  host.SetBusy();
  doc::Busy = true;
  host.setStatusText(1, "Loading...");
  host.blankWaveImage();
  host.restoreCursorColumn();

  auto thread = std::make_unique<ttload>();
  thread->setPriority(0);
  thread->OnTerminate = LoadDone;
  thread->FreeOnTerminate = true;
  doc::WorkerThread = thread.get();
  // From here the thread owns itself and is freed after LoadDone.
  thread.release()->start();
  return true;
}

void LoadDone() { documentHost().relayoutWorkArea(); }

bool LoadCommandLineFile(const std::string& argument) {
  std::error_code error;
  const std::filesystem::path absolute =
      argument.empty() ? std::filesystem::path() : std::filesystem::absolute(argument, error);
  // What a drop would refuse (a folder, a device, a FIFO, nothing at all) is no attempt.
  if (argument.empty() || error || !opensAsRegularFile(absolute.string())) {
    askLoadQuestion(platform::BoxIcon::Warning, "Error opening file - check path!");
    return false;
  }
  return LoadFile(absolute.lexically_normal().string());
}

}  // namespace analysis
