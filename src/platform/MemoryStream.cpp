#include "platform/MemoryStream.h"

#include <algorithm>
#include <cstring>

namespace platform {

void MemoryStream::clear() {
  bytes_.clear();
  bytes_.shrink_to_fit();
}

void MemoryStream::setSize(int64_t n) { bytes_.resize(size_t(std::max<int64_t>(n, 0))); }

void MemoryStream::writeAt(int64_t offset, const void* src, int64_t n) {
  if (offset < 0 || n <= 0) return;
  if (offset + n > size()) setSize(offset + n);
  std::memcpy(bytes_.data() + offset, src, size_t(n));
}

int64_t MemoryStream::readAt(int64_t offset, void* dst, int64_t n) const {
  if (n <= 0) return 0;
  auto* out = static_cast<uint8_t*>(dst);
  std::memset(out, 0, size_t(n));
  const int64_t begin = std::max<int64_t>(offset, 0);
  const int64_t end = std::min<int64_t>(offset + n, size());
  if (begin >= end) return 0;
  std::memcpy(out + (begin - offset), bytes_.data() + begin, size_t(end - begin));
  return end - begin;
}

}  // namespace platform
