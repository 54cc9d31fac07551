// SMDI messages as bytes: framing, lengths checked against what really arrived, the
// period and rate roundings and the names.

#include <gtest/gtest.h>

#include "transfer/SmdiFixture.h"
#include "transfer/SmdiMessages.h"

namespace {

using namespace transfer::smdi;
using testing_support::hexBytes;

// Copies a fixed-size message array into a vector so it compares directly with hexBytes output.
template <size_t N>
std::vector<uint8_t> bytes(const std::array<uint8_t, N>& a) {
  return {a.begin(), a.end()};
}

TEST(SmdiMessages, FramingOfTheFixedMessages) {
  // The command is six bytes with the transfer length as a 24-bit big-endian value in bytes 2 to
  // 4: 292 is 0x000124, giving 00 01 24, and the SEND below puts 0x2000E there as 02 00 0E.
  EXPECT_EQ(bytes(BuildScsiCommand(kReceive, 292)), hexBytes("08 00 00 01 24 00"));
  EXPECT_EQ(bytes(BuildScsiCommand(kSend, 0x2000E)), hexBytes("0A 00 02 00 0E 00"));
  EXPECT_EQ(bytes(BuildSmdiHeader(kAbort, 0)), hexBytes("53 4D 44 49 01 05 00 00 00 00 00"));
  // A message is an 11-byte header (four tag bytes, a two-byte message code, two more bytes, a
  // 24-bit body length) followed by the body; here the body is the three bytes AB CD EF, so the
  // length field reads 00 00 03.
  EXPECT_EQ(bytes(BuildSmdiRequest(0xABCDEF, kSendNextPacket)),
            hexBytes("53 4D 44 49 01 03 00 00 00 00 03 AB CD EF"));
  EXPECT_EQ(bytes(BuildBeginTransfer(7, 0x20000)),
            hexBytes("53 4D 44 49 01 22 00 00 00 00 06 00 00 07 02 00 00"));
  // The head announces 7 body bytes though it carries only the packet number: the length counts
  // the 3 number bytes plus the 4 data bytes meant to follow it.
  EXPECT_EQ(bytes(buildPacketHead(2, 4)), hexBytes("53 4D 44 49 01 10 00 00 00 00 07 00 00 02"));
}

TEST(SmdiMessages, RepliesHoldEveryByteTheyAnnounce) {
  struct Row {
    const char* what;
    std::string bytes;
    size_t transferred;
    bool valid;
    size_t body;
  };
  // A reply is valid only with its full 11-byte header, the right tag and every body byte its
  // length field announces; bytes past the announced length are not body, as the last row shows
  // with 14 bytes transferred and a body of 0.
  const std::vector<Row> rows{
      {"end of procedure", "53 4D 44 49 01 04 00 00 00 00 00", 11, true, 0},
      {"ten bytes", "53 4D 44 49 01 04 00 00 00 00 00", 10, false, 0},
      {"not smdi", "53 4D 44 58 01 04 00 00 00 00 00", 11, false, 0},
      {"packet request", "53 4D 44 49 01 03 00 00 00 00 03 00 00 01", 14, true, 3},
      {"body cut short", "53 4D 44 49 01 03 00 00 00 00 03 00 00 01", 13, false, 0},
      {"huge length", "53 4D 44 49 01 10 00 00 FF FF FF 00 00 01", 14, false, 0},
      {"trailing zeros are not body", "53 4D 44 49 01 02 00 00 00 00 00 00 00 00", 14, true, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::vector<uint8_t> all = hexBytes(row.bytes);
    // Only the first `transferred` bytes are offered, like a device that filled less of the buffer
    // than was given.
    const auto reply = parseReply(std::span(all).first(row.transferred));
    ASSERT_EQ(reply.has_value(), row.valid);
    if (reply) {
      EXPECT_EQ(reply->body.size(), row.body);
    }
  }
}

TEST(SmdiMessages, HeaderInNeedsItsFieldsAndName) {
  // The body holds number 00 00 07, 16 bits, 2 channels, period 0x5894 = 22676, words 0x1388 =
  // 5000, and at offset 36 the name length 4 followed by the name.
  std::vector<uint8_t> header = hexBytes("53 4D 44 49 01 21 00 00 00 01 19 00 00 07 10 02 00 58 94 "
                                         "00 00 13 88 00 00 00 00 00 00 13 87 7F 00 41 00 00 04 "
                                         "4C 4F 4F 50");
  // The length field says 0x119 = 281 body bytes, so the reply must be padded to 11 + 281 = 292
  // bytes before parseReply accepts it.
  header.resize(292, 0);
  auto parsed = parseSampleHeader(*parseReply(header));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->number, 7u);
  EXPECT_EQ(parsed->bits, 16);
  EXPECT_EQ(parsed->channels, 2);
  EXPECT_EQ(parsed->period, 22676u);
  EXPECT_EQ(parsed->words, 5000u);
  EXPECT_EQ(parsed->name, "LOOP");
  // A name running past the bytes announced.
  std::vector<uint8_t> shortHeader(header.begin(), header.begin() + 40);
  shortHeader[10] = 29;
  EXPECT_FALSE(parseSampleHeader(*parseReply(shortHeader)));
}

TEST(SmdiMessages, PeriodsAndRatesRoundToTheNearest) {
  // The expected values fit 1,000,000,000 divided by the input, rounded to the nearest whole
  // number, in both directions.
  EXPECT_EQ(periodFromRate(44100), 22676u);  // 22675.74
  EXPECT_EQ(periodFromRate(48000), 20833u);  // 20833.33
  // Zero yields zero instead of a division.
  EXPECT_EQ(periodFromRate(0), 0u);
  EXPECT_EQ(rateFromPeriod(22676), 44099u);  // 44099.49
  EXPECT_EQ(rateFromPeriod(20833), 48001u);  // 48000.77
  EXPECT_EQ(rateFromPeriod(0), 0u);
  EXPECT_EQ(rateFromPeriod(0xFFFFFF), 60u);  // 59.6
}

TEST(SmdiMessages, NamesAreLatin1CutTo255) {
  // Two-byte UTF-8 sequences become single Latin-1 bytes, while a three-byte sequence with no
  // Latin-1 form becomes one '?'.
  EXPECT_EQ(latin1Name("Gr\xC3\xB6\xC3\x9F" "e"), "Gr\xF6\xDF" "e");
  EXPECT_EQ(latin1Name("\xE2\x82\xAC 5"), "? 5");
  EXPECT_EQ(latin1Name(std::string(300, 'x')).size(), 255u);
  EXPECT_EQ(utf8FromLatin1("Gr\xF6\xDF" "e"), "Gr\xC3\xB6\xC3\x9F" "e");
  transfer::smdi::SampleHeaderOut out;  // the Akai codec has one too
  out.name = std::string(300, 'x');
  const auto header = buildSampleHeader(out);
  // The header stays 292 bytes with a 300-character name: the length byte at offset 36 is capped
  // at 255, and 37 + 255 fills the header exactly, so its last byte is still name.
  EXPECT_EQ(header.size(), 292u);
  EXPECT_EQ(header[36], 255);
  EXPECT_EQ(header.back(), 'x');
}

TEST(SmdiMessages, UsablePacketLengths) {
  // The cases fit a rule of even, non-zero lengths no larger than 0x20000; 0x20002 is even yet
  // still refused.
  for (const uint32_t ok : {2u, 4u, 0x8000u, 0x20000u}) EXPECT_TRUE(usablePacketLength(ok)) << ok;
  for (const uint32_t bad : {0u, 1u, 5u, 0x20001u, 0x20002u}) EXPECT_FALSE(usablePacketLength(bad)) << bad;
}

}  // namespace
