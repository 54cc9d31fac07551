#pragma once
// The preview's streaming writer: six fixed buffers on a wave-out device, filled in turn
// by Write (from the plug-in's callback, on any thread) and handed back by the device's
// done notices on the main thread. Write waits while no buffer is free and never
// allocates; Reset stops the device and makes a waiting or later Write return at once
// until ClearAbort, so a stop never waits on the writer.

#include <array>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/WaveOut.h"

namespace processing {

// One of the writer's buffers: its fixed memory, the device header over it, the bytes
// copied in so far, and whose it is now.
struct CWaveBuffer {
  enum class State : uint8_t { Free, Filling, Queued };
  std::vector<uint8_t> memory;
  platform::waveout::Header header;
  uint32_t Filled = 0;
  State state = State::Free;
};

class TAudioDriver {
 public:
  static constexpr int kBufferCount = 6;

  TAudioDriver();
  ~TAudioDriver();
  TAudioDriver(const TAudioDriver&) = delete;
  TAudioDriver& operator=(const TAudioDriver&) = delete;

  // The device's result; 0 = open, with every buffer prepared.
  int Open(int deviceId, int channels, int bufferBytes, int bits, int rate);
  void Write(const void* data, int64_t bytes);
  // Drops the partly filled buffer.
  void Flush();
  // Stops the device (queued buffers come back), starts again at buffer 0 and holds
  // writes off until ClearAbort.
  void Reset();
  void ClearAbort();
  void Close();

  bool DeviceOpen() const;
  // Buffers neither being filled nor queued.
  int freeBuffers() const;

 private:
  class Sink;
  void waveDone(platform::waveout::Header* header);
  void queueCurrentLocked();

  std::shared_ptr<Sink> sink_;
  std::unique_ptr<platform::waveout::Device> device_;
  std::array<CWaveBuffer, kBufferCount> Buffers;
  uint32_t capacity_ = 0;
  // The writer's state: Current, NeedBuffer and the buffers' Filled. Never held while
  // waiting for a buffer.
  std::mutex writer_;
  int Current = 0;
  bool NeedBuffer = true;
  // The buffers' states and the abort; the done notices change them.
  mutable std::mutex states_;
  std::condition_variable freed_;
  bool abort_ = false;
  bool open_ = false;
};

}  // namespace processing
