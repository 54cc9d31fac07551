#include "export/SaveThread.h"

#include "analysis/Document.h"
#include "export/SaveBody.h"

namespace exporting {

SaveThread::SaveThread(SaveJob job) : job_(std::move(job)) {}

void SaveThread::execute() { result_ = runSave(job_); }

platform::Thread* startSaveThread(std::unique_ptr<SaveThread> thread,
                                  std::function<void(const SaveResult&)> done) {
  SaveThread* const started = thread.release();
  started->setPriority(0);
  started->OnTerminate = [started, done = std::move(done)] {
    if (done) done(started->result());
  };
  started->FreeOnTerminate = true;
  doc::WorkerThread = started;
  started->start();
  return started;
}

}  // namespace exporting
