/*
 * Runs an undo-file job either inline or on a worker thread. runUndoFileJob reads, then writes,
 * then truncates, and reports which stages succeeded. startUndoFileThread wraps the job in a
 * self-freeing UndoFileWorker, records it in UndoFileThread and hands the result to done from
 * OnTerminate. dropUndoFileThread clears that callback before it waits, so a closing window
 * receives no call.
 */
#include "editor/UndoFileThread.h"

#include <memory>
#include <new>
#include <utility>

#include "platform/FileStream.h"

namespace editor {

platform::ThreadRef UndoFileThread;

namespace {

class UndoFileWorker final : public platform::Thread {
 public:
  explicit UndoFileWorker(UndoFileJob job) : job_(std::move(job)) {}
  UndoFileResult& result() { return result_; }

 protected:
  void execute() override { result_ = runUndoFileJob(std::move(job_)); }

 private:
  UndoFileJob job_;
  UndoFileResult result_;
};

}  // namespace

UndoFileResult runUndoFileJob(UndoFileJob job) {
  UndoFileResult result;
  result.restored = std::move(job.restored);
  platform::FileStream file(job.fd);
  if (job.read) {
    // A failed read returns with read still false, so nothing is written over the file's contents.
    if (job.fd < 0 || job.readSize < 0) return result;
    try {
      result.restored.resize(size_t(job.readSize));
    } catch (const std::bad_alloc&) {
      return result;
    }
    if (!file.readAt(0, result.restored.data(), job.readSize)) return result;
  }
  result.read = true;
  // Written over what the file held, then cut: its pages are reused, not given back.
  result.written = job.fd >= 0 && file.writeAt(0, job.bytes, job.size) && file.truncate(job.size);
  return result;
}

void startUndoFileThread(UndoFileJob job, std::function<void(UndoFileResult&)> done) {
  // Freed by its own end, as FreeOnTerminate says.
  UndoFileWorker* const worker = std::make_unique<UndoFileWorker>(std::move(job)).release();
  worker->OnTerminate = [worker, done = std::move(done)] { done(worker->result()); };
  worker->FreeOnTerminate = true;
  UndoFileThread = worker;
  worker->start();
}

void dropUndoFileThread() {
  platform::Thread* const running = UndoFileThread.get();
  if (!running) return;
  running->OnTerminate = nullptr;
  running->waitFor();
  UndoFileThread.reset();
}

}  // namespace editor
