#pragma once
// The preview thread: connects the plug-in and feeds it the loop region again and again
// until terminated; the callback plays what comes back. A plug-in that changes its
// output's channel count is reconnected first. A step that fails or finds no buffer
// backs off a millisecond and tries again.

#include <cstdint>

#include "platform/MemoryStream.h"
#include "platform/Thread.h"
#include "processing/TDLib.h"

namespace processing {

// Whole frames of the loop region, clamped to the sample; empty under 4 bytes.
struct PreviewRegion {
  int64_t first = 0;
  int64_t bytes = 0;
};
PreviewRegion previewRegion(int64_t left, int64_t right, int64_t sampleSize);

class TPreviewThread final : public platform::Thread {
 public:
  TPreviewThread(const DXBridgeEntries& bridge, const platform::MemoryStream& sample,
                 PreviewRegion region)
      : bridge_(bridge), sample_(sample), region_(region) {}

 protected:
  void execute() override;

 private:
  bool step();

  const DXBridgeEntries& bridge_;
  const platform::MemoryStream& sample_;
  const PreviewRegion region_;
};

}  // namespace processing
