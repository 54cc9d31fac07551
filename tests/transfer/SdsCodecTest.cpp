// Sample Dump messages as bytes: the 7-bit numbers and words, the header, packet,
// request and handshakes at their exact lengths, the checksum and the period and rate.
// Expected bytes are worked out by hand from the published standard.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempFolder.h"
#include "support/Tools.h"
#include "transfer/SdsCodec.h"
#include "transfer/SdsRamp.h"
#include "transfer/SmdiFixture.h"

namespace {

using namespace transfer;
using testing_support::hexBytes;
using testing_support::ramp;
using testing_support::zeros;
using testing_support::operator+;


// Packet n carries ramp words from 40n on, 40 at most: the 100-word ramp gives packets 0 and 1 of
// 40 words and packet 2 of 20. value() throws if the packet is refused.
std::vector<uint8_t> packetOfRamp(uint8_t channel, uint8_t number) {
  const std::vector<int16_t> all = ramp();
  const size_t from = size_t(number) * 40;
  const size_t count = std::min<size_t>(40, all.size() - from);
  return BuildSdsPacket(channel, number, std::span(all).subspan(from, count)).value();
}

// The first n bytes, or all of them when there are fewer.
std::vector<uint8_t> prefix(const std::vector<uint8_t>& bytes, size_t n) {
  return {bytes.begin(), bytes.begin() + std::min(n, bytes.size())};
}

TEST(SdsCodec, SevenBitNumbersLeastSignificantGroupFirst) {
  struct Row {
    uint32_t value;
    size_t count;
    const char* bytes;
  };
  // Groups of 7 bits, least significant first: 22676 is 20 + 49·128 + 1·16384, hence 14 31 01.
  const std::vector<Row> rows{
      {0, 2, "00 00"},          {2, 2, "02 00"},          {127, 2, "7F 00"},
      {128, 2, "00 01"},        {16383, 2, "7F 7F"},      {22676, 3, "14 31 01"},
      {20833, 3, "61 22 01"},   {10417, 3, "31 51 00"},   {100, 3, "64 00 00"},
      {16384, 3, "00 00 01"},   {2097151, 3, "7F 7F 7F"}, {653, 3, "0D 05 00"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    // Filling with AA first shows that every one of the count bytes gets written.
    std::vector<uint8_t> out(row.count, 0xAA);
    PackSevenBit(row.value, row.count, out.data());
    EXPECT_EQ(out, hexBytes(row.bytes));
    EXPECT_EQ(UnpackSevenBit(out.data(), row.count), row.value);
  }
  // Bit 7 of a damaged byte does not leak into the next group.
  EXPECT_EQ(UnpackSevenBit(hexBytes("FF 00").data(), 2), 127u);
}

TEST(SdsCodec, WordsAreOffsetBinaryLeftJustified) {
  struct Row {
    int16_t sample;
    const char* bytes;
  };
  // A word is sample + 32768 shifted left 5 bits into 21 bits and sent as three 7-bit groups, most
  // significant first: 1 becomes 32769·32 = 1048608 = 64·16384 + 0·128 + 32, hence 40 00 20.
  const std::vector<Row> rows{
      {0, "40 00 00"},       {-32768, "00 00 00"}, {32767, "7F 7F 60"}, {1, "40 00 20"},
      {-1, "3F 7F 60"},      {2, "40 00 40"},      {4, "40 01 00"},     {512, "41 00 00"},
      {-32107, "01 25 20"},  {32671, "7F 67 60"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.sample);
    const auto word = EncodeSdsWord(row.sample);
    EXPECT_EQ(std::vector<uint8_t>(word.begin(), word.end()), hexBytes(row.bytes));
    EXPECT_EQ(DecodeSdsWord(word.data()), row.sample);
  }
  // The five bits below the sample are padding a receiver drops.
  EXPECT_EQ(DecodeSdsWord(hexBytes("40 00 3F").data()), 1);
  EXPECT_EQ(DecodeSdsWord(hexBytes("7F 7F 7F").data()), 32767);
  // All 65536 samples: each byte keeps bit 7 clear, the five padding bits stay zero and decoding
  // gives the sample back.
  for (int32_t s = -32768; s <= 32767; ++s) {
    const auto word = EncodeSdsWord(int16_t(s));
    ASSERT_LT(word[0] | word[1] | word[2], 0x80) << s;
    ASSERT_EQ(word[2] & 0x1F, 0) << s;
    ASSERT_EQ(DecodeSdsWord(word.data()), s);
  }
}

TEST(SdsCodec, PeriodAndRate) {
  struct ToPeriod {
    uint32_t rate;
    std::optional<uint32_t> period;
  };
  // The period is 10^9 / rate nanoseconds rounded to the nearest whole number and must fit 21 bits
  // (up to 2097151): 477 Hz gives 2096436, 476 Hz gives 2100840, too large. Rate 0 has no period,
  // and a period that rounds to 0 is refused.
  const std::vector<ToPeriod> toPeriod{
      {44100, 22676},  // 22675.74
      {48000, 20833},  // 20833.33
      {96000, 10417},  // 10416.67, three groups 31 51 00
      {22050, 45351},  // 45351.47
      {477, 2096436},  // the lowest rate that fits 21 bits
      {476, std::nullopt},
      {1, std::nullopt},
      {0, std::nullopt},
      {1999999999, 1},
      {2000000000, std::nullopt},  // 0.5 goes to even: 0
      {4294967295u, std::nullopt},
  };
  for (const ToPeriod& row : toPeriod) {
    SCOPED_TRACE(row.rate);
    EXPECT_EQ(SdsPeriodFromRate(row.rate), row.period);
  }
  struct ToRate {
    uint32_t period;
    uint32_t rate;
  };
  // Back from a period the rate is 10^9 / period rounded, so 44100 Hz returns as 44099; period 0
  // gives rate 0.
  const std::vector<ToRate> toRate{
      {22676, 44099},    // 44099.4
      {20833, 48001},    // 48000.77
      {10417, 95997},    // 95996.9
      {2097151, 477},    // 476.84
      {1, 1000000000},
      {0, 0},
  };
  for (const ToRate& row : toRate) {
    SCOPED_TRACE(row.period);
    EXPECT_EQ(SdsRateFromPeriod(row.period), row.rate);
  }
}

TEST(SdsCodec, LimitsAndPacketCounts) {
  // Sample numbers fit 14 bits (0-16383) and lengths 21 bits (0-2097151); negative numbers do not
  // fit.
  EXPECT_TRUE(SdsNumberFits(0));
  EXPECT_TRUE(SdsNumberFits(16383));
  EXPECT_FALSE(SdsNumberFits(16384));
  EXPECT_FALSE(SdsNumberFits(16386));
  EXPECT_FALSE(SdsNumberFits(-5));
  EXPECT_TRUE(SdsLengthFits(2097151));
  EXPECT_FALSE(SdsLengthFits(2097152));
  EXPECT_FALSE(SdsLengthFits(uint64_t(1) << 32));

  struct Row {
    uint32_t words, full, all;
  };
  // Full packets are words / 40 rounded down and all packets rounded up: 100 words make 2 full
  // packets and one of 20, 3 in all.
  const std::vector<Row> rows{{0, 0, 0},   {1, 0, 1},   {39, 0, 1},        {40, 1, 1},
                              {41, 1, 2},  {100, 2, 3}, {5120, 128, 128},  {2097151, 52428, 52429}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.words);
    EXPECT_EQ(SdsFullPackets(row.words), row.full);
    EXPECT_EQ(SdsPacketCount(row.words), row.all);
  }
  // Packet numbers run in 7 bits, so 127 is followed by 0.
  EXPECT_EQ(SdsNextPacketNumber(0), 1);
  EXPECT_EQ(SdsNextPacketNumber(126), 127);
  EXPECT_EQ(SdsNextPacketNumber(127), 0);
}

TEST(SdsCodec, HeadersWeSend) {
  struct Row {
    const char* what;
    uint8_t channel;
    uint32_t number, rate, words;
    const char* bytes;  // "" when refused
  };
  // A header is F0 7E, channel, 01, number in two groups, bits (10 = 16), period, length, loop
  // start and loop end in three groups each, loop type and F7: 21 bytes. Headers we send have loop
  // start 0, loop end equal to the word count and loop type 7F; channel 16 is byte 0F.
  const std::vector<Row> rows{
      {"number 2, 3 words", 0, 2, 44100, 3, "F0 7E 00 01 02 00 10 14 31 01 03 00 00 00 00 00 03 00 00 7F F7"},
      {"channel 16, ramp", 15, 0, 48000, 100, "F0 7E 0F 01 00 00 10 61 22 01 64 00 00 00 00 00 64 00 00 7F F7"},
      {"window's number 15", 0, 15, 44100, 100, "F0 7E 00 01 0F 00 10 14 31 01 64 00 00 00 00 00 64 00 00 7F F7"},
      {"batch 10", 0, 10, 44100, 40, "F0 7E 00 01 0A 00 10 14 31 01 28 00 00 00 00 00 28 00 00 7F F7"},
      {"batch 11", 0, 11, 44100, 100, "F0 7E 00 01 0B 00 10 14 31 01 64 00 00 00 00 00 64 00 00 7F F7"},
      {"batch 12", 0, 12, 44100, 3, "F0 7E 00 01 0C 00 10 14 31 01 03 00 00 00 00 00 03 00 00 7F F7"},
      {"96 kHz", 0, 0, 96000, 1, "F0 7E 00 01 00 00 10 31 51 00 01 00 00 00 00 00 01 00 00 7F F7"},
      {"linked stereo's 653", 0, 0, 44100, 653, "F0 7E 00 01 00 00 10 14 31 01 0D 05 00 00 00 00 0D 05 00 7F F7"},
      {"largest number and length", 0, 16383, 477, 2097151,
       "F0 7E 00 01 7F 7F 10 34 7A 7F 7F 7F 7F 00 00 00 7F 7F 7F 7F F7"},
      {"no words", 0, 0, 44100, 0, "F0 7E 00 01 00 00 10 14 31 01 00 00 00 00 00 00 00 00 00 7F F7"},
      {"number 16384", 0, 16384, 44100, 3, ""},
      {"number 16386", 0, 16386, 44100, 3, ""},
      {"400 Hz", 0, 0, 400, 3, ""},
      {"476 Hz", 0, 0, 476, 3, ""},
      {"2097152 words", 0, 0, 44100, 2097152, ""},
      {"channel 17", 16, 0, 44100, 3, ""},
      {"channel byte FF", 0xFF, 0, 44100, 3, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // SdsSendHeader refuses a number above 16383, a rate whose period does not fit 21 bits, 2^21
    // words or more and a channel above 15; the largest row's period 2096436 is 52 + 122·128 +
    // 127·16384, hence 34 7A 7F.
    const auto header = SdsSendHeader(row.channel, row.number, row.rate, row.words);
    if (std::string(row.bytes).empty()) {
      EXPECT_FALSE(header.has_value());
      continue;
    }
    ASSERT_TRUE(header.has_value());
    const auto bytes = BuildSdsHeader(*header);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, hexBytes(row.bytes));
    // Parsing the built bytes must give back the same header, so building and parsing agree field
    // by field.
    EXPECT_EQ(ParseSdsHeader(*bytes), header);
  }
}

TEST(SdsCodec, HeaderFieldsThatDoNotFitAreRefused) {
  // Fields in order: channel, number, bits, period, words, loop start, loop end, loop type, as the
  // received rows below show.
  const SdsHeader good{0, 1, 16, 22676, 10, 0, 10, 0x7F};
  ASSERT_TRUE(BuildSdsHeader(good).has_value());
  struct Row {
    const char* what;
    SdsHeader header;
  };
  std::vector<Row> rows;
  // Each row moves one field of the good header just past what its bytes can carry.
  const auto with = [&](const char* what, auto edit) {
    SdsHeader h = good;
    edit(h);
    rows.push_back({what, h});
  };
  // Building refuses channel 16, although a received header with device byte 7F parses below.
  with("channel 16", [](SdsHeader& h) { h.channel = 16; });
  with("number 16384", [](SdsHeader& h) { h.number = 16384; });
  with("bits 128", [](SdsHeader& h) { h.bits = 128; });
  with("period 2^21", [](SdsHeader& h) { h.period = 2097152; });
  with("words 2^21", [](SdsHeader& h) { h.words = 2097152; });
  with("loop start 2^21", [](SdsHeader& h) { h.loopStart = 2097152; });
  with("loop end 2^21", [](SdsHeader& h) { h.loopEnd = 2097152; });
  with("loop type 80", [](SdsHeader& h) { h.loopType = 0x80; });
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_FALSE(BuildSdsHeader(row.header).has_value());
  }
}

TEST(SdsCodec, HeadersReceived) {
  struct Row {
    const char* what;
    const char* bytes;
    std::optional<SdsHeader> header;
  };
  // A received header must be exactly 21 bytes, begin F0 7E, be of kind 01, end with F7 and keep
  // bit 7 clear in every byte between; loop end is taken as sent, 99 for 100 words. In the
  // every-field row the period bytes 01 02 03 give 1 + 2·128 + 3·16384 = 0xC101.
  const std::vector<Row> rows{
      {"number 5, 100 words", "F0 7E 00 01 05 00 10 14 31 01 64 00 00 00 00 00 63 00 00 00 F7",
       SdsHeader{0, 5, 16, 22676, 100, 0, 99, 0}},
      {"12 bits", "F0 7E 00 01 00 00 0C 14 31 01 64 00 00 00 00 00 63 00 00 00 F7",
       SdsHeader{0, 0, 12, 22676, 100, 0, 99, 0}},
      {"80 words at 20833 ns", "F0 7E 00 01 00 00 10 61 22 01 50 00 00 00 00 00 4F 00 00 00 F7",
       SdsHeader{0, 0, 16, 20833, 80, 0, 79, 0}},
      {"every field", "F0 7E 0F 01 7F 7F 10 01 02 03 04 05 06 07 08 09 0A 0B 0C 01 F7",
       SdsHeader{15, 16383, 16, 0x00C101, 0x018284, 0x024407, 0x03058A, 1}},
      {"length 0, period 0", "F0 7E 00 01 00 00 10 00 00 00 00 00 00 00 00 00 00 00 00 7F F7",
       SdsHeader{0, 0, 16, 0, 0, 0, 0, 0x7F}},
      {"device 7F", "F0 7E 7F 01 00 00 10 14 31 01 01 00 00 00 00 00 00 00 00 7F F7",
       SdsHeader{0x7F, 0, 16, 22676, 1, 0, 0, 0x7F}},
      {"20 bytes", "F0 7E 00 01 05 00 10 14 31 01 64 00 00 00 00 00 63 00 00 F7", std::nullopt},
      {"22 bytes", "F0 7E 00 01 05 00 10 14 31 01 64 00 00 00 00 00 63 00 00 00 00 F7", std::nullopt},
      {"no F7", "F0 7E 00 01 05 00 10 14 31 01 64 00 00 00 00 00 63 00 00 00 00", std::nullopt},
      {"byte with bit 7", "F0 7E 00 01 05 00 10 94 31 01 64 00 00 00 00 00 63 00 00 00 F7", std::nullopt},
      {"a packet's kind", "F0 7E 00 02 05 00 10 14 31 01 64 00 00 00 00 00 63 00 00 00 F7", std::nullopt},
      {"real-time sysex", "F0 7F 00 01 05 00 10 14 31 01 64 00 00 00 00 00 63 00 00 00 F7", std::nullopt},
      {"no F0", "F1 7E 00 01 05 00 10 14 31 01 64 00 00 00 00 00 63 00 00 00 F7", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(ParseSdsHeader(hexBytes(row.bytes)), row.header);
  }
}

TEST(SdsCodec, PacketsWeSend) {
  const std::vector<int16_t> three{0, -32768, 32767};
  // Three words fill 9 of the 120 data bytes and the rest is zero; the checksum 5C is the XOR of
  // 7E 00 02 00 and those nine bytes, which the zeros leave unchanged.
  const auto one = BuildSdsPacket(0, 0, three);
  ASSERT_TRUE(one.has_value());
  EXPECT_EQ(*one, hexBytes("F0 7E 00 02 00 40 00 00 00 00 00 7F 7F 60") + zeros(111) + hexBytes("5C F7"));

  struct Row {
    uint8_t channel, number;
    const char* begins;
    uint8_t checksum;
  };
  // Channel 16 and the same ramp on channel 1: the checksum differs by 0F.
  const std::vector<Row> rows{
      {15, 0, "F0 7E 0F 02 00 00 00 00 01 25 20", 0x5F},
      {15, 1, "F0 7E 0F 02 01 33 52 00 34 77 20", 0x06},
      {15, 2, "F0 7E 0F 02 02 67 24 00 68 49 20", 0x7A},
      {0, 0, "F0 7E 00 02 00 00 00 00 01 25 20", 0x50},
      {0, 1, "F0 7E 00 02 01 33 52 00 34 77 20", 0x09},
      {0, 2, "F0 7E 00 02 02 67 24 00 68 49 20", 0x75},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.channel) + "/" + std::to_string(row.number));
    const std::vector<uint8_t> packet = packetOfRamp(row.channel, row.number);
    // Every packet is 127 bytes: F0 7E, channel, 02, number, 120 data bytes for 40 words, the
    // checksum at 125 and F7 at 126.
    ASSERT_EQ(packet.size(), 127u);
    const std::vector<uint8_t> begins = hexBytes(row.begins);
    EXPECT_EQ(prefix(packet, begins.size()), begins);
    EXPECT_EQ(packet[125], row.checksum);
    EXPECT_EQ(packet[126], 0xF7);
  }
  // Packet 02 holds 20 words; the 20th is the ramp's last, then 60 zero bytes.
  const std::vector<uint8_t> last = packetOfRamp(15, 2);
  // Word 20 starts at data offset 57 after the five header bytes; packet bytes 65-124 are the
  // padding for the 20 absent words.
  EXPECT_EQ(std::vector<uint8_t>(last.begin() + 5 + 57, last.begin() + 5 + 60), hexBytes("7F 67 60"));
  EXPECT_EQ(std::vector<uint8_t>(last.begin() + 65, last.begin() + 125), zeros(60));
  // Channel 1's first packet ends with the ramp's 40th word, 32 2C 60 (661·39 = 25779).
  const std::vector<uint8_t> first = packetOfRamp(0, 0);
  // Word 40 is -32768 + 25779 = -6989, offset 25779, shifted 824928 = 50·16384 + 44·128 + 96, at
  // packet bytes 122-124; then checksum 50 and F7.
  EXPECT_EQ(std::vector<uint8_t>(first.begin() + 122, first.end()), hexBytes("32 2C 60 50 F7"));

  const std::vector<int16_t> full(40, 0);
  const std::vector<int16_t> tooMany(41, 0);
  // Number 127 and 40 words are the limits; 41 words, number 128 or channel 16 are refused. An
  // empty packet has all-zero data and checksum 7C, the XOR of 7E 00 02 00.
  EXPECT_TRUE(BuildSdsPacket(0, 127, full).has_value());
  EXPECT_EQ(BuildSdsPacket(0, 0, {}).value(), hexBytes("F0 7E 00 02 00") + zeros(120) + hexBytes("7C F7"));
  EXPECT_FALSE(BuildSdsPacket(0, 0, tooMany).has_value());
  EXPECT_FALSE(BuildSdsPacket(0, 128, full).has_value());
  EXPECT_FALSE(BuildSdsPacket(16, 0, full).has_value());
}

TEST(SdsCodec, PacketsReceived) {
  const std::vector<uint8_t> good = packetOfRamp(0, 1);
  // Each copy breaks the good packet one way: the checksum byte, one data bit, bit 7 of a data
  // byte, the closing F7.
  std::vector<uint8_t> badSum = good;
  badSum[125] = 0x08;
  std::vector<uint8_t> badData = good;
  badData[40] ^= 0x01;
  std::vector<uint8_t> highBit = good;
  highBit[40] |= 0x80;
  std::vector<uint8_t> noEnd = good;
  noEnd[126] = 0x00;
  struct Row {
    const char* what;
    std::vector<uint8_t> bytes;
    bool parsed;
    bool checksumOk;
  };
  // A wrong checksum still parses, with checksumOk false and the received checksum kept; a high
  // bit, no F7 or any length but 127 is refused.
  const std::vector<Row> rows{
      {"good", good, true, true},
      {"checksum 08, not 09", badSum, true, false},
      {"a data byte changed", badData, true, false},
      {"a byte with bit 7", highBit, false, false},
      {"no F7", noEnd, false, false},
      {"126 bytes", prefix(good, 125) + hexBytes("F7"), false, false},
      {"128 bytes", prefix(good, 126) + hexBytes("00 F7"), false, false},
      {"a short packet", hexBytes("F0 7E 00 02 00 40 00 00 3E F7"), false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const auto packet = ParseSdsPacket(row.bytes);
    ASSERT_EQ(packet.has_value(), row.parsed);
    if (!packet) continue;
    EXPECT_EQ(packet->channel, 0);
    EXPECT_EQ(packet->number, 1);
    EXPECT_EQ(packet->checksum, row.bytes[125]);
    EXPECT_EQ(packet->checksumOk, row.checksumOk);
  }

  const auto parsed = ParseSdsPacket(packetOfRamp(15, 2));
  ASSERT_TRUE(parsed.has_value());
  const std::vector<int16_t> all = ramp();
  // Asking for n words gives the packet's first n: packet 2 of the 100-word ramp holds words
  // 80-99.
  EXPECT_EQ(SdsPacketSamples(*parsed, 20), std::vector<int16_t>(all.begin() + 80, all.end()));
  EXPECT_EQ(SdsPacketSamples(*parsed, 0), std::vector<int16_t>{});
  EXPECT_EQ(SdsPacketSamples(*parsed).size(), 40u);  // padding decodes as −32768
  // A count above 40 is held to the 40 slots a packet has.
  EXPECT_EQ(SdsPacketSamples(*parsed, 99).size(), 40u);
}

TEST(SdsCodec, Checksum) {
  struct Row {
    const char* bytes;
    uint8_t sum;
  };
  // The checksum XORs every byte given and keeps 7 bits: FF gives 7F, 80 ^ 01 = 81 gives 01, and
  // no bytes give 0.
  const std::vector<Row> rows{{"", 0x00},
                              {"7E 00 02 00", 0x7C},
                              {"7E 00 02 00 40 00 00 00 00 00 7F 7F 60", 0x5C},
                              {"FF", 0x7F},
                              {"80 01", 0x01}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.bytes);
    EXPECT_EQ(SdsChecksum(hexBytes(row.bytes)), row.sum);
  }
}

TEST(SdsCodec, DumpRequests) {
  struct Row {
    uint8_t channel;
    uint32_t number;
    const char* bytes;
  };
  // A request is F0 7E, channel, 03, the number in two 7-bit groups, F7: 200 = 72 + 1·128 gives 48
  // 01.
  const std::vector<Row> rows{{0, 5, "F0 7E 00 03 05 00 F7"},
                              {15, 16383, "F0 7E 0F 03 7F 7F F7"},
                              {3, 200, "F0 7E 03 03 48 01 F7"},
                              {0, 16384, ""},
                              {16, 5, ""}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.bytes);
    const auto request = BuildSdsRequest(row.channel, row.number);
    if (std::string(row.bytes).empty()) {
      EXPECT_FALSE(request.has_value());
      continue;
    }
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(*request, hexBytes(row.bytes));
    const auto back = ParseSdsRequest(*request);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->channel, row.channel);
    EXPECT_EQ(back->number, row.number);
  }
  // Only a request of exactly seven bytes parses; one group short or one byte extra is refused.
  EXPECT_FALSE(ParseSdsRequest(hexBytes("F0 7E 00 03 05 F7")).has_value());
  EXPECT_FALSE(ParseSdsRequest(hexBytes("F0 7E 00 03 05 00 00 F7")).has_value());
}

TEST(SdsCodec, HandshakesBuilt) {
  struct Row {
    uint8_t kind, channel, packet;
    const char* bytes;
  };
  // A handshake is six bytes: F0 7E, channel, kind (7F ACK, 7E NAK, 7D CANCEL, 7C WAIT), packet
  // number, F7. A packet number of 80 or more, channel 16 or any other kind is refused; the CANCEL
  // after packet 7F names packet 0.
  const std::vector<Row> rows{
      {kSdsAck, 0, 0, "F0 7E 00 7F 00 F7"},
      {kSdsNak, 0, 1, "F0 7E 00 7E 01 F7"},
      {kSdsCancel, 0, 1, "F0 7E 00 7D 01 F7"},
      {kSdsWait, 0, 0, "F0 7E 00 7C 00 F7"},
      {kSdsCancel, 15, SdsNextPacketNumber(0x7F), "F0 7E 0F 7D 00 F7"},
      {kSdsAck, 0, 0x80, ""},
      {kSdsAck, 16, 0, ""},
      {kSdsHeader, 0, 0, ""},
      {0x7B, 0, 0, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.bytes);
    const auto message = BuildSdsHandshake(row.kind, row.channel, row.packet);
    if (std::string(row.bytes).empty()) {
      EXPECT_FALSE(message.has_value());
      continue;
    }
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(*message, hexBytes(row.bytes));
  }
}

TEST(SdsCodec, OnlyWellFormedHandshakesParse) {
  struct Row {
    const char* what;
    const char* bytes;
    bool parsed;
    uint8_t kind, channel, packet;
  };
  // Parsing wants exactly six bytes ending F7, one of the four handshake kinds and a 7-bit packet
  // number; any device byte up to 7F is accepted, though building stops at channel 15.
  const std::vector<Row> rows{
      {"NAK 5", "F0 7E 00 7E 05 F7", true, kSdsNak, 0, 5},
      {"ACK on channel 16", "F0 7E 0F 7F 7F F7", true, kSdsAck, 15, 0x7F},
      {"CANCEL", "F0 7E 00 7D 01 F7", true, kSdsCancel, 0, 1},
      {"WAIT", "F0 7E 00 7C 00 F7", true, kSdsWait, 0, 0},
      {"device 7F", "F0 7E 7F 7F 00 F7", true, kSdsAck, 0x7F, 0},
      {"NAK of 7 bytes", "F0 7E 00 7E 05 00 F7", false, 0, 0, 0},
      {"NAK of 5 bytes", "F0 7E 00 7E F7", false, 0, 0, 0},
      {"NAK without F7", "F0 7E 00 7E 05 00", false, 0, 0, 0},
      {"NAK of packet 85", "F0 7E 00 7E 85 F7", false, 0, 0, 0},
      {"foreign sysex", "F0 43 10 4C 00 00 7E 00 F7", false, 0, 0, 0},
      {"our own request", "F0 7E 00 03 05 00 F7", false, 0, 0, 0},
      {"kind 7B", "F0 7E 00 7B 00 F7", false, 0, 0, 0},
      {"kind 01 of 6 bytes", "F0 7E 00 01 00 F7", false, 0, 0, 0},
      {"real-time", "F0 7F 00 7F 00 F7", false, 0, 0, 0},
      {"empty", "", false, 0, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const auto handshake = ParseSdsHandshake(hexBytes(row.bytes));
    ASSERT_EQ(handshake.has_value(), row.parsed);
    if (!handshake) continue;
    EXPECT_EQ(handshake->kind, row.kind);
    EXPECT_EQ(handshake->channel, row.channel);
    EXPECT_EQ(handshake->packet, row.packet);
  }
}

TEST(SdsCodec, FrameOfAnyLength) {
  struct Row {
    const char* what;
    const char* bytes;
    bool parsed;
    uint8_t channel, kind;
  };
  // A frame needs only F0 7E, a 7-bit channel and a kind byte; neither its length nor a closing F7
  // is checked, so a cut-off header still names its kind.
  const std::vector<Row> rows{
      {"short packet", "F0 7E 00 02 00 F7", true, 0, kSdsPacket},
      {"header cut off", "F0 7E 03 01", true, 3, kSdsHeader},
      {"three bytes", "F0 7E 00", false, 0, 0},
      {"foreign", "F0 43 10 4C 00 00 7E 00 F7", false, 0, 0},
      {"channel with bit 7", "F0 7E 80 02 00 F7", false, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const auto frame = ParseSdsFrame(hexBytes(row.bytes));
    ASSERT_EQ(frame.has_value(), row.parsed);
    if (!frame) continue;
    EXPECT_EQ(frame->channel, row.channel);
    EXPECT_EQ(frame->kind, row.kind);
  }
}

// A whole dump, its request and handshakes, read back by tests/support/sds_decode.py,
// written from the published standard, through Debian's python3.
TEST(SdsCodec, IndependentDecoderReadsWhatWeBuild) {
  const auto python = testing_support::findSystemPython();
  if (!python) GTEST_SKIP() << "python3 is not installed";

  // Five edge samples, then the top 16 bits of a linear congruential sequence from a fixed seed up
  // to 1003 samples, so each run builds the same file.
  std::vector<int16_t> samples{0, -32768, 32767, -1, 1};
  uint32_t x = 12345;
  while (samples.size() < 1003) {
    x = x * 1103515245u + 12345u;
    samples.push_back(int16_t(x >> 16));
  }
  const uint8_t channel = 3;
  const auto header = SdsSendHeader(channel, 1234, 22050, uint32_t(samples.size()));
  ASSERT_TRUE(header.has_value());
  std::vector<uint8_t> file = BuildSdsRequest(channel, 1234).value() + BuildSdsHeader(*header).value();
  // At 22050 Hz the period is 45351 ns; loop end equals the 1003 words and loop type is 7F, as
  // SdsSendHeader sets them.
  std::vector<std::string> expected{"request 3 1234", "header 3 1234 16 45351 1003 0 1003 127"};
  // 1003 words make 25 packets of 40 and a last one of 3, 26 in all, each followed by its ACK;
  // packet numbers are k mod 128.
  for (uint32_t k = 0; k < SdsPacketCount(uint32_t(samples.size())); ++k) {
    const size_t from = size_t(k) * kSdsWordsPerPacket;
    const size_t count = std::min(kSdsWordsPerPacket, samples.size() - from);
    const uint8_t number = uint8_t(k & 0x7F);
    file = file + BuildSdsPacket(channel, number, std::span(samples).subspan(from, count)).value() +
           BuildSdsHandshake(kSdsAck, channel, number).value();
    expected.push_back("packet 3 " + std::to_string(number) + " ok");
    expected.push_back("ACK 3 " + std::to_string(number));
  }
  // Then a NAK, a WAIT and a CANCEL whose number wraps from 7F to 0.
  file = file + BuildSdsHandshake(kSdsNak, channel, 9).value() + BuildSdsHandshake(kSdsWait, channel, 0).value() +
         BuildSdsHandshake(kSdsCancel, channel, SdsNextPacketNumber(0x7F)).value();
  expected.insert(expected.end(), {"NAK 3 9", "WAIT 3 0", "CANCEL 3 0"});

  testing_support::TempFolder folder;
  const std::string path = (folder.path() / "dump.syx").string();
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  }
  const auto run = testing_support::runTool(*python, {BL_SOURCE_DIR "/tests/support/sds_decode.py", path});
  ASSERT_TRUE(run.started);
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;

  std::istringstream lines(run.out);
  std::vector<std::string> got;
  std::string samplesLine;
  // The decoder prints one line per message plus a samples line of every decoded word; that line
  // is checked apart from the others.
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("samples", 0) == 0) samplesLine = line;
    else got.push_back(line);
  }
  EXPECT_EQ(got, expected);
  // Skips the seven letters of samples; min keeps substr in range when no samples line came, which
  // leaves no words.
  std::istringstream words(samplesLine.substr(std::min<size_t>(7, samplesLine.size())));
  std::vector<int16_t> decoded;
  for (int v; words >> v;) decoded.push_back(int16_t(v));
  EXPECT_EQ(decoded, samples);
}

}  // namespace
