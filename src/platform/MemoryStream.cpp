/*
 * A byte vector with offset access: writes past the end grow it, reads past the end come back
 * zero-filled, and negative sizes clamp to zero.
 */
#include "platform/MemoryStream.h"

#include <algorithm>
#include <cstring>

namespace platform {

void MemoryStream::clear() {
  bytes_.clear();
  // Gives back the capacity too, not only the bytes.
  bytes_.shrink_to_fit();
}

void MemoryStream::setSize(int64_t n) {
  const size_t old = bytes_.size();
  bytes_.resize(size_t(std::max<int64_t>(n, 0)));
  // Only the bytes past the old size are cleared.
  if (bytes_.size() > old) std::memset(bytes_.data() + old, 0, bytes_.size() - old);
}

bool MemoryStream::reserve(int64_t n) noexcept {
  try {
    bytes_.reserve(size_t(std::max<int64_t>(n, 0)));
    return true;
  } catch (...) {
    return false;
  }
}

void MemoryStream::writeAt(int64_t offset, const void* src, int64_t n) {
  if (offset < 0 || n <= 0) return;
  const int64_t old = size();
  // Example: size 10, write 4 bytes at offset 12: resize to 16, zero bytes 10 and 11, copy into 12
  // to 15.
  if (offset + n > old) {
    // Only a gap before the written bytes needs zeros.
    bytes_.resize(size_t(offset + n));
    if (offset > old) std::memset(bytes_.data() + old, 0, size_t(offset - old));
  }
  std::memcpy(bytes_.data() + offset, src, size_t(n));
}

int64_t MemoryStream::readAt(int64_t offset, void* dst, int64_t n) const {
  if (n <= 0) return 0;
  auto* out = static_cast<uint8_t*>(dst);
  // The whole destination is cleared first, so any part before offset 0 or past the end reads as
  // zero; the result counts only the bytes copied.
  std::memset(out, 0, size_t(n));
  const int64_t begin = std::max<int64_t>(offset, 0);
  const int64_t end = std::min<int64_t>(offset + n, size());
  if (begin >= end) return 0;
  // Example: offset -2, n 5, size 10: begin 0, end 3, three bytes land at out + 2.
  std::memcpy(out + (begin - offset), bytes_.data() + begin, size_t(end - begin));
  return end - begin;
}

}  // namespace platform
