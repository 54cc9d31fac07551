/*
 * Starts save workers: the thread owns and frees itself, and its end handler runs with the
 * finished result.
 */
#include "export/SaveThread.h"

#include "analysis/Document.h"

namespace exporting {

platform::Thread* startWorkerThread(std::unique_ptr<platform::Thread> thread,
                                    std::function<void()> done) {
  // The thread is released from the unique_ptr because it frees itself once done
  // (FreeOnTerminate). The handler and the free flag are set before start(), so the thread cannot
  // finish without them.
  platform::Thread* const started = thread.release();
  started->setPriority(0);
  started->OnTerminate = std::move(done);
  started->FreeOnTerminate = true;
  doc::WorkerThread = started;
  started->start();
  return started;
}

platform::Thread* startSaveThread(std::unique_ptr<SaveThread> thread,
                                  std::function<void(const SaveResult&)> done) {
  // The pointer is taken before the move empties the unique_ptr, and the end handler reads the
  // result through it.
  const SaveThread* const started = thread.get();
  return startWorkerThread(std::move(thread), [started, done = std::move(done)] {
    if (done) done(started->result());
  });
}

}  // namespace exporting
