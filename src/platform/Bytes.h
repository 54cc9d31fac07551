#pragma once
// Little- and big-endian fields, written and read byte by byte, and the 80-bit IEEE
// extended number of AIFF headers, encoded without relying on long double.

#include <array>
#include <cstdint>

namespace platform {

inline uint16_t readLE16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t readLE32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint16_t readBE16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
inline uint32_t readBE32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

inline void writeLE16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline void writeLE32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline void writeLE64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline void writeBE16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v >> 8);
  p[1] = uint8_t(v);
}
inline void writeBE32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (24 - 8 * i));
}

// Byte-order swaps shared by the reader and the writer.
inline uint16_t SwapWord(uint16_t v) { return uint16_t(v << 8 | v >> 8); }
inline uint32_t SwapLong(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}
using Extended = std::array<uint8_t, 10>;
inline Extended SwapExtended(const Extended& v) {
  Extended out{};
  for (int i = 0; i < 10; ++i) out[i] = v[9 - i];
  return out;
}

// 80-bit extended, big-endian as AIFF stores it: sign and 15-bit exponent (bias 16383),
// then a 64-bit mantissa whose top bit is the explicit integer bit.
Extended encodeExtendedBE(double value);
double decodeExtendedBE(const uint8_t* p);

}  // namespace platform
