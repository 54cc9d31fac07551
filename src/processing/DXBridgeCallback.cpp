/*
 * Routes each block the host library hands back to the sample at DXWritePos or to the preview
 * sink, chosen per block by DXPreviewMode. One process-wide Shared record, guarded by its mutex,
 * holds the targets, the gauge and the mono-doubling scratch; setCallbackTargets replaces it
 * between runs. Two thread-local values let InlineDelivery tell whether a Deliver call's output
 * came back on the delivering thread itself.
 */
#include "processing/DXBridgeCallback.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/MainLoop.h"
#include "platform/MemoryStream.h"
#include "processing/DXState.h"
#include "processing/PluginRunResult.h"

namespace processing {

namespace {

// Mono input bytes doubled per pass, so the scratch vector stays within 32768 samples: 70000 bytes
// go as 32768, 32768 and 4464 and are written as 65536, 65536 and 8928.
constexpr int64_t kDoublePiece = 32768;

struct Shared {
  std::mutex lock;
  CallbackTargets targets;
  // The gauge of the current run; posted calls see it gone after the run.
  std::shared_ptr<std::function<void(int)>> progress;
  int lastPercent = -1;
  std::vector<int16_t> doubled;
  std::atomic<bool> cameElsewhere{false};
};

// The processing thread's Deliver call under way, and the blocks it got back inline.
thread_local bool delivering = false;
thread_local int64_t inlineBlocks = 0;

Shared& shared() {
  static Shared state;
  return state;
}

void postProgress(Shared& s) {
  const int percent = pluginProgressPercent(DXRangeTotal, DXBytesLeft);
  if (percent == s.lastPercent || !s.progress) return;
  s.lastPercent = percent;
  // The posted call holds only a weak reference, so once setCallbackTargets replaces the gauge,
  // figures still queued find it gone and show nothing.
  std::weak_ptr<std::function<void(int)>> gauge = s.progress;
  platform::mainloop::post([gauge, percent] {
    if (auto show = gauge.lock(); show && *show) (*show)(percent);
  });
}

void processBlock(Shared& s, const void* data, int64_t bytes) {
  postProgress(s);
  if (!s.targets.sample) return;
  try {
    s.targets.sample->writeAt(DXWritePos, data, bytes);
    DXWritePos += bytes;
  } catch (...) {
    DXWriteFailed = 1;
  }
}

void previewBlock(Shared& s, const void* data, int64_t bytes) {
  PreviewSink* sink = s.targets.preview;
  if (sink) sink->takeCpuSample();
  const int32_t outChannels = s.targets.bridge ? s.targets.bridge->GetNumOutChans() : 0;
  // Blocks are dropped while the output's channel count differs from DXChannels, until the preview
  // thread reconnects and updates it; the CPU sample is still taken.
  if (!sink || outChannels != DXChannels) return;
  if (outChannels != 1) {
    sink->write(data, bytes);
    return;
  }
  const auto* in = static_cast<const uint8_t*>(data);
  for (int64_t at = 0; at < bytes; at += kDoublePiece) {
    const int64_t n = std::min(kDoublePiece, bytes - at) / 2;
    s.doubled.resize(size_t(n) * 2);
    for (int64_t i = 0; i < n; ++i) {
      int16_t x;
      std::memcpy(&x, in + at + i * 2, 2);
      s.doubled[size_t(i) * 2] = x;
      s.doubled[size_t(i) * 2 + 1] = x;
    }
    sink->write(s.doubled.data(), n * 4);
  }
}

}  // namespace

void setCallbackTargets(CallbackTargets targets) {
  Shared& s = shared();
  const std::lock_guard hold(s.lock);
  s.progress = targets.showProgress
                   ? std::make_shared<std::function<void(int)>>(std::move(targets.showProgress))
                   : nullptr;
  s.targets = std::move(targets);
  s.lastPercent = -1;
  s.cameElsewhere = false;
}

int16_t DXBridgeCallback(const void* data, int32_t bytes) {
  if (!data || bytes <= 0) return 0;
  try {
    Shared& s = shared();
    // One lock for every thread the library calls from, so blocks reach the sample or the writer
    // one at a time and in call order.
    const std::lock_guard hold(s.lock);
    if (delivering)
      ++inlineBlocks;
    else
      s.cameElsewhere = true;
    if (DXPreviewMode == 1)
      previewBlock(s, data, bytes);
    else
      processBlock(s, data, bytes);
  } catch (...) {
    // Nothing may leave the callback into the library.
    if (DXPreviewMode == 0) DXWriteFailed = 1;
  }
  return 0;
}

InlineDelivery::InlineDelivery() : before_(inlineBlocks) { delivering = true; }

InlineDelivery::~InlineDelivery() { delivering = false; }

bool InlineDelivery::cameBackInline() const {
  // A single callback from another thread since setCallbackTargets makes every later answer false.
  return inlineBlocks > before_ && !shared().cameElsewhere;
}

}  // namespace processing
