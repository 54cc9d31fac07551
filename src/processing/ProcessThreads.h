#pragma once
// The four processing threads. Each runs the frame over one job built on the main thread
// before it starts, keeps the result for its completion handler (OnTerminate, main
// thread) and shows the failure text itself; it touches no window and no player.

#include <functional>
#include <memory>

#include "platform/MemoryStream.h"
#include "platform/Thread.h"
#include "processing/ProcessFrame.h"

namespace processing {

extern const char* const kProcessFailedText;

class ProcessThread : public platform::Thread {
 public:
  ProcessThread(ProcessJob job, platform::MemoryStream& sample, WorkStore& work)
      : job_(job), sample_(sample), work_(work) {}
  const ProcessJob& job() const { return job_; }
  // Complete once the thread has finished; read it in OnTerminate.
  const ProcessResult& result() const { return result_; }
  // The work ran (read in OnTerminate).
  bool ran() const { return ran_; }

 protected:
  void execute() override;

 private:
  const ProcessJob job_;
  platform::MemoryStream& sample_;
  WorkStore& work_;
  ProcessResult result_;
  bool ran_ = false;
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

// Starts a thread as the save commands do: normal priority, `done` with the result as
// its end handler, freed when done, kept in ProcessingThread, and only then run.
void startProcessThread(std::unique_ptr<ProcessThread> thread,
                        std::function<void(const ProcessResult&)> done);

}  // namespace processing
