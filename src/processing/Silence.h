#pragma once
// The strip-silence thread: the sample copied into the work stream, scanned there, and
// rebuilt aside without its quiet runs. It writes no document, undo or window state:
// the result goes back through OnTerminate and the completion handler commits it.

#include <cstdint>
#include <optional>

#include "platform/MemoryStream.h"
#include "processing/ProcessFrame.h"
#include "processing/ProcessThreads.h"
#include "processing/StripSilence.h"

namespace processing {

extern const char* const kStripFailedText;

struct SilenceJob {
  int64_t sampleSize = 0;
  SilenceScan scan;
  Rebuild rebuild;
  bool smooth = false;  // the Smooth item's tick: mode 0 then refines the join points
};

struct SilenceResult {
  bool ok = false;
  std::optional<Rebuilt> rebuilt;  // none when no run was found
  bool analysisPending = false;
  bool refineOnly = false;
  bool succeeded() const { return ok; }
};

// The work alone, as the thread runs it. Never throws.
SilenceResult runSilence(const SilenceJob& job, const platform::MemoryStream& sample,
                         WorkStore& work);

// On the main thread, after a strip that succeeded: the new sample, its size and point
// table when runs were removed; in every case zoom 1 over the whole sample, the locators
// at its ends, and the analysis the mode asks for.
// The new sample's bytes are moved out of `result`.
void applyStripResult(SilenceResult& result);

class Silence final
    : public CommandThread<SilenceJob, SilenceResult, const platform::MemoryStream, runSilence> {
 public:
  using CommandThread::CommandThread;

 protected:
  const char* failureText() const override { return kStripFailedText; }
};

}  // namespace processing
