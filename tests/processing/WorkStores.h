#pragma once
// Work copies for the processing tests: one in memory, and one over another store that
// fails on purpose.

#include <cstdint>
#include <cstring>
#include <vector>

#include "processing/ProcessFrame.h"

namespace processing_testing {

class MemoryWork final : public processing::WorkStore {
 public:
  bool truncate(int64_t size) override {
    bytes.resize(size_t(size));
    return true;
  }
  bool readAt(int64_t offset, void* dst, int64_t n) override {
    if (offset + n > int64_t(bytes.size())) return false;
    std::memcpy(dst, bytes.data() + offset, size_t(n));
    return true;
  }
  bool writeAt(int64_t offset, const void* src, int64_t n) override {
    if (offset + n > int64_t(bytes.size())) bytes.resize(size_t(offset + n));
    std::memcpy(bytes.data() + offset, src, size_t(n));
    return true;
  }
  std::vector<uint8_t> bytes;
};

// Fails a write past `failWriteAfter` bytes, or the `failRead`-th read (1-based), once;
// everything else goes to `inner`.
class FailingWork final : public processing::WorkStore {
 public:
  explicit FailingWork(processing::WorkStore* inner = nullptr) : inner(inner) {}
  bool truncate(int64_t size) override { return inner->truncate(size); }
  bool readAt(int64_t offset, void* dst, int64_t n) override {
    if (++reads == failRead) return false;
    return inner->readAt(offset, dst, n);
  }
  bool writeAt(int64_t offset, const void* src, int64_t n) override {
    if (failWriteAfter >= 0 && offset + n > failWriteAfter) return false;
    return inner->writeAt(offset, src, n);
  }
  processing::WorkStore* inner = nullptr;
  int reads = 0;
  int failRead = -1;
  int64_t failWriteAfter = -1;
};

}  // namespace processing_testing
