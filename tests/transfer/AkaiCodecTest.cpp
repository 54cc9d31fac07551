// The Akai message bytes against values worked out by hand from the sampler's message
// layouts: character codes, the 7-bit and nibble encodings, every message the driver
// builds and the fields it reads from a reply.

#include <gtest/gtest.h>

#include "transfer/AkaiCodec.h"
#include "transfer/SmdiFixture.h"

namespace {

using namespace transfer::akai;
using testing_support::hexBytes;
using testing_support::slice;
using testing_support::zeros;
using testing_support::operator+;


// Joins the given hex run the given number of times. The headers repeat "0A 00", which is the
// space code 0A written as its low and then its high nibble.
std::vector<uint8_t> repeat(const std::string& hex, size_t times) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < times; ++i) {
    const auto one = hexBytes(hex);
    out.insert(out.end(), one.begin(), one.end());
  }
  return out;
}

// Each name becomes exactly twelve codes. Lower and upper case share a code, digits take 00 to 09,
// and a space or any unmapped character takes 0A. A short name is padded with 0A and a long one is
// cut at twelve.
TEST(AkaiCodec, CharacterCodes) {
  struct Row {
    const char* name;
    const char* codes;
  };
  const std::vector<Row> rows{
      {"kick-1.wav", "15 13 0D 15 27 01 28 21 0B 20 0A 0A"},
      {"KICK 1", "15 13 0D 15 0A 01 0A 0A 0A 0A 0A 0A"},
      {"a_b", "0B 0A 0C 0A 0A 0A 0A 0A 0A 0A 0A 0A"},   // "_" is no Akai character
      {"#+-.09zZ", "25 26 27 28 00 09 24 24 0A 0A 0A 0A"},
      {"ABCDEFGHIJKLMN", "0B 0C 0D 0E 0F 10 11 12 13 14 15 16"},  // 12 at most
      {"", "0A 0A 0A 0A 0A 0A 0A 0A 0A 0A 0A 0A"},
      // Characters, not bytes: one outside the table is one space.
      {"\xC3\xA9t\xC3\xA9", "0A 1E 0A 0A 0A 0A 0A 0A 0A 0A 0A 0A"},
      {"\xC3\xA9" "1", "0A 01 0A 0A 0A 0A 0A 0A 0A 0A 0A 0A"},
      {"caf\xC3\xA9-loop-01", "0D 0B 10 0A 27 16 19 19 1A 27 00 01"},  // 12 with the last
      {"stra\xC3\x9F" "e", "1D 1E 1C 0B 0A 0F 0A 0A 0A 0A 0A 0A"},       // "ß" one code
      {"\xE2\x82\xAC" "5", "0A 05 0A 0A 0A 0A 0A 0A 0A 0A 0A 0A"},       // "€", three bytes
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // nameCodes returns a fixed array, so it is copied into a vector to compare with the parsed
    // hex.
    const NameCodes codes = nameCodes(row.name);
    EXPECT_EQ(std::vector<uint8_t>(codes.begin(), codes.end()), hexBytes(row.codes));
  }
  // Reading back gives one character per code and keeps the padding, so twelve codes give twelve
  // characters.
  EXPECT_EQ(nameText(hexBytes("15 13 0D 15 0A 01 0A 0A 0A 0A 0A 0A")), "KICK 1      ");
  // Codes past the table read as spaces, never as bytes beyond it.
  EXPECT_EQ(nameText(hexBytes("29 0B FF 28 25")), " A .#");
}

// pair7 and quad7 split a value into 7-bit bytes, low first. 300 is 0x2C plus 2 times 128, 200 is
// 0x48 (72) plus 128, and 10000 is 0x10 plus 0x4E (78) times 128.
TEST(AkaiCodec, SevenBitAndNibbleForms) {
  EXPECT_EQ(pair7(300), (std::array<uint8_t, 2>{0x2C, 0x02}));
  EXPECT_EQ(pair7(200), (std::array<uint8_t, 2>{0x48, 0x01}));
  EXPECT_EQ(quad7(200), (std::array<uint8_t, 4>{0x48, 0x01, 0x00, 0x00}));
  EXPECT_EQ(quad7(10000), (std::array<uint8_t, 4>{0x10, 0x4E, 0x00, 0x00}));
  EXPECT_EQ(quad7(kMostWords), (std::array<uint8_t, 4>{0x7F, 0x7F, 0x7F, 0x7F}));
  const auto q = hexBytes("10 4E 00 00");
  EXPECT_EQ(readQuad7(q.data()), 10000u);
  const auto big = hexBytes("01 02 03 04");
  // Each byte weighs 128 times the one before it, so the fourth byte is shifted by 21.
  EXPECT_EQ(readQuad7(big.data()), 1u + (2u << 7) + (3u << 14) + (4u << 21));
  const auto p = hexBytes("2C 02");
  EXPECT_EQ(readPair7(p.data()), 300u);

  // The nibble writers put one nibble per byte, low nibble first. 60 is 0x3C and gives 0C 03, 1000
  // is 0x3E8 spread over eight nibbles, and 44100 is 0xAC44 spread over four.
  Bytes out;
  putNibbles(out, 60);
  EXPECT_EQ(out, hexBytes("0C 03"));
  out.clear();
  putNibbles32(out, 1000);
  EXPECT_EQ(out, hexBytes("08 0E 03 00 00 00 00 00"));
  out.clear();
  putNibbles16(out, 44100);
  EXPECT_EQ(out, hexBytes("04 04 0C 0A"));
  // readNibbles joins two nibble bytes, low first. Starting two bytes in, it reads 0C 0A back as
  // 0xAC, the high byte of 44100.
  EXPECT_EQ(readNibbles(out.data() + 2), 0xAC);
}

// Every request is framed as F0 47 00, then the function byte, then 48 and F7. The header request
// adds the sample number as a 7-bit pair. The data request adds the number, a start of 0 as four
// bytes, and 600 words as 58 04 00 00 (88 plus 4 times 128).
TEST(AkaiCodec, Requests) {
  struct Row {
    const char* what;
    Bytes built;
    const char* bytes;
  };
  const std::vector<Row> rows{
      {"status", buildRequest(kStatusRequest), "F0 47 00 00 48 F7"},
      {"programs", buildRequest(kProgramListRequest), "F0 47 00 02 48 F7"},
      {"samples", buildRequest(kSampleListRequest), "F0 47 00 04 48 F7"},
      {"header 300", buildHeaderRequest(300), "F0 47 00 0A 48 2C 02 F7"},
      {"data 300", buildDataRequest(300, 600), "F0 47 00 0C 48 2C 02 00 00 00 00 58 04 00 00 01 00 F7"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(row.built, hexBytes(row.bytes));
  }
}

// The sample header is one message of kHeaderBytes. It is checked as a first piece of kFirstPiece
// bytes and a second piece of 192 bytes that ends in F7.
TEST(AkaiCodec, SampleHeaderCarriesNameLengthAndRate) {
  transfer::akai::SampleHeaderOut h;  // the SMDI messages have one too
  h.number = 3;
  h.rootKey = 60;
  h.name = "KICK 1";
  h.words = 1250;
  h.rate = 44100;
  const Bytes bytes = buildSampleHeader(h);
  ASSERT_EQ(bytes.size(), kHeaderBytes);
  // Fields in nibbles: root key 60 as 0C 03 and the name KICK 1 as code pairs padded with 0A 00.
  // Then come 1250 words as 02 0E 04 (0x4E2) and, further on, 1249, one less, as 01 0E 04 (0x4E1).
  const Bytes first =
      hexBytes("F0 47 00 0B 48 03 00 03 00 01 00 0C 03 05 01 03 01 0D 00 05 01 0A 00 01 00") +
      repeat("0A 00", 6) + hexBytes("00 08") + zeros(6) + hexBytes("03 00") + zeros(12) +
      hexBytes("02 0E 04 00 00 00 00 00") + zeros(8) + hexBytes("01 0E 04 00 00 00 00 00");
  EXPECT_EQ(slice(bytes, 0, first.size()), first);
  EXPECT_EQ(slice(bytes, first.size(), kFirstPiece - first.size()), zeros(kFirstPiece - first.size()));
  Bytes second = zeros(191);
  // The rate sits 83 bytes into the second piece, as the four nibbles of 44100.
  second[83] = 0x04, second[84] = 0x04, second[85] = 0x0C, second[86] = 0x0A;
  second.push_back(0xF7);
  EXPECT_EQ(slice(bytes, kFirstPiece, 192), second);

  // The flag after the number follows the rate: 22050 gives 00 00, and one hertz more already
  // gives 01 00. 22050 is 0x5622, so its nibbles read 02 02 06 05.
  h.rate = 22050;
  const Bytes low = buildSampleHeader(h);
  EXPECT_EQ(slice(low, 9, 2), hexBytes("00 00"));
  EXPECT_EQ(slice(low, kFirstPiece + 83, 4), hexBytes("02 02 06 05"));
  h.rate = 22051;
  EXPECT_EQ(slice(buildSampleHeader(h), 9, 2), hexBytes("01 00"));
}

TEST(AkaiCodec, ProgramAndKeygroup) {
  const Bytes program = buildProgram(2, "LOOPS", 59, 67);
  ASSERT_EQ(program.size(), kHeaderBytes);
  // The name LOOPS goes in as code nibble pairs (L 16, O 19, P 1A, S 1D) padded to twelve with
  // seven 0A 00. The keys 59 (0x3B) and 67 (0x43) follow later as 0B 03 and 03 04.
  EXPECT_EQ(slice(program, 0, 37),
            hexBytes("F0 47 00 07 48 02 00 01 00 00 00 00 00 06 01 09 01 09 01 0A 01 0D 01") +
                repeat("0A 00", 7));
  // 0, 0, 31, 1, the low and the high key; then 0, 255.
  EXPECT_EQ(slice(program, 37, 16), hexBytes("00 00 00 00 0F 01 01 00 0B 03 03 04 00 00 0F 0F"));
  // The thirteen values before the eight closing zeros begin 8 and end 5.
  EXPECT_EQ(slice(program, 159, 2), hexBytes("08 00"));
  EXPECT_EQ(slice(program, 183, 17), hexBytes("05 00") + zeros(15));
  EXPECT_EQ(slice(program, 200, 192),
            hexBytes("00 00 00 00 05 00 08 00 0E 00") + zeros(181) + hexBytes("F7"));

  const Bytes group = buildKeygroup(2, 62, 64, "LOOP002");
  ASSERT_EQ(group.size(), kKeygroupBytes);
  // The keys 62 (0x3E) and 64 (0x40) close this slice as the nibbles 0E 03 00 04.
  EXPECT_EQ(slice(group, 0, 18), hexBytes("F0 47 00 09 48 7F 01 02 02 00 00 00 00 00 0E 03 00 04"));
  // 16-bit 0, then 99 and five 0.
  EXPECT_EQ(slice(group, 18, 16), hexBytes("00 00 00 00 03 06 00 00 00 00 00 00 00 00 00 00"));
  // The name LOOP002 sits at 76 as code pairs, seven given and five padding 0A 00.
  EXPECT_EQ(slice(group, 76, 24),
            hexBytes("06 01 09 01 09 01 0A 01 00 00 00 00 02 00") + repeat("0A 00", 5));
  // After the name: 0, 127.
  EXPECT_EQ(slice(group, 100, 4), hexBytes("00 00 0F 07"));
  // The second piece starts with six 0 and four 255, and ends 25, F7.
  EXPECT_EQ(slice(group, 200, 20), zeros(12) + repeat("0F 0F", 4));
  EXPECT_EQ(slice(group, 388, 5), hexBytes("00 00 09 01 F7"));
}

// A header reply written out field by field, with the test's own nibble writer.
Bytes headerReply(const std::string& codes, uint32_t words, uint8_t byte1, uint16_t rate) {
  // The body is 192 data bytes: 3 at offset 0, the flag at 1, and twelve name codes from 3, where
  // spaces fill in if codes run short. A 32-bit little-endian word count sits at 26 and a 16-bit
  // rate at 138.
  std::vector<uint8_t> data(192, 0);
  data[0] = 3;
  data[1] = byte1;
  std::fill(data.begin() + 3, data.begin() + 15, uint8_t(0x0A));
  const auto c = hexBytes(codes);
  for (size_t i = 0; i < c.size(); ++i) data[3 + i] = c[i];
  for (int i = 0; i < 4; ++i) data[26 + size_t(i)] = uint8_t(words >> (8 * i));
  data[138] = uint8_t(rate);
  data[139] = uint8_t(rate >> 8);
  // Function 0B and number 300 (2C 02) lead. Each data byte then splits into its low and high
  // nibble, so the reply has 7 + 384 + 1 = 392 bytes.
  Bytes reply = hexBytes("F0 47 00 0B 48 2C 02");
  for (const uint8_t b : data) {
    reply.push_back(b & 0x0F);
    reply.push_back(b >> 4);
  }
  reply.push_back(0xF7);
  return reply;
}

TEST(AkaiCodec, ReplyParsers) {
  // The free word count is a 7-bit quad at offset 15 (10 4E 00 00 is 10000). A framing fault,
  // another function byte or too few bytes gives nullopt.
  const Bytes status = hexBytes("F0 47 00 01 48 00 00 00 00 00 00 00 00 00 00 10 4E 00 00 F7");
  EXPECT_EQ(parseFree(status), 10000u);
  struct Bad {
    const char* what;
    Bytes bytes;
  };
  Bytes noEnd = status;
  noEnd.back() = 0x00;
  Bytes stale = status;
  stale.front() = 0x00;
  Bytes other = status;
  other[3] = 0x05;
  const std::vector<Bad> bad{{"no F7", noEnd},
                             {"no F0", stale},
                             {"another reply", other},
                             {"short", hexBytes("F0 47 00 01 48 00 00 F7")},
                             {"empty", {}}};
  for (const Bad& row : bad) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(parseFree(row.bytes), std::nullopt);
  }

  // The count is a 7-bit pair after 48, whether the function is 05 or 03. A lone byte before F7,
  // or a missing F7, is refused.
  EXPECT_EQ(parseCount(hexBytes("F0 47 00 05 48 2C 02 F7")), 300u);
  EXPECT_EQ(parseCount(hexBytes("F0 47 00 03 48 00 00 F7")), 0u);
  EXPECT_EQ(parseCount(hexBytes("F0 47 00 05 48 03 F7")), std::nullopt);
  EXPECT_EQ(parseCount(hexBytes("F0 47 00 05 48 03 00 00")), std::nullopt);

  // With flag 1 and a rate of 0 the rate falls back to 44100, and the name comes back with its
  // padding.
  const auto kick = parseSampleHeader(headerReply("15 13 0D 15 0A 01 0A 0A 0A 0A 0A 0A", 600, 1, 0));
  ASSERT_TRUE(kick);
  EXPECT_EQ(kick->name, "KICK 1      ");
  EXPECT_EQ(kick->words, 600u);
  EXPECT_EQ(kick->rate, 44100u);
  // The rate field wins; else data byte 1: 0 is 22050, whatever the name.
  EXPECT_EQ(parseSampleHeader(headerReply("15", 1, 1, 32000))->rate, 32000u);
  EXPECT_EQ(parseSampleHeader(headerReply("15", 1, 0, 0))->rate, 22050u);
  EXPECT_EQ(parseSampleHeader(headerReply("00", 1, 1, 0))->rate, 44100u);
  // Codes 30 and FF lie past the table, so the whole name reads as spaces.
  EXPECT_EQ(parseSampleHeader(headerReply("30 FF", 0x0FFFFFFF, 1, 0))->name, "            ");
  // The word count comes from eight nibbles, so a value above 28 bits comes back whole.
  EXPECT_EQ(parseSampleHeader(headerReply("00", 0x12345678, 1, 0))->words, 0x12345678u);
  // A reply cut to 287 bytes but still closed by F7 is too short for the 392-byte layout.
  Bytes cut = headerReply("15", 600, 1, 0);
  cut.resize(287);
  cut.back() = 0xF7;
  EXPECT_EQ(parseSampleHeader(cut), std::nullopt);
  EXPECT_EQ(parseSampleHeader(hexBytes("F0 7E 00 7F 00 F7")), std::nullopt);

  // Only six-byte messages of the form F0 7E, one byte, the code, one byte, F7 count, and only
  // with code 7F or 7C. Code 7D, the 47 id, a late or missing F7 and a four-byte message all give
  // nullopt.
  struct Shake {
    const char* bytes;
    std::optional<uint8_t> code;
  };
  for (const Shake& row : std::vector<Shake>{{"F0 7E 00 7F 00 F7", 0x7F},
                                             {"F0 7E 05 7C 09 F7", 0x7C},
                                             {"F0 7E 00 7D 00 F7", std::nullopt},
                                             {"F0 47 00 7F 00 F7", std::nullopt},
                                             {"F0 7E 00 7F 00 00", std::nullopt},
                                             {"F0 7E 00 7F 00 00 F7", std::nullopt},
                                             {"F0 7E 7F F7", std::nullopt}}) {
    SCOPED_TRACE(row.bytes);
    EXPECT_EQ(parseHandshake(hexBytes(row.bytes)), row.code);
  }

  // The data byte after 48 decides: function 07 with 01 reads as refused, and function 09 with 00
  // does not. Without F7 there is no answer.
  EXPECT_EQ(parseRefused(hexBytes("F0 47 00 07 48 01 F7")), true);
  EXPECT_EQ(parseRefused(hexBytes("F0 47 00 09 48 00 F7")), false);
  EXPECT_EQ(parseRefused(hexBytes("F0 47 00 09 48 01")), std::nullopt);
}

TEST(AkaiCodec, KeygroupKeysNamesAndProgramRange) {
  // In white mode the keys walk up the white keys from the base, one per step, at interval 5 here
  // and 9 below. Each range is the key alone, so step 4 gives 65..65.
  std::vector<int> white;
  for (int k = 1; k <= 8; ++k) white.push_back(transfer::sequenceKey(60, 5, true, k));
  EXPECT_EQ(white, (std::vector<int>{60, 62, 64, 65, 67, 69, 71, 72}));
  EXPECT_EQ(transfer::sequenceRange(60, 5, true, 4).low, 65);
  EXPECT_EQ(transfer::sequenceRange(60, 5, true, 4).high, 65);
  struct Row {
    int k, low, high;
  };
  // Without white mode, keys step by the interval plus one and each range spans half the interval
  // either side. Interval 2 gives keys 60, 63 and 66 with ranges 59..61, 62..64 and 65..67.
  for (const Row& row : std::vector<Row>{{1, 59, 61}, {2, 62, 64}, {3, 65, 67}}) {
    SCOPED_TRACE(row.k);
    const transfer::KeyRange r = transfer::sequenceRange(60, 2, false, row.k);
    EXPECT_EQ(r.low, row.low);
    EXPECT_EQ(r.high, row.high);
  }
  struct Span {
    uint8_t base, interval;
    bool white;
    int count, low, high;
  };
  // The program spans from the first low to the last high, held within 0..127. Base 1 at interval
  // 6 reaches 1 - 3 = -2, which is held at 0. Base 125 at interval 4 has a second key of 129, held
  // at 127.
  for (const Span& row : std::vector<Span>{{60, 2, false, 3, 59, 67},
                                           {60, 9, true, 8, 60, 72},
                                           {48, 0, false, 3, 48, 50},
                                           {1, 6, false, 1, 0, 4},
                                           {125, 4, false, 2, 123, 127}}) {
    SCOPED_TRACE(std::to_string(row.base) + "/" + std::to_string(row.count));
    const transfer::KeyRange r = programRange(row.base, row.interval, row.white, row.count);
    EXPECT_EQ(r.low, row.low);
    EXPECT_EQ(r.high, row.high);
  }
  // The name keeps the part before the first dot, cut so that it and a number of at least three
  // digits fit in twelve characters. drumloop_long loses four characters to fit 001, and 1000
  // takes four digits.
  EXPECT_EQ(keygroupSampleName("LOOP", 3), "LOOP003");
  EXPECT_EQ(keygroupSampleName("drumloop_long.wav", 1), "drumloop_001");
  EXPECT_EQ(keygroupSampleName("a.b.c", 1000), "a1000");
  EXPECT_EQ(keygroupSampleName("Crème brûlée.wav", 2), "Crème brû002");  // 9 characters
}

}  // namespace
