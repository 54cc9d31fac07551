#include "processing/DXProcThread.h"

#include <algorithm>
#include <cstring>

#include "platform/Dialogs.h"
#include "processing/DXBridgeCallback.h"
#include "processing/DXState.h"

namespace processing {

const char* const kPluginConnectFailedText =
    "An error occured when trying to connect to the plugin - no preview is \r\npossible.\r\n\r\n"
    "This plugin may be unable to process this data type.\r\n";
const char* const kPluginProcessFailedText = "An processing error occurred!";

void TDXProcThread::execute() {
  outcome_ = DXOutcome::Failed;
  try {
    DXFailed = 0;
    if (bridge_.Connect() < 0) {
      DXFailed = 1;
      outcome_ = DXOutcome::ConnectFailed;
      ShowConnectError();
      return;
    }
    bridge_.StartGraph();
    if (!takeCopy()) {
      ShowError();
      return;
    }
    outcome_ = deliverRange();
  } catch (...) {
    outcome_ = DXOutcome::Failed;
    ShowError();
  }
}

// The copy is written through the descriptor (no buffer of ours), so a crash in the
// plug-in from here on leaves the sample as it was on disk. It is made here, not on the
// main thread, so the window goes on painting however long the sample.
bool TDXProcThread::takeCopy() {
  if (snapshot_.prepare) synchronize(snapshot_.prepare);
  const int64_t size = std::clamp<int64_t>(job_.sampleSize, 0, sample_.size());
  if (!copyToWork(sample_, 0, size, work_)) return false;
  if (snapshot_.commit) synchronize([&] { snapshot_.commit(size); });
  copySize_ = size;
  copyTaken_ = true;
  DXWritePos = 0;
  return true;
}

// A block the output has not reached yet is read from the sample itself, the same bytes
// as the copy's; behind the output, or once a block may still be on its way, from the copy.
bool TDXProcThread::readBlock(void* buffer, int64_t n, bool inPlace) {
  const int64_t at = DXReadPos;
  if (inPlace && DXWritePos <= at && at + n <= copySize_ && at + n <= sample_.size()) {
    std::memcpy(buffer, sample_.data() + at, size_t(n));
    return true;
  }
  return work_.readAt(at, buffer, n);
}

DXOutcome TDXProcThread::deliverRange() {
  bool inPlace = true;
  while (DXBytesLeft > 0 && !terminated()) {
    void* buffer = FetchBuffer();
    if (!buffer) {
      ShowError();
      return DXOutcome::Failed;
    }
    const int64_t n = std::min<int64_t>(std::max(bridge_.GetBufferSize(), 0), DXBytesLeft);
    DXChunkBytes = n;
    if (n <= 0 || !readBlock(buffer, n, inPlace)) {
      ShowError();
      return DXOutcome::Failed;
    }
    int32_t r = 0;
    {
      const InlineDelivery delivery;
      try {
        r = bridge_.Deliver(int16_t(n));
      } catch (...) {
        r = 0;
      }
      inPlace = inPlace && delivery.cameBackInline();
    }
    if (terminated()) break;
    DXReadPos += n;
    DXBytesLeft -= n;
    if (r < 0 || DXWriteFailed) {
      ShowError();
      return DXOutcome::Failed;
    }
  }
  return terminated() ? DXOutcome::Cancelled : DXOutcome::Done;
}

void* TDXProcThread::FetchBuffer() { return bridge_.GetDevBuf(); }

void TDXProcThread::ShowError() {
  synchronize([] { platform::messageBox(platform::BoxIcon::Error, kPluginProcessFailedText); });
}

void TDXProcThread::ShowConnectError() {
  synchronize(
      [] { platform::messageBox(platform::BoxIcon::Warning, kPluginConnectFailedText); });
}

}  // namespace processing
