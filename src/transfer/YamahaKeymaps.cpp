/*
 * Builds system-exclusive key-map messages for two sampler kinds. For EX, exVoiceMessage writes
 * one voice message from fixed tables, a bank name and a 132-byte block per sample holding its
 * number and key. It then packs the message into seven-bit groups and adds a checksum and F7. For
 * A3000, a3000Keymap sends four messages per sample, then one program block naming the samples
 * used, with a byte count and an XOR checksum. A request whose key sequence does not fit gives an
 * empty result.
 */
#include "transfer/YamahaKeymaps.h"

#include <algorithm>
#include <initializer_list>

#include "export/SaveNames.h"
#include "transfer/KeySequence.h"
#include "transfer/NameCharacters.h"

namespace transfer::yamaha {

namespace {

// ---- EX: the voice as the sampler expects it; what each byte means is not known ----
constexpr std::array<uint8_t, 9> kExStart{0xF0, 0x43, 0x00, 0x5B, 0x02, 0x10, 0x40, 0x00, 0x00};
// The bank name takes 12 characters with a 0x00 inserted after the seventh, so 13 bytes in the
// message.
constexpr size_t kExBankChars = 12;
constexpr size_t kExBankBreak = 7;  // a 0x00 goes after this many characters
// The count of samples goes into its fourth byte.
constexpr size_t kExCountAt = 3;
constexpr std::array<uint8_t, 178> kExVoiceHead{
    0x0A, 0x74, 0x00, 0x00, 0x40, 0x40, 0x00, 0x00, 0x01, 0x04, 0x00, 0x09, 0x0D, 0x2D, 0x00, 0x1F,
    0x08, 0x47, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x56, 0x00, 0x00, 0x65, 0x00, 0x40, 0x03, 0x0E,
    0x00, 0x08, 0x00, 0x00, 0x6F, 0x00, 0x4A, 0x00, 0x68, 0x00, 0x00, 0x1C, 0x40, 0x2E, 0x42, 0x00,
    0x06, 0x01, 0x00, 0x08, 0x40, 0x2A, 0x16, 0x18, 0x40, 0x2E, 0x00, 0x46, 0x44, 0x43, 0x1C, 0x25,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x40, 0x00, 0x47, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x2C, 0x00, 0x00, 0x2F, 0x00, 0x07, 0x00, 0x01, 0x00, 0x00, 0x03, 0x00, 0x3B, 0x00, 0x72,
    0x02, 0x2D, 0x50, 0x00, 0x39, 0x00, 0x32, 0x00, 0x0A, 0x00, 0x00, 0x13, 0x00, 0x19, 0x00, 0x40,
    0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x01, 0x46, 0x2C, 0x08, 0x18, 0x24, 0x14, 0x40, 0x48,
    0x4B, 0x40, 0x00, 0x2C, 0x40, 0x40, 0x40, 0x40, 0x14, 0x20, 0x00, 0x5A, 0x28, 0x0C, 0x1C, 0x00,
    0x00, 0x00, 0x08, 0x00, 0x01, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00,
    0x03, 0x02, 0x40, 0x00, 0x04, 0x00, 0x08, 0x00, 0x10, 0x00, 0x00, 0x20, 0x00, 0x40, 0x4C, 0x42,
    0x4A, 0x2A,
};
constexpr std::array<uint8_t, 78> kExVoiceTail{
    0x00, 0x38, 0x5C, 0x60, 0x56, 0x49, 0x42, 0x28, 0x00, 0x5F, 0x40, 0x40, 0x40, 0x40, 0x32, 0x4D,
    0x00, 0x4C, 0x3F, 0x44, 0x01, 0x02, 0x4B, 0x16, 0x00, 0x0A, 0x42, 0x2F, 0x7F, 0x7F, 0x7F, 0x7F,
    0x78, 0x07, 0x04, 0x57, 0x47, 0x57, 0x10, 0x60, 0x5C, 0x63, 0x00, 0x40, 0x07, 0x07, 0x00, 0x00,
    0x05, 0x00, 0x00, 0x42, 0x3E, 0x1D, 0x40, 0x00, 0x00, 0x6F, 0x68, 0x02, 0x40, 0x6F, 0x00, 0x40,
    0x00, 0x67, 0x00, 0x40, 0x40, 0x02, 0x51, 0x6C, 0x00, 0x00, 0x00, 0x00, 0x7F, 0x5A,
};
// 9 + 13 + 178 + 78 = 278 bytes come before the first sample block; this total is used only to
// reserve space.
constexpr size_t kExFixedBytes = kExStart.size() + kExBankChars + 1 + kExVoiceHead.size() + kExVoiceTail.size();
static_assert(kExFixedBytes == 278);
// Each sample's block after its number and key.
constexpr std::array<uint8_t, 116> kExSampleTail{
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x7F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07, 0x77,
    0x07, 0xFF, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x3B, 0x00, 0x1E, 0xFF, 0x40, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x5E, 0x70, 0x07, 0x77, 0x04, 0xFF, 0x80, 0x80, 0x80, 0x80, 0x80,
    0x00, 0x3C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x77, 0x77, 0x78, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x40, 0x77, 0x0E, 0x50, 0x30, 0xFF, 0x00, 0x14, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x40, 0x77, 0x0E, 0x50, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00,
};
// Each sample block is the 16 bytes holding number and key, written in exVoiceMessage, followed by
// this tail.
constexpr size_t kExSampleBytes = 16 + kExSampleTail.size();
static_assert(kExSampleBytes == 132);

// ---- A3000 ----
constexpr size_t kA3000NameChars = 16;
// The program block always carries at least 8 slots of 40 bytes each: 16 nibbled name characters
// (32), 5 marks, a nibbled value (2) and a 0x00.
constexpr size_t kA3000LeastSlots = 8;
constexpr size_t kA3000SlotBytes = 40;
// Slot k takes 0x72 + 3k, so slot 2 gets 0x78, sent as 07 08.
constexpr uint8_t kA3000FirstSlotValue = 0x72;
constexpr std::array<uint8_t, 10> kProgramTag{'L', 'M', ' ', ' ', '0', '2', '7', '8', 'S', 'B'};
constexpr std::array<uint8_t, 16> kProgramFirstValues{0x4A, 0x04, 0x01, 0x20, 0x47, 0x05, 0x01, 0x20,
                                                      0x49, 0x0B, 0x01, 0xE0, 0x48, 0x0C, 0x01, 0xE0};
constexpr std::array<uint8_t, 140> kProgramValues{
    0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x3C, 0x3C, 0xAC, 0x44, 0xAC, 0x44, 0x00, 0x00, 0x15, 0xBF,
    0x15, 0xBF, 0x7F, 0x00, 0x30, 0x00, 0x23, 0x28, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x7F, 0x04, 0x00, 0x7F, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x64, 0x00, 0x00, 0x00, 0x7F, 0x00, 0x00, 0x7F, 0x7F, 0x7F,
    0x00, 0x00, 0x1A, 0x40, 0x0A, 0x00, 0x7F, 0x7F, 0x7F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x7F, 0x7F, 0x7F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x7F, 0x7F, 0x7E, 0x08,
    0x7F, 0x7F, 0x00, 0x00, 0x00, 0x00, 0x01, 0x27, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x7F, 0x00,
    0x7F, 0x00, 0xC1, 0xE0, 0x1E, 0x3A, 0x20, 0x00, 0x3E, 0x20, 0xE1, 0xC6,
};
constexpr std::array<uint8_t, 5> kSlotMarks{0x00, 0x09, 0x01, 0x07, 0x03};

void append(Block& out, std::span<const uint8_t> bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }
void appendZeros(Block& out, size_t n) { out.insert(out.end(), n, 0); }
void appendText(Block& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

// Needs at least one sample, and sequenceFits must accept count keys from baseNote within the EX
// limit; a3000Fits applies the A3000 limit in the same way.
bool exFits(const KeymapRequest& r) {
  return r.count >= 1 && sequenceFits(r.baseNote, r.interval, r.whiteKeysOnly, r.count, kExMostSamples);
}

bool a3000Fits(const KeymapRequest& r) {
  return r.count >= 1 && sequenceFits(r.baseNote, r.interval, r.whiteKeysOnly, r.count, kA3000MostSamples);
}

// The A3000's messages: F0 43, then the device byte.
Block a3000Message(uint8_t device, std::initializer_list<uint8_t> head) {
  Block out(3 + head.size());
  out[0] = 0xF0;
  out[1] = 0x43;
  out[2] = device;
  std::copy(head.begin(), head.end(), out.begin() + 3);
  return out;
}

// The key goes out as two nibble bytes: 60 (0x3C) becomes 03 0C.
Block a3000KeyMessage(uint8_t device, uint8_t parameter, uint8_t key) {
  Block out = a3000Message(device, {0x58, 0x01, 0x02, parameter, 0x00, 0x00, 0x00, 0x00});
  appendNibbles(out, key);
  out.push_back(0xF7);
  return out;
}

}  // namespace

// The result is exactly width bytes. Characters outside 0x20–0x7E become spaces, longer text is
// cut and shorter text is padded, so "Bass" at width 6 gives "Bass  ".
std::string fixedText(const std::string& text, size_t width) {
  std::string out;
  for (const char32_t c : nameCharacters(text)) {
    if (out.size() == width) break;
    out += c >= 0x20 && c <= 0x7E ? char(c) : ' ';
  }
  out.resize(width, ' ');
  return out;
}

uint8_t sysexIdOf(uint8_t profileId) { return profileId >= 1 && profileId <= 16 ? profileId : 1; }

// The high nibble goes first. Both bytes stay below 0x10, so they are valid MIDI data bytes inside
// a system-exclusive message.
void appendNibbles(Block& out, uint8_t v) {
  out.push_back(uint8_t(v >> 4));
  out.push_back(uint8_t(v & 0x0F));
}

// ---- EX ----

void packSevenBit(Block& message, size_t from) {
  // Bytes before from are kept as they are; a from past the end keeps the whole message.
  Block packed(message.begin(), message.begin() + std::ptrdiff_t(std::min(from, message.size())));
  size_t at = from;
  // Each group of 7 bytes becomes their low seven bits plus one byte of their top bits, bit i for
  // byte i. A group is packed only while 8 or more bytes remain from its start, and the rest is
  // copied unchanged. From 10 in 25 bytes, groups at 10 and 17 are packed and one byte is copied,
  // giving 27 bytes.
  for (; at + 8 <= message.size(); at += 7) {
    uint8_t tops = 0;
    for (size_t i = 0; i < 7; ++i) {
      const uint8_t b = message[at + i];
      packed.push_back(uint8_t(b & 0x7F));
      if (b & 0x80) tops = uint8_t(tops | (1u << i));
    }
    packed.push_back(tops);
  }
  if (at < message.size()) packed.insert(packed.end(), message.begin() + std::ptrdiff_t(at), message.end());
  message.swap(packed);
}

// The bytes plus the checksum sum to 0 modulo 128: bytes summing to 129 leave 1, so the checksum
// is 127.
uint8_t exChecksum(std::span<const uint8_t> bytes) {
  unsigned sum = 0;
  for (const uint8_t b : bytes) sum = (sum + b) % 128;
  return uint8_t((128 - sum) % 128);
}

Block exVoiceMessage(const KeymapRequest& request) {
  if (!exFits(request)) return {};
  Block out;
  out.reserve(kExFixedBytes + kExSampleBytes * size_t(request.count) * 8 / 7 + 2);
  append(out, kExStart);
  std::string bank = fixedText(request.bankName, kExBankChars);
  bank.insert(kExBankBreak, 1, '\0');
  appendText(out, bank);
  const size_t head = out.size();
  append(out, kExVoiceHead);
  // The count fills one byte; exFits bounds it by kExMostSamples.
  out[head + kExCountAt] = uint8_t(request.count);
  append(out, kExVoiceTail);
  for (int k = 1; k <= request.count; ++k) {
    // Sample numbers are cut to 16 bits and split high byte first. These bytes may exceed 0x7F
    // before packing.
    const auto number = uint16_t(request.firstNumber + k - 1);
    const uint8_t key = uint8_t(sequenceKey(request.baseNote, request.interval, request.whiteKeysOnly, k));
    append(out, std::array<uint8_t, 16>{0x23, 0x7F, uint8_t(number >> 8), uint8_t(number & 0xFF), 0x40, 0x40,
                                        0x40, 0x40, 0x00, key, 0x00, 0x00, 0x01, 0x7F, 0x00, 0x00});
    append(out, kExSampleTail);
  }
  packSevenBit(out, kExPackFrom);
  // The checksum covers the packed message from index 4 on.
  out.push_back(exChecksum(std::span<const uint8_t>(out).subspan(4)));
  out.push_back(0xF7);
  return out;
}

// ---- A3000 ----

std::string a3000SampleName(const KeymapRequest& request, int k, const std::vector<std::string>* batchNames) {
  // A batch name is used only when k lies within the list. Otherwise the name is the sample name
  // plus k padded to three places.
  if (batchNames && k >= 1 && size_t(k) <= batchNames->size()) return (*batchNames)[size_t(k - 1)];
  return request.sampleName + exporting::paddedNumber(k, 3);
}

std::string samplerSpelling(const std::string& name, const std::vector<std::string>& samplerNames) {
  if (name.empty()) return name;
  // Searches from the last entry down to index 1, never index 0, and returns the first entry that
  // contains name. For "Piano01" against ["x", "Piano01", "Piano012"], the answer is "Piano012".
  for (size_t i = samplerNames.size(); i-- > 1;)
    if (samplerNames[i].find(name) != std::string::npos) return samplerNames[i];
  return name;
}

std::array<Block, 4> a3000SampleMessages(uint8_t sysexId, const std::string& name, uint8_t key,
                                         uint8_t highKey, uint8_t lowKey) {
  // The device byte here is 0x10 plus the ID, while a3000ProgramBlock uses the ID alone.
  const auto device = uint8_t(0x10 + sysexId);
  Block named = a3000Message(device, {0x58, 0x00});
  appendText(named, fixedText(name, kA3000NameChars));
  named.insert(named.end(), {0x10, 0xF7});
  // Parameters 0x06, 0x0A and 0x0B carry key, highKey and lowKey, in the argument order.
  return {named, a3000KeyMessage(device, 0x06, key), a3000KeyMessage(device, 0x0A, highKey),
          a3000KeyMessage(device, 0x0B, lowKey)};
}

Block a3000ProgramBlock(uint8_t sysexId, const std::string& bankName, const std::vector<std::string>& usedNames) {
  if (usedNames.size() > size_t(kA3000MostSamples)) return {};
  Block out = a3000Message(sysexId, {0x7A, 0x00, 0x00});
  append(out, kProgramTag);
  const std::string bank = fixedText(bankName, kA3000NameChars);
  appendText(out, bank);
  out.insert(out.end(), {0x01, 0x01, 0x06, 0x01});
  // The bank name appears twice: as text after the tag, and again here in nibbles.
  for (const char c : bank) appendNibbles(out, uint8_t(c));
  appendZeros(out, 92);
  for (const uint8_t v : kProgramFirstValues) appendNibbles(out, v);
  appendZeros(out, 48);
  for (const uint8_t v : kProgramValues) appendNibbles(out, v);
  appendZeros(out, 48);
  appendNibbles(out, uint8_t(usedNames.size()));
  appendZeros(out, 14);
  for (size_t k = 0; k < usedNames.size(); ++k) {
    for (const char c : fixedText(usedNames[k], kA3000NameChars)) appendNibbles(out, uint8_t(c));
    append(out, kSlotMarks);
    appendNibbles(out, uint8_t(kA3000FirstSlotValue + 3 * k));
    out.push_back(0x00);
  }
  if (usedNames.size() < kA3000LeastSlots) appendZeros(out, (kA3000LeastSlots - usedNames.size()) * kA3000SlotBytes);
  // The byte count: everything after the two count bytes, as two 7-bit halves.
  const size_t count = out.size() - 6;
  // A count of 1000 gives 7 and 104, since 7 × 128 + 104 = 1000.
  out[4] = uint8_t(count >> 7);
  out[5] = uint8_t(count & 0x7F);
  uint8_t sum = 0;
  // The XOR runs over the same bytes the count covers, from index 6.
  for (size_t i = 6; i < out.size(); ++i) sum = uint8_t(sum ^ out[i]);
  out.insert(out.end(), {sum, 0xF7});
  return out;
}

std::vector<Block> a3000Keymap(const KeymapRequest& request, uint8_t sysexId,
                               const std::vector<std::string>* batchNames,
                               const std::vector<std::string>& samplerNames) {
  // Gives an empty result when the sequence does not fit. Otherwise it gives 4 × count + 1 blocks,
  // with the program block last.
  if (!a3000Fits(request)) return {};
  std::vector<Block> blocks;
  std::vector<std::string> used;
  for (int k = 1; k <= request.count; ++k) {
    const int key = sequenceKey(request.baseNote, request.interval, request.whiteKeysOnly, k);
    const KeyRange range = sequenceRange(request.baseNote, request.interval, request.whiteKeysOnly, k);
    // Each name comes from the batch or is built. It is replaced by a sampler name that contains
    // it, if there is one, then fixed to 16 characters. The program block lists these same
    // strings.
    used.push_back(fixedText(samplerSpelling(a3000SampleName(request, k, batchNames), samplerNames),
                             kA3000NameChars));
    for (Block& message : a3000SampleMessages(sysexId, used.back(), clampedKey(key), clampedKey(range.high),
                                              clampedKey(range.low)))
      blocks.push_back(std::move(message));
  }
  blocks.push_back(a3000ProgramBlock(sysexId, request.bankName, used));
  return blocks;
}

}  // namespace transfer::yamaha
