#include "processing/ProcessThreads.h"

#include "platform/Dialogs.h"

namespace processing {

const char* const kProcessFailedText =
    "A processing error has occured!\r\n\r\nPlease check that there is sufficient disk space "
    "available for temporary \r\nfiles.";

platform::ThreadRef ProcessingThread;

void ProcessThread::execute() {
  ran_ = true;
  result_ = runProcess(job_, sample_, work_);
  // From this thread the box runs on the main thread while we wait.
  if (!result_.succeeded()) platform::messageBox(platform::BoxIcon::Error, kProcessFailedText);
}

std::unique_ptr<ProcessThread> makeProcessThread(const ProcessJob& job,
                                                 platform::MemoryStream& sample, WorkStore& work) {
  switch (job.kind) {
    case ProcessKind::Normalise:
      return std::make_unique<TNormThread>(job, sample, work);
    case ProcessKind::Quantise:
      return std::make_unique<TQuantThread>(job, sample, work);
    case ProcessKind::Convert:
      return std::make_unique<TChannelThread>(job, sample, work);
    case ProcessKind::Invert:
      break;
  }
  return std::make_unique<TInvertThread>(job, sample, work);
}

void startProcessThread(std::unique_ptr<ProcessThread> thread,
                        std::function<void(const ProcessResult&)> done) {
  ProcessThread* const started = thread.release();
  started->setPriority(0);
  started->OnTerminate = [started, done = std::move(done)] {
    // A thread the system would not start never ran its work: its box is shown here.
    if (!started->ran()) platform::messageBox(platform::BoxIcon::Error, kProcessFailedText);
    if (done) done(started->result());
  };
  started->FreeOnTerminate = true;
  ProcessingThread = started;
  started->start();
}

}  // namespace processing
