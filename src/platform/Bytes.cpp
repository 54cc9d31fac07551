/*
 * Converts a double to and from the 80-bit big-endian extended format. Encoding splits the value
 * with frexp into a fraction and an exponent and shifts the fraction into a 64-bit mantissa with
 * an explicit top bit; decoding puts them back together with ldexp. NaN, infinity and signed zero
 * get fixed encodings.
 */
#include "platform/Bytes.h"

#include <cmath>

namespace platform {

namespace {
constexpr int kBias = 16383;
constexpr uint16_t kMaxExponent = 0x7FFF;

Extended pack(bool negative, uint16_t exponent, uint64_t mantissa) {
  Extended out{};
  const uint16_t head = uint16_t((negative ? 0x8000 : 0) | exponent);
  writeBE16(out.data(), head);
  for (int i = 0; i < 8; ++i) out[2 + i] = uint8_t(mantissa >> (56 - 8 * i));
  return out;
}
}  // namespace

Extended encodeExtendedBE(double value) {
  const bool negative = std::signbit(value);
  if (std::isnan(value)) return pack(negative, kMaxExponent, 0xC000000000000000ull);
  if (std::isinf(value)) return pack(negative, kMaxExponent, 0x8000000000000000ull);
  if (value == 0) return pack(negative, 0, 0);

  int exponent = 0;
  const double fraction = std::frexp(std::fabs(value), &exponent);  // in [0.5, 1)
  // fraction * 2^64 lies in [2^63, 2^64) and is exact: a double has 53 bits.
  const uint64_t mantissa = uint64_t(std::ldexp(fraction, 64));
  // frexp's fraction lies in [0.5, 1), so exponent-1 is the power of the leading bit. For example,
  // 1.0 gives fraction 0.5 and exponent 1, so the stored exponent is 16383 and the mantissa 2^63.
  return pack(negative, uint16_t(exponent - 1 + kBias), mantissa);
}

double decodeExtendedBE(const uint8_t* p) {
  const uint16_t head = readBE16(p);
  const bool negative = head & 0x8000;
  const int exponent = head & kMaxExponent;
  uint64_t mantissa = 0;
  for (int i = 0; i < 8; ++i) mantissa = mantissa << 8 | p[2 + i];

  double magnitude = 0;
  if (exponent == kMaxExponent) {
    // With the explicit integer bit shifted out, all-zero bits mean infinity; anything else means
    // NaN.
    magnitude = (mantissa << 1) == 0 ? HUGE_VAL : std::nan("");
  } else if (mantissa != 0) {
    // The value is mantissa × 2^(e−16383−63); stored exponent 16383 with mantissa 2^63 decodes
    // back to 1.0.
    magnitude = std::ldexp(double(mantissa), exponent - kBias - 63);
  }
  return negative ? -magnitude : magnitude;
}

}  // namespace platform
