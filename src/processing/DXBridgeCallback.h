#pragma once
// The host library's output callback. It may run on the thread that delivers or on one
// of the library's own, so it reaches its targets under a lock and hands the progress
// figure to the main thread. Processing: blocks go into the sample from DXWritePos on.
// Preview: blocks go to the preview writer, mono doubled into stereo frames.

#include <cstdint>
#include <functional>
#include <memory>

#include "processing/TDLib.h"

namespace platform {
class MemoryStream;
}

namespace processing {

// Where the preview's processed audio goes (the window's writer) and its CPU meter.
class PreviewSink {
 public:
  virtual ~PreviewSink() = default;
  virtual void write(const void* data, int64_t bytes) = 0;
  virtual void takeCpuSample() = 0;
};

struct CallbackTargets {
  const DXBridgeEntries* bridge = nullptr;  // GetNumOutChans
  platform::MemoryStream* sample = nullptr;  // processing output
  // The gauge, on the main thread; called only when the percentage changes.
  std::function<void(int percent)> showProgress;
  PreviewSink* preview = nullptr;
};

// Main thread, with no callback running (before SetCallback's use or after StopGraph):
// the targets the next blocks go to. Empty targets drop every block.
void setCallbackTargets(CallbackTargets targets);

int16_t DXBridgeCallback(const void* data, int32_t bytes);

// Around one Deliver call of the processing thread: whether its blocks came back through
// the callback on this thread before Deliver returned, and none has come from any other
// thread since the targets were set. Only then no output is still on its way, and the
// input not yet delivered is still as it was wherever the output has not reached.
class InlineDelivery {
 public:
  InlineDelivery();
  ~InlineDelivery();
  InlineDelivery(const InlineDelivery&) = delete;
  InlineDelivery& operator=(const InlineDelivery&) = delete;
  bool cameBackInline() const;

 private:
  int64_t before_;
};

}  // namespace processing
