/*
 * Pins down the text forms that config values are stored in: flags, signed 32-bit numbers, bytes
 * clamped to a range, and colours. Each form is checked one way and as a round trip through its
 * encode and decode pair. Number, byte and colour decoders return nullopt for any text outside the
 * accepted form. A flag has no failure case: it simply reads as false.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>

#include "editor/ConfigCodecs.h"

using editor::decodeByte;
using editor::decodeColour;
using editor::decodeFlag;
using editor::decodeNumber;
using editor::encodeColour;
using editor::encodeFlag;
using editor::encodeNumber;
using editor::TColor;

namespace {

// Only the exact lowercase text counts as true. Case variants, digits, surrounding spaces and
// empty text all decode to false.
TEST(ConfigCodecs, OnlyTheExactTextTrueIsTrue) {
  EXPECT_TRUE(decodeFlag("true"));
  for (const char* text : {"True", "TRUE", "1", "", " true", "true ", "yes", "false"})
    EXPECT_FALSE(decodeFlag(text)) << text;
  EXPECT_EQ(encodeFlag(true), "true");
  EXPECT_EQ(encodeFlag(false), "false");
}

// The accepted form is an optional leading minus followed by decimal digits, with leading zeros
// allowed.
TEST(ConfigCodecs, NumbersAreSignedDecimalWithin32Bits) {
  // The minimum is spelled -2147483647 - 1 so that the expression stays an int, because the
  // literal 2147483648 does not fit in int.
  const struct {
    const char* text;
    int32_t value;
  } good[] = {{"-5", -5},
              {"0", 0},
              {"-0", 0},
              {"007", 7},
              {"10000", 10000},
              {"2147483647", 2147483647},
              {"-2147483648", -2147483647 - 1}};
  for (const auto& c : good) EXPECT_EQ(decodeNumber(c.text), c.value) << c.text;

  // Out-of-range texts must fail rather than wrap, including unsigned 32-bit spellings such as
  // 4294967291 (2^32 − 5). A plus sign, whitespace, hex prefixes, exponents and trailing letters
  // must fail as well.
  for (const char* text : {"2147483648", "4294967291", "-2147483649", "+5", " 5", "5 ", "$1F",
                           "0x1F", "", "-", "--5", "1e3", "1.0", "abc", "5a"})
    EXPECT_EQ(decodeNumber(text), std::nullopt) << text;
}

// Covers both int32 extremes, so the encoder must write signed decimal that decodeNumber accepts.
TEST(ConfigCodecs, NumbersAreWrittenSoTheyReadBack) {
  // THold and Gapp once came back as unsigned texts no start could read.
  for (const int32_t value : {-5, -1, 0, 20, 10000, 2147483647, -2147483647 - 1}) {
    EXPECT_EQ(decodeNumber(encodeNumber(value)), value) << value;
  }
  EXPECT_EQ(encodeNumber(-5), "-5");
  EXPECT_EQ(encodeNumber(-1), "-1");
}

// decodeByte clamps the number to [low, high] first and then keeps the low 8 bits. For example,
// "258" over the full range stays 258 and narrows to 2, but within 1..8 it clamps to 8 first. Over
// the full range, "-1" gives 255.
TEST(ConfigCodecs, ByteValuesKeepTheirLowBitsAfterClamping) {
  const struct {
    const char* text;
    int32_t low, high;
    std::optional<uint8_t> value;
  } cases[] = {
      {"258", INT32_MIN, INT32_MAX, 2},  // MWS keeps its low 8 bits
      {"2", INT32_MIN, INT32_MAX, 2},
      {"-1", INT32_MIN, INT32_MAX, 255},
      {"256", INT32_MIN, INT32_MAX, 0},
      {"20", 1, 8, 8},  // Buffers
      {"-3", 1, 8, 1},
      {"258", 1, 8, 8},  // clamped before narrowing, never 2
      {"6", 1, 8, 6},
      {"0", 1, 10, 1},  // Seconds
      {"99", 1, 10, 10},
      {"x", 1, 10, std::nullopt},
      {"", INT32_MIN, INT32_MAX, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(decodeByte(c.text, c.low, c.high), c.value) << c.text << " in " << c.low << ".." << c.high;
}

// The class library's sixteen standard colours, 0x00BBGGRR.
const struct {
  // Red sits in the low byte of these values, so clRed is 0x0000FF and clBlue is 0xFF0000.
  const char* name;
  TColor value;
} kStandardColours[] = {
    {"clBlack", 0x000000},  {"clMaroon", 0x000080}, {"clGreen", 0x008000},
    {"clOlive", 0x008080},  {"clNavy", 0x800000},   {"clPurple", 0x800080},
    {"clTeal", 0x808000},   {"clGray", 0x808080},   {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},    {"clLime", 0x00FF00},   {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},   {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
};

// A value equal to one of the sixteen standard colours is written by name. Any other value is
// written as "$" plus eight uppercase hex digits with a zero top byte, so 0x804000 becomes
// "$00804000".
TEST(ConfigCodecs, ColoursAreWrittenByNameOrAsEightHexDigits) {
  const struct {
    TColor value;
    const char* text;
  } cases[] = {
      {0x000000, "clBlack"},   {0x808080, "clGray"},    {0x804000, "$00804000"},
      {0x0080FF, "$000080FF"}, {0xC08000, "$00C08000"}, {0xA04000, "$00A04000"},
      {0x00ABCD, "$0000ABCD"}, {0x000001, "$00000001"},
  };
  for (const auto& c : cases) EXPECT_EQ(encodeColour(c.value), c.text);
  for (const auto& named : kStandardColours) EXPECT_EQ(encodeColour(named.value), named.name);
}

// Each name is checked as spelled in the table and in all-upper and all-lower case.
TEST(ConfigCodecs, ColourNamesReadInAnyCase) {
  for (const auto& named : kStandardColours) {
    std::string upper = named.name;
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    std::string lower = named.name;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(decodeColour(named.name), named.value) << named.name;
    EXPECT_EQ(decodeColour(upper), named.value) << upper;
    EXPECT_EQ(decodeColour(lower), named.value) << lower;
  }
}

// The hex form needs "$" and exactly eight hex digits in either case, with a top byte of 00, so
// "$01000000" and "$80000005" fail. Only the sixteen table names are known. Other cl names, padded
// names, bare decimals and "#" forms fail.
TEST(ConfigCodecs, ColourTextsThatAreNoColourFail) {
  EXPECT_EQ(decodeColour("$00804000"), TColor(0x804000));
  EXPECT_EQ(decodeColour("$00abcdef"), TColor(0xABCDEF));
  EXPECT_EQ(decodeColour("$00FFFFFF"), TColor(0xFFFFFF));
  for (const char* text :
       {"banana", "$FFFFFF", "$80000005", "$01000000", "255", "", "$", "$0080400", "$008040000",
        "$00-80400", "$ 0804000", "$0x804000", " clBlack", "clBlack ", "clNone", "clDefault",
        "clMoneyGreen", "clBtnFace", "#804000"})
    EXPECT_EQ(decodeColour(text), std::nullopt) << text;
}

// Samples the whole 24-bit range with a fixed stride. ASSERT stops at the first mismatch rather
// than reporting thousands.
TEST(ConfigCodecs, EveryColourReadsBackAsWritten) {
  for (TColor value = 0; value <= 0xFFFFFF; value += 0x030507)
    ASSERT_EQ(decodeColour(encodeColour(value)), value) << std::hex << value;
  for (const auto& named : kStandardColours)
    EXPECT_EQ(decodeColour(encodeColour(named.value)), named.value);
}

}  // namespace
