/*
 * Checks the byte-order helpers and the big-endian 80-bit extended-float codec. Fixed-width fields
 * are written and read back in both orders, sample rates are encoded to ten header bytes and
 * decoded back, and infinity, NaN, out-of-range values and negative zero are covered.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/Bytes.h"

using namespace platform;

TEST(Bytes, FieldsInBothOrders) {
  uint8_t b[4];
  // 0x01020304 stored little-endian puts its low byte 0x04 first, so reading the same four bytes
  // big-endian gives the reversed 0x04030201.
  writeLE32(b, 0x01020304);
  EXPECT_EQ(b[0], 0x04);
  EXPECT_EQ(b[3], 0x01);
  EXPECT_EQ(readLE32(b), 0x01020304u);
  EXPECT_EQ(readBE32(b), 0x04030201u);
  writeBE16(b, 0xAC44);
  EXPECT_EQ(b[0], 0xAC);
  EXPECT_EQ(readLE16(b), 0x44AC);
  EXPECT_EQ(SwapLong(0x11223344), 0x44332211u);
  EXPECT_EQ(SwapWord(0x1234), 0x3412);
}

// Bytes as AIFF headers carry them, worked out by hand from the 80-bit layout.
TEST(Bytes, ExtendedRates) {
  struct Case {
    double value;
    Extended bytes;
  } cases[] = {
      {44100, {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}},
      {48000, {0x40, 0x0E, 0xBB, 0x80, 0, 0, 0, 0, 0, 0}},
      {11025.5, {0x40, 0x0C, 0xAC, 0x46, 0, 0, 0, 0, 0, 0}},
      {0.5, {0x3F, 0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0}},
      {1, {0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}},
      {-2, {0xC0, 0x00, 0x80, 0, 0, 0, 0, 0, 0, 0}},
      {0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  // Each case is checked both ways with exact equality, so encoding and decoding must be exact for
  // these values, not merely close.
  for (const Case& c : cases) {
    EXPECT_EQ(encodeExtendedBE(c.value), c.bytes) << c.value;
    EXPECT_EQ(decodeExtendedBE(c.bytes.data()), c.value) << c.value;
  }
}

TEST(Bytes, ExtendedSpecialValues) {
  const Extended inf = {0x7F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(encodeExtendedBE(HUGE_VAL), inf);
  EXPECT_TRUE(std::isinf(decodeExtendedBE(inf.data())));
  const Extended nan = encodeExtendedBE(std::nan(""));
  EXPECT_EQ(nan[0] & 0x7F, 0x7F);
  EXPECT_TRUE(std::isnan(decodeExtendedBE(nan.data())));
  // Beyond a double's range decodes to infinity, not to garbage.
  const Extended huge = {0x7F, 0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_TRUE(std::isinf(decodeExtendedBE(huge.data())));
  // Negative zero keeps only its sign bit, so its first byte is 0x80, unlike the all-zero encoding
  // of plain 0.
  const Extended negZero = encodeExtendedBE(-0.0);
  EXPECT_EQ(negZero[0], 0x80);
}
