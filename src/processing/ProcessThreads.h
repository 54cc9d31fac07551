#pragma once
// The four processing threads. Each runs the frame over one job built on the main thread
// before it starts, keeps the result for its completion handler (OnTerminate, main
// thread) and shows the failure text itself; it touches no window and no player.

#include <functional>
#include <memory>
#include <utility>

#include "platform/Dialogs.h"
#include "platform/MemoryStream.h"
#include "platform/Thread.h"
#include "processing/ProcessFrame.h"

namespace processing {

extern const char* const kProcessFailedText;

// A command's thread over the sample and its work copy, built with everything it reads:
// `run` does the job, the result is kept for OnTerminate, and a failure shows the
// command's text from the thread (the box runs on the main thread while it waits).
template <class Job, class Result, class Sample, Result (*work)(const Job&, Sample&, WorkStore&)>
class CommandThread : public platform::Thread {
 public:
  CommandThread(Job job, Sample& sample, WorkStore& copy)
      : job_(std::move(job)), sample_(sample), copy_(copy) {}
  const Job& job() const { return job_; }
  // Complete once the thread has finished; read it in OnTerminate.
  Result& result() { return result_; }
  const Result& result() const { return result_; }
  // The work ran (read in OnTerminate).
  bool ran() const { return ran_; }

 protected:
  virtual const char* failureText() const = 0;
  // Runs on the thread after the work, before any box.
  virtual void afterWork() {}
  void execute() override {
    ran_ = true;
    result_ = work(job_, sample_, copy_);
    afterWork();
    if (!result_.succeeded()) platform::messageBox(platform::BoxIcon::Error, failureText());
  }

 private:
  const Job job_;
  Sample& sample_;
  WorkStore& copy_;
  Result result_;
  bool ran_ = false;
};

class ProcessThread : public CommandThread<ProcessJob, ProcessResult, platform::MemoryStream, runProcess> {
 public:
  using CommandThread::CommandThread;

 protected:
  const char* failureText() const override { return kProcessFailedText; }
};

// One class per command, so each keeps its own name; the job's kind selects the work.
class TNormThread final : public ProcessThread {
  using ProcessThread::ProcessThread;
};
class TQuantThread final : public ProcessThread {
  using ProcessThread::ProcessThread;
};
class TInvertThread final : public ProcessThread {
  using ProcessThread::ProcessThread;
};
class TChannelThread final : public ProcessThread {
  using ProcessThread::ProcessThread;
};

// The thread for a job's kind.
std::unique_ptr<ProcessThread> makeProcessThread(const ProcessJob& job,
                                                 platform::MemoryStream& sample, WorkStore& work);

// The last thread a processing command started.
extern platform::ThreadRef ProcessingThread;

// Starts a command's thread as the save commands do: normal priority, `done(thread)` as
// its end handler, freed when done, kept in ProcessingThread, and only then run. A thread
// the system would not start never ran its work (`ran()`): its box is shown then.
template <class CommandThread, class Done>
void startCommandThread(std::unique_ptr<CommandThread> thread, const char* failureText,
                        Done done) {
  CommandThread* const started = thread.release();
  started->setPriority(0);
  started->OnTerminate = [started, failureText, done = std::move(done)] {
    if (!started->ran()) platform::messageBox(platform::BoxIcon::Error, failureText);
    done(*started);
  };
  started->FreeOnTerminate = true;
  ProcessingThread = started;
  started->start();
}

// One of the four frame threads, `done` with its result.
void startProcessThread(std::unique_ptr<ProcessThread> thread,
                        std::function<void(const ProcessResult&)> done);

}  // namespace processing
