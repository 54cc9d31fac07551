#pragma once
// A sample of noise in SampleStream, the same bytes on every run.

#include <cstdint>
#include <utility>
#include <vector>

#include "analysis/Document.h"

namespace bench_support {

// `bytes` bytes of noise, the same on every run.
inline std::vector<uint8_t> randomBytes(int64_t bytes) {
  std::vector<uint8_t> data(static_cast<size_t>(bytes));
  uint32_t x = 12345;
  for (uint8_t& b : data) {
    x = x * 1103515245u + 12345u;
    b = uint8_t(x >> 24);
  }
  return data;
}

// Does nothing when SampleStream already holds `bytes` bytes.
inline void fillRandomSample(int64_t bytes) {
  if (doc::SampleStream.size() == bytes) return;
  doc::SampleStream.assign(randomBytes(bytes));
  doc::SampleSize = bytes;
}

}  // namespace bench_support
