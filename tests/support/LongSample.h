#pragma once
// The open document's sample made long in place, without a second copy: `bytes` bytes,
// mostly silence with a mark every 4093 bytes, the locators around all of it.

#include <cstdint>
#include <cstring>

#include "analysis/Document.h"

namespace testing_support {

inline void makeSampleLong(int64_t bytes) {
  doc::SampleStream.setSize(bytes);
  uint8_t* data = doc::SampleStream.data();
  std::memset(data, 0, size_t(bytes));
  for (int64_t i = 0; i < bytes; i += 4093) data[i] = uint8_t(i);
  doc::SampleSize = bytes;
  doc::LeftLocator = 0;
  doc::RightLocator = bytes;
}

}  // namespace testing_support
