#pragma once
// The save threads: each runs its job's body and keeps the result for its completion
// handler, which runs on the main thread (OnTerminate).

#include <functional>
#include <memory>

#include "export/SaveJob.h"
#include "platform/Thread.h"

namespace exporting {

class SaveThread : public platform::Thread {
 public:
  explicit SaveThread(SaveJob job);
  const SaveJob& job() const { return job_; }
  // Complete once the thread has finished; read it in OnTerminate.
  const SaveResult& result() const { return result_; }

 protected:
  void execute() override;

 private:
  const SaveJob job_;
  SaveResult result_;
};

// Starts a worker as every save command does: normal priority, `done` as its end
// handler, freed when done, stored in WorkerThread.
platform::Thread* startWorkerThread(std::unique_ptr<platform::Thread> thread,
                                    std::function<void()> done);

// startWorkerThread with `done` handed the finished thread itself.
template <class Worker>
platform::Thread* startWorkerThreadOf(std::unique_ptr<Worker> thread,
                                      std::function<void(const Worker&)> done) {
  const Worker* const started = thread.get();
  return startWorkerThread(std::move(thread), [started, done = std::move(done)] {
    if (done) done(*started);
  });
}

// Starts a thread as every save command does: normal priority, `done` as its end
// handler with the result, freed when done, stored in WorkerThread.
platform::Thread* startSaveThread(std::unique_ptr<SaveThread> thread,
                                  std::function<void(const SaveResult&)> done);

}  // namespace exporting
