#pragma once
// 16-bit PCM read back from bytes in either order, for checking what a test got; the
// other way round is fixtures::pcm16.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

using Bytes = std::vector<uint8_t>;

inline std::vector<int16_t> pcmSamples(const Bytes& bytes, bool bigEndian = false) {
  std::vector<int16_t> out;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const unsigned first = bytes[i];
    const unsigned second = bytes[i + 1];
    out.push_back(int16_t(bigEndian ? (first << 8 | second) : (second << 8 | first)));
  }
  return out;
}

inline Bytes toBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The bytes from offset `from` on (none when it lies past the end): what a device played
// after the count a test noted.
inline Bytes bytesSince(const Bytes& bytes, size_t from) {
  return Bytes(bytes.begin() + std::ptrdiff_t(from < bytes.size() ? from : bytes.size()),
               bytes.end());
}

// Samples in runs of frames: {count, value} for mono, each frame (value, value) for stereo.
inline std::vector<int16_t> frames(std::initializer_list<std::pair<int, int16_t>> runs,
                                   uint16_t channels = 1) {
  std::vector<int16_t> out;
  for (const auto& [count, value] : runs)
    for (int i = 0; i < count * channels; ++i) out.push_back(value);
  return out;
}

}  // namespace testing_support
