// The Yamaha key-map blocks byte for byte: the key sequence, the text and nibble forms,
// the EX's packing and checksum, the A3000's sample messages, program block and the
// search for the sampler's own spelling of a name.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "transfer/KeySequence.h"
#include "transfer/SmdiFixture.h"
#include "transfer/YamahaKeymaps.h"

namespace {

using testing_support::hexBytes;
using testing_support::operator+;
using testing_support::slice;
using namespace transfer::yamaha;
using transfer::KeymapRequest;
using Bytes = std::vector<uint8_t>;

// Concatenates `times` copies of the parsed hex, and a count of zero or less gives an empty
// vector; ("20", 9) is nine 0x20 bytes used as padding.
Bytes repeated(const std::string& hex, int times) {
  Bytes out;
  for (int i = 0; i < times; ++i) out = out + hexBytes(hex);
  return out;
}
// A block passes only when it is framed F0 … F7 and every byte between those two is 0x7F or below.
// Blocks shorter than two bytes skip the loop and fail on the size check.
bool dataBytesBelow80(const Bytes& block) {
  for (size_t i = 1; i + 1 < block.size(); ++i)
    if (block[i] > 0x7F) return false;
  return block.size() >= 2 && block.front() == 0xF0 && block.back() == 0xF7;
}

TEST(KeySequence, ChromaticAndWhiteKeys) {
  struct Row {
    uint8_t base, interval;
    bool white;
    std::vector<int> keys;
  };
  // Keys are numbered from 1. Chromatic rows step by interval + 1, so interval 2 gives 60, 63, 66.
  // White rows ignore the interval and step 2, 2, 1, 2, 2, 2, 1 from the base itself, so base 50
  // also yields 54 and 61.
  for (const Row& row : {Row{48, 0, true, {48, 50, 52, 53, 55, 57, 59, 60}},
                         Row{60, 2, false, {60, 63, 66}}, Row{0, 0, false, {0, 1, 2}},
                         Row{50, 5, true, {50, 52, 54, 55, 57, 59, 61, 62, 64}}}) {
    SCOPED_TRACE(int(row.base));
    std::vector<int> keys;
    for (int k = 1; k <= int(row.keys.size()); ++k) keys.push_back(transfer::sequenceKey(row.base, row.interval, row.white, k));
    EXPECT_EQ(keys, row.keys);
  }
  // The range: key ± interval div 2, or the key alone on white keys; not clamped here.
  const transfer::KeyRange chromatic = transfer::sequenceRange(0, 5, false, 1);
  EXPECT_EQ(chromatic.low, -2);
  EXPECT_EQ(chromatic.high, 2);
  // White key 2 from base 48 is 50, and the range is that one key whatever the interval.
  const transfer::KeyRange white = transfer::sequenceRange(48, 5, true, 2);
  EXPECT_EQ(white.low, 50);
  EXPECT_EQ(white.high, 50);
  // Fits: the count, and the last key at 127 or below.
  EXPECT_TRUE(transfer::sequenceFits(1, 0, false, 127, 127));   // 1 .. 127
  EXPECT_FALSE(transfer::sequenceFits(1, 0, false, 128, 200));  // .. 128
  // Here the count alone refuses: 128 over a limit of 127, and 49 over 48.
  EXPECT_FALSE(transfer::sequenceFits(0, 0, false, 128, 127));
  EXPECT_FALSE(transfer::sequenceFits(0, 0, false, 49, 48));
  // Interval 3 steps by 4, so two keys end at 124 and a third would be 128.
  EXPECT_TRUE(transfer::sequenceFits(120, 3, false, 2, 48));   // 120, 124
  EXPECT_FALSE(transfer::sequenceFits(120, 3, false, 3, 48));  // 128
}

// Cut and padded in characters, as file names decode: a character outside printable
// ASCII is one space, however many bytes it takes.
TEST(YamahaText, PrintableAsciiCutOrPaddedInCharacters) {
  struct Row {
    std::string in;
    size_t width;
    std::string out;
  };
  // Width counts characters after conversion. A two-byte sequence at width 6 gives three letters,
  // one space and two of padding, and a lone high byte such as \xE9 is still one character.
  for (const Row& row : {Row{"LOOPS", 12, "LOOPS       "}, Row{"ABCDEFGHIJKLMNOPQ", 16, "ABCDEFGHIJKLMNOP"},
                         Row{"", 4, "    "}, Row{"A\x7F" "B\x1F" "C", 5, "A B C"},
                         Row{"Caf\xC3\xA9", 6, "Caf   "}, Row{"Caf\xC3\xA9" "1", 5, "Caf 1"},
                         Row{"Caf\xC3\xA9" "1", 12, "Caf 1       "}, Row{"\xC3\x9C" "ber", 4, " ber"},
                         Row{"\xE6\x97\xA5" "A", 2, " A"}, Row{"\xF0\x9F\x8E\xB5" "X", 2, " X"},
                         Row{"X\xE9Y", 3, "X Y"}, Row{"~ !", 3, "~ !"}}) {
    SCOPED_TRACE(row.in);
    EXPECT_EQ(fixedText(row.in, row.width), row.out);
  }
  // IDs 1 through 16 are sent as they are; 0 and anything above 16 fall back to 1.
  for (const auto& [id, sent] : std::vector<std::pair<int, int>>{{0, 1}, {1, 1}, {2, 2}, {16, 16}, {17, 1}, {255, 1}}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(sysexIdOf(uint8_t(id)), sent);
  }
  Bytes nibbles;
  // Each byte becomes two bytes, high nibble first, so 0x3C gives 03 0C.
  for (const uint8_t v : {0x00, 0x3C, 0xFF, 0xA5}) appendNibbles(nibbles, v);
  EXPECT_EQ(nibbles, hexBytes("00 00 03 0C 0F 0F 0A 05"));
}

TEST(YamahaEx, SevenBitPackingKeepsTheLastBytesUnderEight) {
  struct Row {
    const char* what;
    std::string in;
    size_t from;
    std::string out;
  };
  // A group of seven is packed only while more than seven bytes remain from its start. Seven bytes
  // therefore stay as they are, and eight leave the last one alone. Each group gains a byte whose
  // bit i is the top bit of its byte i, so set bits in bytes 0, 2, 4 and 6 give 0x55.
  for (const Row& row : {
           Row{"seven stay", "80 81 82 83 84 85 86", 0, "80 81 82 83 84 85 86"},
           Row{"eight make a group and a tail", "80 01 82 03 84 05 86 FF", 0, "00 01 02 03 04 05 06 55 FF"},
           Row{"fifteen make two groups", "FF 00 00 00 00 00 80 00 00 00 00 00 00 81 07", 0,
               "7F 00 00 00 00 00 00 41 00 00 00 00 00 00 01 40 07"},
           Row{"the head stays", "F0 C8 00 00 00 00 00 00 C8", 1, "F0 48 00 00 00 00 00 00 01 C8"},
           Row{"nothing after the start", "F0 80", 2, "F0 80"},
       }) {
    SCOPED_TRACE(row.what);
    // Bytes before `from` are left untouched; when `from` equals the size there is nothing to
    // pack.
    Bytes message = hexBytes(row.in);
    packSevenBit(message, row.from);
    EXPECT_EQ(message, hexBytes(row.out));
  }
  // The checksum is the negated byte sum kept to seven bits. A sum of 1 gives 0x7F, 256 gives 0,
  // and 129 gives 0x7F because −129 mod 128 is 127.
  EXPECT_EQ(exChecksum(hexBytes("")), 0);
  EXPECT_EQ(exChecksum(hexBytes("01")), 0x7F);
  EXPECT_EQ(exChecksum(hexBytes("7F 7F 02")), 0x00);  // 256
  EXPECT_EQ(exChecksum(hexBytes("40 41")), 0x7F);     // 129
}

// Builds a request with an empty sample name and chromatic keys. The aggregate order is bank,
// sample name, base, interval, white, count and first number.
KeymapRequest exRequest(const std::string& bank, int count, int32_t first, uint8_t base, uint8_t interval = 0) {
  return {bank, "", base, interval, false, count, first};
}

TEST(YamahaEx, OneSampleFromNumber200) {
  const Bytes m = exVoiceMessage(exRequest("LOOPS", 1, 200, 48));
  ASSERT_EQ(m.size(), 431u);
  EXPECT_EQ(slice(m, 0, 9), hexBytes("F0 43 00 5B 02 10 40 00 00"));
  // Five characters, two spaces, the 0x00 after the seventh, five spaces.
  EXPECT_EQ(slice(m, 9, 13), hexBytes("4C 4F 4F 50 53 20 20 00 20 20 20 20 20"));
  EXPECT_EQ(m[22], 0x0A);
  // m[25] holds the sample count: 0x01 here and 0x7F for 127 samples below.
  EXPECT_EQ(m[25], 0x01);
  // 200 (C8) goes out as 48 with its top bit in the packing byte after it.
  EXPECT_EQ(slice(m, 273, 24),
            hexBytes("00 00 00 7F 5A 23 7F 00 00 48 40 40 40 40 00 02 30 00 00 01 7F 00 00 00"));
  // 137 bytes packed: 19 groups of eight, then four bytes as they were.
  for (int g = 0; g < 19; ++g) {
    SCOPED_TRACE(g);
    // The eighth byte of each group is the packing byte, so it must stay below 0x80.
    EXPECT_LT(m[273 + 8 * size_t(g) + 7], 0x80);
  }
  // The four bytes after 19 groups (19 × 8 = 152) are the unpacked tail.
  EXPECT_EQ(slice(m, 273 + 152, 4), hexBytes("00 00 00 00"));
  // The message's last two bytes are the checksum, then the closing F7.
  EXPECT_EQ(slice(m, 429, 2), hexBytes("03 F7"));
  EXPECT_TRUE(dataBytesBelow80(m));
}

TEST(YamahaEx, CountsAndRefusals) {
  const Bytes two = exVoiceMessage(exRequest("LOOPS", 2, 0, 48));
  // A second sample makes the message 151 bytes longer than the single-sample one.
  ASSERT_EQ(two.size(), 582u);
  EXPECT_EQ(slice(two, 579, 3), hexBytes("00 46 F7"));
  // 127 samples from key 0 end on key 126, and m[25] then reads 0x7F.
  const Bytes most = exVoiceMessage(exRequest("LOOPS", 127, 0, 0));
  ASSERT_EQ(most.size(), 19439u);
  EXPECT_EQ(most[25], 0x7F);
  EXPECT_EQ(slice(most, 19437, 2), hexBytes("6F F7"));
  EXPECT_TRUE(dataBytesBelow80(most));

  struct Row {
    const char* what;
    KeymapRequest request;
  };
  // Each refusal returns an empty message rather than a partial one. The cases are: no samples,
  // 128 samples, base 127 with a second key at 128, and base 120 with interval 3 reaching 128 on
  // the third key.
  for (const Row& row : {Row{"none", exRequest("A", 0, 0, 48)}, Row{"128", exRequest("A", 128, 0, 0)},
                         Row{"a key past 127", exRequest("A", 2, 0, 127)},
                         Row{"interval past the top", exRequest("A", 3, 0, 120, 3)}}) {
    SCOPED_TRACE(row.what);
    EXPECT_TRUE(exVoiceMessage(row.request).empty());
  }
  // The bank name's other characters go out as one space each (a stray byte is one
  // character); the message stays clean.
  const Bytes odd = exVoiceMessage(exRequest("\xC3\xA9t\xE9\x7F" "ABCDEFGHIJ", 1, 0, 48));
  EXPECT_EQ(slice(odd, 9, 13), hexBytes("20 74 20 20 41 42 43 00 44 45 46 47 48"));
  EXPECT_TRUE(dataBytesBelow80(odd));
}

TEST(YamahaA3000, SampleMessages) {
  // The three numbers after the name come out as nibbles in messages 1 to 3: 60, 61 and 59 become
  // 03 0C, 03 0D and 03 0B.
  const auto m = a3000SampleMessages(1, "LOOP001", 60, 61, 59);
  EXPECT_EQ(m[0], hexBytes("F0 43 11 58 00 4C 4F 4F 50 30 30 31") + repeated("20", 9) + hexBytes("10 F7"));
  EXPECT_EQ(m[1], hexBytes("F0 43 11 58 01 02 06 00 00 00 00 03 0C F7"));
  EXPECT_EQ(m[2], hexBytes("F0 43 11 58 01 02 0A 00 00 00 00 03 0D F7"));
  EXPECT_EQ(m[3], hexBytes("F0 43 11 58 01 02 0B 00 00 00 00 03 0B F7"));
  // ID 16 is the device byte 20; a name past 16 characters is cut.
  const auto sixteen = a3000SampleMessages(16, "ABCDEFGHIJKLMNOPQRS", 0, 127, 0);
  EXPECT_EQ(sixteen[0], hexBytes("F0 43 20 58 00 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 10 F7"));
  EXPECT_EQ(sixteen[2], hexBytes("F0 43 20 58 01 02 0A 00 00 00 00 07 0F F7"));
}

TEST(YamahaA3000, ProgramBlockOfThreeHasEightSlots) {
  // The 906 bytes are 584 bytes before the slots, eight slots of 40 bytes, then the checksum and
  // F7. Three names still get eight slots.
  const Bytes p = a3000ProgramBlock(1, "MYBANK", {"LOOP001", "LOOP002", "LOOP003"});
  ASSERT_EQ(p.size(), 906u);
  EXPECT_EQ(slice(p, 0, 40), hexBytes("F0 43 01 7A 07 02 4C 4D 20 20 30 32 37 38 53 42 4D 59 42 41 4E 4B") +
                                 repeated("20", 10) + hexBytes("01 01 06 01 04 0D 05 09"));
  // The bank's nibbles, then 92 zeros, then the first sixteen values.
  EXPECT_EQ(slice(p, 40, 28), hexBytes("04 02 04 01 04 0E 04 0B") + repeated("02 00", 10));
  EXPECT_EQ(slice(p, 68, 92), Bytes(92, 0));
  EXPECT_EQ(slice(p, 160, 8), hexBytes("04 0A 00 04 00 01 02 00"));
  // The 140 values begin at 240 and end at 520: ... E1 C6.
  EXPECT_EQ(slice(p, 240, 12), hexBytes("00 00 00 00 00 00 00 00 00 02 00 00"));
  EXPECT_EQ(slice(p, 516, 4), hexBytes("0E 01 0C 06"));
  // The sample count appears as nibbles: 3 gives 00 03, and 48 below gives 03 00.
  EXPECT_EQ(slice(p, 568, 16), hexBytes("00 03") + Bytes(14, 0));
  EXPECT_EQ(slice(p, 584, 40), hexBytes("04 0C 04 0F 04 0F 05 00 03 00 03 00 03 01") + repeated("02 00", 9) +
                                   hexBytes("00 09 01 07 03 07 02 00"));
  EXPECT_EQ(slice(p, 624 + 37, 2), hexBytes("07 05"));
  EXPECT_EQ(slice(p, 664 + 37, 2), hexBytes("07 08"));
  // Slots four to eight (five × 40 = 200 bytes) stay zero.
  EXPECT_EQ(slice(p, 704, 200), Bytes(200, 0));
  EXPECT_EQ(slice(p, 904, 2), hexBytes("03 F7"));
  EXPECT_TRUE(dataBytesBelow80(p));
}

TEST(YamahaA3000, ProgramBlockOfFortyEight) {
  std::vector<std::string> names;
  for (int k = 1; k <= 48; ++k) names.push_back("S" + std::to_string(k));
  const Bytes p = a3000ProgramBlock(1, "B", names);
  // 584 + 48 × 40 + 2 = 2506, so all 48 slots are filled and there are no padding slots.
  ASSERT_EQ(p.size(), 2506u);
  EXPECT_EQ(slice(p, 4, 2), hexBytes("13 42"));
  EXPECT_EQ(slice(p, 568, 2), hexBytes("03 00"));
  EXPECT_EQ(slice(p, 584 + 47 * 40 + 37, 3), hexBytes("0F 0F 00"));
  EXPECT_TRUE(dataBytesBelow80(p));
  // A 49th name refuses the whole block, returning it empty.
  names.push_back("S49");
  EXPECT_TRUE(a3000ProgramBlock(1, "B", names).empty());
}

TEST(YamahaA3000, TheSamplersSpellingIsSearchedFromTheLast) {
  const std::vector<std::string> sampler{"LOOP001 first", "INIT", "LOOP001     ", "xLOOP001", "LOOP002"};
  struct Row {
    std::string name;
    std::vector<std::string> names;
    std::string found;
  };
  // The match is by containment, searched from the last entry back. "LOOP001" lies in entries 0, 2
  // and 3, and entry 3 wins. With no match, the name itself is returned.
  for (const Row& row : {Row{"LOOP001", sampler, "xLOOP001"}, Row{"LOOP002", sampler, "LOOP002"},
                         Row{"LOOP003", sampler, "LOOP003"},
                         // The first entry is never taken, and the search is by case.
                         Row{"first", sampler, "first"}, Row{"loop002", sampler, "loop002"},
                         Row{"", sampler, ""}, Row{"A", {}, "A"}, Row{"A", {"A"}, "A"},
                         Row{"OOP", {"INIT", "LOOP001     "}, "LOOP001     "}}) {
    SCOPED_TRACE(row.name);
    // An empty name comes back empty. "OOP" finding "LOOP001     " shows that part of an entry is
    // enough, and that the entry returns with its trailing spaces.
    EXPECT_EQ(samplerSpelling(row.name, row.names), row.found);
  }
  KeymapRequest request;
  request.sampleName = "Kick";
  // The number is padded to three digits, so 7 becomes 007, and wider numbers such as 1234 are not
  // cut.
  EXPECT_EQ(a3000SampleName(request, 7, nullptr), "Kick007");
  EXPECT_EQ(a3000SampleName(request, 1234, nullptr), "Kick1234");
  const std::vector<std::string> batch{"Snare", "Hat"};
  // With a batch, the number is a one-based index into it, so 2 takes "Hat".
  EXPECT_EQ(a3000SampleName(request, 2, &batch), "Hat");
}

// Builds a request for bank MYBANK, sample name LOOP and first number 0.
KeymapRequest a3000Request(int count, uint8_t base, uint8_t interval, bool white = false) {
  return {"MYBANK", "LOOP", base, interval, white, count, 0};
}

// "Café1" goes out as "Caf 1": the EX bank, the A3000 sample names, its bank and slots.
TEST(YamahaText, NamesGoOutCountedInCharacters) {
  const Bytes ex = exVoiceMessage(exRequest("Caf\xC3\xA9" "1", 1, 0, 48));
  EXPECT_EQ(slice(ex, 9, 13), hexBytes("43 61 66 20 31 20 20 00 20 20 20 20 20"));
  KeymapRequest request{"Caf\xC3\xA9" "1", "Caf\xC3\xA9", 60, 0, false, 1, 0};
  // The two-byte é counts as one character in both the sample name "Caf 001" and the bank "Caf 1".
  // One sample gives four sample messages and the program block.
  const std::vector<Block> blocks = a3000Keymap(request, 1, nullptr, {});
  ASSERT_EQ(blocks.size(), 5u);
  EXPECT_EQ(blocks[0], hexBytes("F0 43 11 58 00 43 61 66 20 30 30 31") + repeated("20", 9) + hexBytes("10 F7"));
  const Bytes& program = blocks[4];
  EXPECT_EQ(slice(program, 16, 16), hexBytes("43 61 66 20 31") + repeated("20", 11));
  EXPECT_EQ(slice(program, 36, 10), hexBytes("04 03 06 01 06 06 02 00 03 01"));
  EXPECT_EQ(slice(program, 584, 14), hexBytes("04 03 06 01 06 06 02 00 03 00 03 00 03 01"));
}

TEST(YamahaA3000, KeymapTakesTheSamplersNamesAndClampsTheRange) {
  const std::vector<std::string> sampler{"INIT", "LOOP001     ", "LOOP002"};
  const std::vector<Block> blocks = a3000Keymap(a3000Request(2, 60, 2), 1, nullptr, sampler);
  // Each sample gets four messages, plus one program block: 2 × 4 + 1 = 9.
  ASSERT_EQ(blocks.size(), 9u);
  EXPECT_EQ(blocks[0], hexBytes("F0 43 11 58 00 4C 4F 4F 50 30 30 31") + repeated("20", 9) + hexBytes("10 F7"));
  EXPECT_EQ(blocks[1], hexBytes("F0 43 11 58 01 02 06 00 00 00 00 03 0C F7"));
  EXPECT_EQ(blocks[2], hexBytes("F0 43 11 58 01 02 0A 00 00 00 00 03 0D F7"));
  EXPECT_EQ(blocks[3], hexBytes("F0 43 11 58 01 02 0B 00 00 00 00 03 0B F7"));
  EXPECT_EQ(blocks[4], hexBytes("F0 43 11 58 00 4C 4F 4F 50 30 30 32") + repeated("20", 9) + hexBytes("10 F7"));
  // The second key is 60 + 2 + 1 = 63, which is 0x3F and is sent as 03 0F.
  EXPECT_EQ(blocks[5], hexBytes("F0 43 11 58 01 02 06 00 00 00 00 03 0F F7"));  // 63
  ASSERT_EQ(blocks[8].size(), 906u);
  // The slots carry the names as nibbles, LOOP001 then LOOP002, ending 03 01 and 03 02.
  EXPECT_EQ(slice(blocks[8], 584, 14), hexBytes("04 0C 04 0F 04 0F 05 00 03 00 03 00 03 01"));
  EXPECT_EQ(slice(blocks[8], 624, 14), hexBytes("04 0C 04 0F 04 0F 05 00 03 00 03 00 03 02"));

  // Below 0 the low key is 0, above 127 the high key 127 (not 0F 0F).
  const std::vector<Block> low = a3000Keymap(a3000Request(1, 1, 6), 1, nullptr, {});
  EXPECT_EQ(low[3], hexBytes("F0 43 11 58 01 02 0B 00 00 00 00 00 00 F7"));
  // Key 126 is 07 0E. Its high key of 129 is clamped to 127 (07 0F), and its low key 123 is 07 0B.
  const std::vector<Block> high = a3000Keymap(a3000Request(1, 126, 6), 1, nullptr, {});
  EXPECT_EQ(high[1], hexBytes("F0 43 11 58 01 02 06 00 00 00 00 07 0E F7"));
  EXPECT_EQ(high[2], hexBytes("F0 43 11 58 01 02 0A 00 00 00 00 07 0F F7"));
  EXPECT_EQ(high[3], hexBytes("F0 43 11 58 01 02 0B 00 00 00 00 07 0B F7"));

  // White keys: low = high = key. A batch names its samples as sent, searched too.
  const std::vector<std::string> sent{"Kick", "Snare"};
  // The batch names are looked up in the sampler's list. "Kick" has no match and goes out as sent,
  // while "Snare" becomes "My Snare"; "X" is the first entry and is never taken.
  const std::vector<Block> white = a3000Keymap(a3000Request(2, 48, 4, true), 1, &sent, {"X", "My Snare"});
  EXPECT_EQ(white[0], hexBytes("F0 43 11 58 00 4B 69 63 6B") + repeated("20", 12) + hexBytes("10 F7"));
  EXPECT_EQ(white[4], hexBytes("F0 43 11 58 00 4D 79 20 53 6E 61 72 65") + repeated("20", 8) + hexBytes("10 F7"));
  // The second white key from 48 is 50, and both the high and low keys are 50 (03 02).
  EXPECT_EQ(white[6], hexBytes("F0 43 11 58 01 02 0A 00 00 00 00 03 02 F7"));  // 50
  EXPECT_EQ(white[7], hexBytes("F0 43 11 58 01 02 0B 00 00 00 00 03 02 F7"));

  // Refused cases: no samples, 49 samples, and base 120 with interval 3 reaching 128 on the third
  // key.
  for (const KeymapRequest& refused : {a3000Request(0, 48, 0), a3000Request(49, 0, 0), a3000Request(3, 120, 3)})
    EXPECT_TRUE(a3000Keymap(refused, 1, nullptr, sampler).empty());
  // 48 is the most allowed, giving 192 sample messages plus a 2506-byte program block.
  const std::vector<Block> most = a3000Keymap(a3000Request(48, 0, 0), 1, nullptr, {});
  ASSERT_EQ(most.size(), 4u * 48 + 1);
  EXPECT_EQ(most.back().size(), 2506u);
  for (const Block& b : most) EXPECT_TRUE(dataBytesBelow80(b));
}

}  // namespace
