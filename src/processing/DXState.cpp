/*
 * Storage for the run figures, each atomic so threads share them without a lock; DXChannels starts
 * at 1, every other one at 0.
 */
#include "processing/DXState.h"

namespace processing {

std::atomic<int64_t> DXReadPos{0};
std::atomic<int64_t> DXBytesLeft{0};
std::atomic<int64_t> DXChunkBytes{0};
std::atomic<int64_t> DXRangeTotal{0};
std::atomic<int64_t> DXWritePos{0};
std::atomic<uint8_t> DXCancelled{0};
std::atomic<uint8_t> DXFailed{0};
std::atomic<uint8_t> DXPreviewMode{0};
std::atomic<uint8_t> DXChannels{1};
std::atomic<uint8_t> DXWriteFailed{0};

}  // namespace processing
