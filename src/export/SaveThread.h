#pragma once
// The save threads: each runs its job's body and keeps the result for its completion
// handler, which runs on the main thread (OnTerminate).

#include <functional>
#include <memory>
#include <utility>

#include "export/SaveBody.h"
#include "export/SaveJob.h"
#include "platform/Thread.h"

namespace exporting {

// A worker built from its job alone: `work` does the job on the thread and the result is
// kept for the completion handler.
template <class Job, class Result, Result (*work)(const Job&)>
class JobThread : public platform::Thread {
 public:
  explicit JobThread(Job job) : job_(std::move(job)) {}
  const Job& job() const { return job_; }
  // Complete once the thread has finished; read it in OnTerminate.
  const Result& result() const { return result_; }

 protected:
  void execute() override { result_ = work(job_); }

 private:
  const Job job_;
  Result result_;
};

class SaveThread : public JobThread<SaveJob, SaveResult, runSave> {
 public:
  using JobThread::JobThread;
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
