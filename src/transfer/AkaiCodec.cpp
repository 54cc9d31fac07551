/*
 * Encodes and decodes the sampler's system-exclusive messages for status, sample headers, sample
 * data requests, programs and keygroups. Outgoing messages start with the five-byte head of
 * kSysEx, kAkai, 0, the function and kModel; most then carry a number as two 7-bit bytes, spread
 * data bytes as low and high nibbles, and end with kEnd. Replies are accepted only when framed by
 * kSysEx and kEnd and long enough for the fields read. Names go through the 41-character
 * kCharacters alphabet: other characters encode as the space code, and codes beyond the alphabet
 * read back as spaces.
 */
#include "transfer/AkaiCodec.h"

#include <QChar>

#include <algorithm>

#include "transfer/NameCharacters.h"

namespace transfer::akai {

namespace {

constexpr char kCharacters[] = "0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ#+-.";
static_assert(sizeof kCharacters - 1 == kLastCode + 1);

constexpr uint8_t kSysEx = 0xF0;
constexpr uint8_t kEnd = 0xF7;
constexpr uint8_t kAkai = 0x47;
constexpr uint8_t kModel = 0x48;

// Message offset of data byte d in nibble form after a head of `head` bytes.
constexpr size_t dataAt(size_t head, size_t d) { return head + 2 * d; }

Bytes head(uint8_t function) { return {kSysEx, kAkai, 0x00, function, kModel}; }

void putPair(Bytes& out, uint32_t n) {
  const auto p = pair7(n);
  out.insert(out.end(), p.begin(), p.end());
}

void putCodes(Bytes& out, const std::string& name) {
  for (const uint8_t code : nameCodes(name)) putNibbles(out, code);
}

void putEach(Bytes& out, std::initializer_list<uint8_t> values) {
  for (const uint8_t v : values) putNibbles(out, v);
}

void putRepeated(Bytes& out, size_t count, uint8_t value) {
  for (size_t i = 0; i < count; ++i) putNibbles(out, value);
}

bool isAkai(Reply reply, uint8_t function, size_t least) {
  return wholeMessage(reply, least) && reply[1] == kAkai && reply[3] == function;
}

}  // namespace

uint8_t codeOf(char32_t c) {
  // Lower case is folded first; e.g. 'b' becomes 'B' and encodes as 12, after the ten digits and
  // the space.
  const char32_t upper = QChar::toUpper(c);
  const char* end = kCharacters + kLastCode + 1;
  // Characters at or above 0x80 skip the search and fall through to the space code.
  const char* found = upper < 0x80 ? std::find(kCharacters, end, char(upper)) : end;
  return found == end ? kSpaceCode : uint8_t(found - kCharacters);
}

NameCodes nameCodes(const std::string& name) {
  NameCodes codes;
  codes.fill(kSpaceCode);
  const std::u32string characters = nameCharacters(name);
  // Longer names are cut to kNameCodes codes; shorter ones keep the space code in the rest.
  for (size_t i = 0; i < std::min(characters.size(), kNameCodes); ++i) codes[i] = codeOf(characters[i]);
  return codes;
}

std::string nameText(std::span<const uint8_t> codes) {
  std::string text;
  // Any code above kLastCode reads as a space, so the text always has one character per code.
  for (const uint8_t code : codes) text += code > kLastCode ? ' ' : kCharacters[code];
  return text;
}

// Low seven bits first; e.g. 300 gives {44, 2}. Bits above the fourteenth are dropped.
std::array<uint8_t, 2> pair7(uint32_t n) { return {uint8_t(n & 0x7F), uint8_t((n >> 7) & 0x7F)}; }

std::array<uint8_t, 4> quad7(uint32_t n) {
  return {uint8_t(n & 0x7F), uint8_t((n >> 7) & 0x7F), uint8_t((n >> 14) & 0x7F),
          uint8_t((n >> 21) & 0x7F)};
}

uint32_t readPair7(const uint8_t* p) { return uint32_t(p[0] & 0x7F) | uint32_t(p[1] & 0x7F) << 7; }

uint32_t readQuad7(const uint8_t* p) {
  uint32_t value = 0;
  // Walks from the most significant 7-bit byte at p[3] down to p[0], shifting seven bits each
  // step.
  for (int i = 3; i >= 0; --i) value = value << 7 | (p[i] & 0x7F);
  return value;
}

void putNibbles(Bytes& out, uint8_t value) {
  // Low nibble first; e.g. 0xA5 goes out as 0x05 then 0x0A.
  out.push_back(value & 0x0F);
  out.push_back(value >> 4);
}

void putNibbles16(Bytes& out, uint16_t value) {
  putNibbles(out, uint8_t(value));
  putNibbles(out, uint8_t(value >> 8));
}

void putNibbles32(Bytes& out, uint32_t value) {
  putNibbles16(out, uint16_t(value));
  putNibbles16(out, uint16_t(value >> 16));
}

// Inverse of putNibbles; upper bits of each message byte are ignored.
uint8_t readNibbles(const uint8_t* p) { return uint8_t((p[0] & 0x0F) | (p[1] & 0x0F) << 4); }

Bytes buildRequest(uint8_t function) {
  Bytes out = head(function);
  out.push_back(kEnd);
  return out;
}

Bytes buildHeaderRequest(uint32_t number) {
  Bytes out = head(kHeaderRequest);
  putPair(out, number);
  out.push_back(kEnd);
  return out;
}

Bytes buildDataRequest(uint32_t number, uint32_t words) {
  Bytes out = head(kDataRequest);
  putPair(out, number);
  // The start offset is always 0, so a request always reads from the beginning of the sample; the
  // two bytes 0x01 and 0x00 follow the length.
  const auto start = quad7(0);
  const auto length = quad7(words);
  out.insert(out.end(), start.begin(), start.end());
  out.insert(out.end(), length.begin(), length.end());
  out.insert(out.end(), {0x01, 0x00, kEnd});
  return out;
}

Bytes buildSampleHeader(const SampleHeaderOut& header) {
  Bytes out = head(kSampleHeader);
  putPair(out, header.number);
  // Data offsets are counted from here, just after the number.
  const size_t data = out.size();
  // The second value is 0 for rates up to 22050 and 1 above; parseSampleHeader falls back on it
  // when the stored rate is 0.
  putEach(out, {3, uint8_t(header.rate <= 22050 ? 0 : 1), header.rootKey});
  putCodes(out, header.name);
  putEach(out, {128, 0, 0, 0, 3});
  putNibbles16(out, 0);
  putNibbles32(out, 0);
  putNibbles32(out, header.words);
  putNibbles32(out, 0);
  putNibbles32(out, header.words - 1);
  // Pads with zeros up to data byte 138, where the 16-bit rate goes; everything written before
  // must fit below that offset or resize would cut it off.
  out.resize(dataAt(data, 138), 0);
  putNibbles16(out, uint16_t(header.rate));
  // The header is padded to kHeaderDataBytes data bytes, so its length does not depend on the name
  // or counts.
  out.resize(dataAt(data, kHeaderDataBytes), 0);
  out.push_back(kEnd);
  return out;
}

Bytes buildProgram(uint32_t number, const std::string& bankName, uint8_t lowKey, uint8_t highKey) {
  Bytes out = head(kProgram);
  putPair(out, number);
  putNibbles(out, 1);
  putNibbles16(out, 0);
  putCodes(out, bankName);
  putEach(out, {0, 0, 31, 1, lowKey, highKey});
  putEach(out, {0, 255, 99, 0, 80, 20, 0, 0, 1, 99, 0, 0, 50, 0, 0, 30, 0, 0, 2, 0, 0, 1});
  putRepeated(out, 19, 0);
  putEach(out, {16, 16, 16});
  putNibbles16(out, 0);
  putEach(out, {0, 0, 0, 50, 0, 0, 2, 0, 0});
  putEach(out, {8, 6, 12, 6, 3, 6, 6, 6, 5, 8, 10, 10, 5});
  putRepeated(out, 8, 0);
  // 201 bytes; the high nibble of the last 0 never went out.
  out.resize(kFirstPiece);
  out.insert(out.end(), {0x00, 0x00, 0x00, 0x00, 0x05, 0x00, 0x08, 0x00, 0x0E, 0x00});
  // Zero-padded to one short of kHeaderBytes so the end byte makes the message exactly
  // kHeaderBytes long.
  out.resize(kHeaderBytes - 1, 0);
  out.push_back(kEnd);
  return out;
}

Bytes buildKeygroup(uint8_t k, uint8_t lowKey, uint8_t highKey, const std::string& sampleName) {
  Bytes out = head(kKeygroup);
  // Byte by byte: GCC 12 misreads an insert after the 5-byte head as out of bounds.
  for (const uint8_t byte : {uint8_t(0x7F), uint8_t(0x01), k}) out.push_back(byte);
  putNibbles(out, 2);
  putNibbles16(out, 0);
  putEach(out, {lowKey, highKey});
  putNibbles16(out, 0);
  putEach(out, {99, 0, 0, 0, 0, 0, 99, 99, 99, 0, 0, 0, 0, 0, 99, 99, 99, 0, 0, 0, 0, 19, 0, 1, 0, 0, 0});
  putCodes(out, sampleName);
  putEach(out, {0, 127});
  putNibbles16(out, 0);
  putEach(out, {0, 0, 0, 0, 127, 127});
  putNibbles16(out, 0);
  putRepeated(out, 12, 10);
  putRepeated(out, 8, 0);
  putRepeated(out, 4, 255);
  putRepeated(out, 12, 10);
  putRepeated(out, 2, 0);
  // The second piece.
  putRepeated(out, 6, 0);
  putRepeated(out, 4, 255);
  putRepeated(out, 12, 10);
  putRepeated(out, 8, 0);
  putRepeated(out, 4, 255);
  putRepeated(out, 10, 0);
  for (int i = 0; i < 4; ++i) putNibbles16(out, 0);
  putEach(out, {0, 0, 50, 0, 0, 0, 0, 0, 9, 50, 99, 0, 255, 0, 0, 0, 0, 0, 0, 0, 1, 1,
                0, 0, 0, 0, 0, 0, 0, 99, 0, 0, 99, 99, 99, 0, 99, 45, 0, 0, 0, 0, 0, 25});
  out.push_back(kEnd);
  return out;
}

bool wholeMessage(Reply reply, size_t least) {
  // A floor of 2 makes sure front and back are different bytes; an empty reply is never whole.
  return reply.size() >= std::max<size_t>(least, 2) && reply.front() == kSysEx &&
         reply.back() == kEnd;
}

std::optional<uint32_t> parseFree(Reply reply) {
  // The free count sits in the four 7-bit bytes 15..18, so at least 20 bytes are needed for them
  // and the end byte.
  if (!isAkai(reply, kStatusReply, 20)) return std::nullopt;
  return readQuad7(&reply[15]);
}

std::optional<uint32_t> parseCount(Reply reply) {
  // Only the frame and the kAkai byte are checked, not the function, so any such reply of 8 bytes
  // or more yields a count.
  if (!wholeMessage(reply, 8) || reply[1] != kAkai) return std::nullopt;
  return readPair7(&reply[5]);
}

std::optional<SampleHeaderIn> parseSampleHeader(Reply reply) {
  constexpr size_t kData = 7;
  // The reply must hold data bytes 0..140 in nibble form plus the end byte.
  if (!isAkai(reply, kSampleHeader, dataAt(kData, 140) + 1)) return std::nullopt;
  const auto byte = [&reply](size_t d) { return readNibbles(&reply[dataAt(kData, d)]); };
  SampleHeaderIn header;
  std::array<uint8_t, kNameCodes> codes{};
  for (size_t i = 0; i < kNameCodes; ++i) codes[i] = byte(3 + i);
  header.name = nameText(codes);
  header.words = uint32_t(byte(26)) | uint32_t(byte(27)) << 8 | uint32_t(byte(28)) << 16 |
                 uint32_t(byte(29)) << 24;
  const uint32_t rate = uint32_t(byte(138)) | uint32_t(byte(139)) << 8;
  // A stored rate of 0 falls back on data byte 1: 0 means 22050, anything else 44100.
  header.rate = rate != 0 ? rate : byte(1) == 0 ? 22050 : 44100;
  return header;
}

std::optional<uint8_t> parseHandshake(Reply reply) {
  // Only an exact 6-byte message with 0x7E at byte 1 and a wait or go code at byte 3 is a
  // handshake.
  if (reply.size() != 6 || !wholeMessage(reply, 6) || reply[1] != 0x7E) return std::nullopt;
  if (reply[3] != kHandshakeWait && reply[3] != kHandshakeGo) return std::nullopt;
  return reply[3];
}

std::optional<bool> parseRefused(Reply reply) {
  if (!wholeMessage(reply, 7) || reply[1] != kAkai) return std::nullopt;
  // Refused exactly when byte 5 is 1; any other value there reads as accepted.
  return reply[5] == 1;
}

KeyRange programRange(uint8_t baseNote, uint8_t interval, bool whiteKeysOnly, int count) {
  const KeyRange first = sequenceRange(baseNote, interval, whiteKeysOnly, 1);
  // A count below 1 is treated as 1, so the range spans at least the first step.
  const KeyRange last = sequenceRange(baseNote, interval, whiteKeysOnly, std::max(count, 1));
  return {clampedKey(first.low), clampedKey(last.high)};
}

std::string keygroupSampleName(const std::string& baseName, int k) {
  // Everything from the first '.' on is dropped and at most nine characters kept; e.g. "Kick.wav"
  // with k 7 gives "Kick007".
  std::string name = firstCharacters(baseName.substr(0, baseName.find('.')), 9);
  std::string digits = std::to_string(k);
  // Numbers are padded to three digits; four or more digits are kept whole.
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return name + digits;
}

}  // namespace transfer::akai
