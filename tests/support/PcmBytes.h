#pragma once
// 16-bit PCM to and from bytes in either order, for building sources and reading
// results in tests; written apart from the product's own byte helpers.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testing_support {

using Bytes = std::vector<uint8_t>;

inline Bytes pcmBytes(const std::vector<int16_t>& samples, bool bigEndian = false) {
  Bytes out;
  out.reserve(samples.size() * 2);
  for (const int16_t s : samples) {
    const uint8_t lo = uint8_t(uint16_t(s) & 0xFF);
    const uint8_t hi = uint8_t(uint16_t(s) >> 8);
    out.push_back(bigEndian ? hi : lo);
    out.push_back(bigEndian ? lo : hi);
  }
  return out;
}

inline std::vector<int16_t> pcmSamples(const Bytes& bytes, bool bigEndian = false) {
  std::vector<int16_t> out;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const unsigned first = bytes[i];
    const unsigned second = bytes[i + 1];
    out.push_back(int16_t(bigEndian ? (first << 8 | second) : (second << 8 | first)));
  }
  return out;
}

inline Bytes readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline Bytes toBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

}  // namespace testing_support
