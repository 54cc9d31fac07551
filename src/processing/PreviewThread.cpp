/*
 * Computes the frame-aligned loop region and runs the preview: after a successful Connect it marks
 * preview mode, delivers the region block by block and rewinds to its start each time it runs out,
 * until terminated.
 */
#include "processing/PreviewThread.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/Dialogs.h"
#include "processing/DXProcThread.h"
#include "processing/DXState.h"

namespace processing {

PreviewRegion previewRegion(int64_t left, int64_t right, int64_t sampleSize) {
  PreviewRegion region;
  // Start and length are each rounded down to 4-byte frames: left 5, right 21 give first 4 and 16
  // bytes, and the length is then cut to what the sample holds after first.
  region.first = std::clamp<int64_t>(left & ~int64_t(3), 0, std::max<int64_t>(sampleSize, 0));
  region.bytes = std::clamp<int64_t>((right - left) & ~int64_t(3), 0, sampleSize - region.first);
  region.bytes &= ~int64_t(3);
  if (region.bytes < 4) region.bytes = 0;
  return region;
}

void TPreviewThread::execute() {
  DXFailed = 0;
  if (bridge_.Connect() < 0) {
    DXFailed = 1;
    synchronize(
        [] { platform::messageBox(platform::BoxIcon::Warning, kPluginConnectFailedText); });
    return;
  }
  bridge_.StartGraph();
  DXPreviewMode = 1;
  while (!terminated()) {
    while (DXBytesLeft > 0 && !terminated()) {
      bool done = false;
      try {
        done = step();
      } catch (...) {
        done = false;
      }
      if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    DXReadPos = region_.first;
    DXBytesLeft = region_.bytes;
  }
}

// One block delivered, or a reconnect; false when nothing could be done.
bool TPreviewThread::step() {
  const int32_t outChannels = bridge_.GetNumOutChans();
  if (outChannels != DXChannels) {
    // The output's channel count changed: reconnect and take the new count before delivering,
    // since the callback drops blocks until DXChannels matches.
    bridge_.ReConnectSink();
    DXChannels = uint8_t(bridge_.GetNumOutChans());
    return true;
  }
  void* buffer = bridge_.GetDevBuf();
  if (!buffer) return false;
  const int64_t n = std::min<int64_t>(std::max(bridge_.GetBufferSize(), 0), DXBytesLeft);
  DXChunkBytes = n;
  if (n <= 0 || sample_.readAt(DXReadPos, buffer, n) != n) return false;
  bridge_.Deliver(int16_t(n));
  DXReadPos += n;
  DXBytesLeft -= n;
  return true;
}

}  // namespace processing
