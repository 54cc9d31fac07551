#pragma once
// The plug-in processing thread: connects the plug-in, takes the copy of the whole
// sample (into the undo file or the run's own work file), and delivers the range block
// by block, from the sample where the output has not reached, else from the copy. The
// callback writes the output into the sample.
// Every way it ends is one outcome for the completion handler; it touches no window.

#include <cstdint>
#include <functional>

#include "platform/MemoryStream.h"
#include "platform/Thread.h"
#include "processing/ProcessFrame.h"
#include "processing/TDLib.h"

namespace processing {

extern const char* const kPluginConnectFailedText;
extern const char* const kPluginProcessFailedText;

struct DXProcJob {
  int64_t readPos = 0;     // first input byte
  int64_t bytes = 0;       // input bytes
  int64_t sampleSize = 0;  // the whole sample, for the copy
};

// With undo on, the snapshot's steps around the thread's copy, both on the main thread:
// `prepare` before it (nothing to undo while the undo file is rewritten) and
// `commit(bytes)` once the copy is whole.
struct DXSnapshot {
  std::function<void()> prepare;
  std::function<void(int64_t bytes)> commit;
};

enum class DXOutcome : uint8_t {
  Done,
  ConnectFailed,  // nothing touched: no copy, no output
  Failed,         // shown once; the sample must come back from the copy
  Cancelled,
};

class TDXProcThread final : public platform::Thread {
 public:
  // The copy is taken after Connect, so a failed connect keeps the undo level.
  TDXProcThread(const DXBridgeEntries& bridge, DXProcJob job, const platform::MemoryStream& sample,
                WorkStore& work, DXSnapshot snapshot = {})
      : bridge_(bridge), job_(job), sample_(sample), work_(work), snapshot_(std::move(snapshot)) {}

  // Read in OnTerminate.
  DXOutcome outcome() const { return outcome_; }
  // The whole sample is in the work copy (so it can come back from there).
  bool copyTaken() const { return copyTaken_; }

 protected:
  void execute() override;

 private:
  void* FetchBuffer();
  void ShowError();
  void ShowConnectError();
  bool takeCopy();
  bool readBlock(void* buffer, int64_t n, bool inPlace);
  DXOutcome deliverRange();

  const DXBridgeEntries& bridge_;
  const DXProcJob job_;
  const platform::MemoryStream& sample_;
  WorkStore& work_;
  const DXSnapshot snapshot_;
  DXOutcome outcome_ = DXOutcome::Failed;
  bool copyTaken_ = false;
  int64_t copySize_ = 0;
};

}  // namespace processing
