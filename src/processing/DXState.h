#pragma once
// The plug-in run's shared figures: written by the preview or processing thread and by
// the host library's callback (on any thread), read by the main thread.

#include <atomic>
#include <cstdint>

namespace processing {

extern std::atomic<int64_t> DXReadPos;     // next input byte to deliver
extern std::atomic<int64_t> DXBytesLeft;   // input bytes still to deliver
extern std::atomic<int64_t> DXChunkBytes;  // bytes of the last delivery
extern std::atomic<int64_t> DXRangeTotal;  // input bytes of the whole range
extern std::atomic<int64_t> DXWritePos;    // where the next output goes
extern std::atomic<uint8_t> DXCancelled;
extern std::atomic<uint8_t> DXFailed;      // connecting the plug-in failed
extern std::atomic<uint8_t> DXPreviewMode;  // 1 while the preview thread runs
extern std::atomic<uint8_t> DXChannels;
// The callback could not store a block of the processed output.
extern std::atomic<uint8_t> DXWriteFailed;

}  // namespace processing
