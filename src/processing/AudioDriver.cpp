/*
 * Streams bytes to a wave-out device through a ring of kBufferCount equal buffers, each Free,
 * Filling or Queued. A writer calls Write, which copies into the Current buffer, queues the buffer
 * once full and waits on freed_ when the next one is not yet Free. The device's done notices
 * arrive through Sink and free Queued buffers. writer_ guards Current, NeedBuffer and buffer
 * contents; states_ guards states, open_ and abort_; where both are held, writer_ is taken first.
 * Reset and Close raise abort_ so a waiting Write returns, and writing resumes only after
 * ClearAbort or Open.
 */
#include "processing/AudioDriver.h"

#include <algorithm>
#include <cstring>

namespace processing {

namespace wo = platform::waveout;

// The device gets this shared sink, so its notices reach waveDone.
class TAudioDriver::Sink final : public wo::DoneSink {
 public:
  explicit Sink(TAudioDriver& driver) : driver_(driver) {}
  void waveDone(wo::Header* header) override { driver_.waveDone(header); }

 private:
  TAudioDriver& driver_;
};

TAudioDriver::TAudioDriver() : sink_(std::make_shared<Sink>(*this)) {}

TAudioDriver::~TAudioDriver() { Close(); }

// An earlier device is always closed first. When open succeeds but yields no device, kNoDriver is
// returned. Buffers hold at least 4 bytes, start zeroed, and stay prepared until Close.
int TAudioDriver::Open(int deviceId, int channels, int bufferBytes, int bits, int rate) {
  Close();
  wo::Format format;
  format.channels = uint16_t(channels);
  format.rate = uint32_t(std::max(rate, 1));
  format.bits = uint16_t(bits);
  const int result = wo::open(deviceId, format, sink_, device_);
  if (result != wo::kNoError || !device_) {
    device_.reset();
    return result != wo::kNoError ? result : wo::kNoDriver;
  }
  capacity_ = uint32_t(std::max(bufferBytes, 4));
  for (CWaveBuffer& buffer : Buffers) {
    buffer.memory.assign(capacity_, 0);
    buffer.header.data = buffer.memory.data();
    buffer.header.length = capacity_;
    buffer.header.flags = 0;
    buffer.Filled = 0;
    buffer.state = CWaveBuffer::State::Free;
    device_->prepare(buffer.header);
  }
  // Both locks are held, writer first, so no Write or notice sees a half-reset ring.
  const std::lock_guard w(writer_);
  const std::lock_guard s(states_);
  Current = 0;
  NeedBuffer = true;
  abort_ = false;
  open_ = true;
  return wo::kNoError;
}

bool TAudioDriver::DeviceOpen() const {
  const std::lock_guard s(states_);
  return open_;
}

int TAudioDriver::freeBuffers() const {
  const std::lock_guard s(states_);
  return int(std::count_if(Buffers.begin(), Buffers.end(), [](const CWaveBuffer& b) {
    return b.state == CWaveBuffer::State::Free;
  }));
}

// Example: capacity 4096, Filled 4000 and 200 bytes copy 96, queue the buffer, then put 104 in the
// next one. The call returns once the data ends inside a buffer, and drops the rest on abort or
// close.
void TAudioDriver::Write(const void* data, int64_t bytes) {
  const auto* from = static_cast<const uint8_t*>(data);
  while (bytes > 0) {
    std::unique_lock w(writer_);
    if (NeedBuffer) {
      // The wanted index is kept because writer_ is released while waiting, and a Reset may move
      // Current meanwhile.
      const int wanted = Current;
      w.unlock();
      std::unique_lock s(states_);
      freed_.wait(s, [&] {
        return abort_ || !open_ || Buffers[size_t(wanted)].state == CWaveBuffer::State::Free;
      });
      if (abort_ || !open_) return;
      s.unlock();
      // States is released and both locks are retaken, writer first, to keep the one lock order.
      w.lock();
      s.lock();
      // A Reset between the two locks may have moved Current or taken the buffer.
      if (abort_ || !open_) return;
      // Retries from the top with whatever Current now is.
      if (Current != wanted || Buffers[size_t(wanted)].state != CWaveBuffer::State::Free) continue;
      Buffers[size_t(wanted)].state = CWaveBuffer::State::Filling;
      NeedBuffer = false;
    } else {
      const std::lock_guard s(states_);
      if (abort_ || !open_) return;
    }
    CWaveBuffer& buffer = Buffers[size_t(Current)];
    const int64_t n = std::min<int64_t>(bytes, capacity_ - buffer.Filled);
    std::memcpy(buffer.memory.data() + buffer.Filled, from, size_t(n));
    buffer.Filled += uint32_t(n);
    from += n;
    bytes -= n;
    if (buffer.Filled < capacity_) return;
    queueCurrentLocked();
  }
}

// Called with writer_ held. The buffer is marked Queued before the device write, so a notice
// arriving at once finds it Queued; a failed write returns it to Free and wakes waiters.
void TAudioDriver::queueCurrentLocked() {
  CWaveBuffer& buffer = Buffers[size_t(Current)];
  buffer.Filled = 0;
  buffer.header.length = capacity_;
  {
    const std::lock_guard s(states_);
    buffer.state = CWaveBuffer::State::Queued;
  }
  if (device_->write(buffer.header) != wo::kNoError) {
    const std::lock_guard s(states_);
    buffer.state = CWaveBuffer::State::Free;
    freed_.notify_all();
  }
  NeedBuffer = true;
  Current = (Current + 1) % kBufferCount;
}

// Drops the buffer being filled without queueing its bytes, frees it and moves Current on; with
// nothing being filled it does nothing.
void TAudioDriver::Flush() {
  const std::lock_guard w(writer_);
  if (NeedBuffer) return;
  CWaveBuffer& buffer = Buffers[size_t(Current)];
  buffer.Filled = 0;
  {
    const std::lock_guard s(states_);
    buffer.state = CWaveBuffer::State::Free;
    freed_.notify_all();
  }
  NeedBuffer = true;
  Current = (Current + 1) % kBufferCount;
}

// abort_ is raised and waiters are woken before writer_ is taken, so a Write waiting for a buffer,
// or about to retake its locks, returns instead of claiming one.
void TAudioDriver::Reset() {
  {
    const std::lock_guard s(states_);
    abort_ = true;
    freed_.notify_all();
  }
  const std::lock_guard w(writer_);
  if (device_) device_->reset();
  const std::lock_guard s(states_);
  // Only a buffer really taken comes back here; the queued ones come with their notices.
  for (CWaveBuffer& buffer : Buffers) {
    buffer.Filled = 0;
    if (buffer.state == CWaveBuffer::State::Filling) buffer.state = CWaveBuffer::State::Free;
  }
  NeedBuffer = true;
  // The next Write starts at buffer 0; queued buffers stay Queued until their notices free them.
  Current = 0;
  freed_.notify_all();
}

void TAudioDriver::ClearAbort() {
  const std::lock_guard s(states_);
  abort_ = false;
}

// The header is matched by address, and only a Queued buffer is freed; waiters are woken either
// way.
void TAudioDriver::waveDone(wo::Header* header) {
  const std::lock_guard s(states_);
  for (CWaveBuffer& buffer : Buffers)
    if (&buffer.header == header && buffer.state == CWaveBuffer::State::Queued)
      buffer.state = CWaveBuffer::State::Free;
  freed_.notify_all();
}

// Returns at once when not open. The device is reset before its headers are unprepared and it is
// closed, and every buffer, queued ones included, ends Free with its memory kept.
void TAudioDriver::Close() {
  {
    const std::lock_guard s(states_);
    if (!open_) return;
    abort_ = true;
    freed_.notify_all();
  }
  const std::lock_guard w(writer_);
  device_->reset();
  for (CWaveBuffer& buffer : Buffers) device_->unprepare(buffer.header);
  device_->close();
  device_.reset();
  const std::lock_guard s(states_);
  for (CWaveBuffer& buffer : Buffers) {
    buffer.state = CWaveBuffer::State::Free;
    buffer.Filled = 0;
  }
  open_ = false;
  Current = 0;
  NeedBuffer = true;
  freed_.notify_all();
}

}  // namespace processing
