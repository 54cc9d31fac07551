#pragma once
// Something 16-bit PCM can be read from by byte offset, without a read position, so
// any number of readers may share one source.

#include <cstdint>

namespace platform {

class SampleSource {
 public:
  virtual ~SampleSource() = default;
  // Copies n bytes from offset into dst; bytes outside the data read as zero.
  // Returns how many of them really came from the data.
  virtual int64_t readAt(int64_t offset, void* dst, int64_t n) const = 0;
  virtual int64_t size() const = 0;
  // The source's own size() bytes when they lie in memory, for readers that walk them in
  // place instead of copying; null when they must be read through readAt.
  virtual const uint8_t* bytesInPlace() const { return nullptr; }
};

}  // namespace platform
