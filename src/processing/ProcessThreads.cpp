/*
 * Defines the shared failure text and the last-thread handle, picks the thread class for a job's
 * kind, and starts a frame thread through startCommandThread, handing its result to the caller.
 */
#include "processing/ProcessThreads.h"

#include "platform/Dialogs.h"

namespace processing {

const char* const kProcessFailedText =
    "A processing error has occured!\r\n\r\nPlease check that there is sufficient disk space "
    "available for temporary \r\nfiles.";

platform::ThreadRef ProcessingThread;

std::unique_ptr<ProcessThread> makeProcessThread(const ProcessJob& job,
                                                 platform::MemoryStream& sample, WorkStore& work) {
  // Invert, and any value outside the enum, fall through to TInvertThread.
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
  startCommandThread(std::move(thread), kProcessFailedText,
                     [done = std::move(done)](const ProcessThread& finished) {
                       // done may be empty, and the result is then dropped; a thread that never
                       // ran still gets its box from startCommandThread.
                       if (done) done(finished.result());
                     });
}

}  // namespace processing
