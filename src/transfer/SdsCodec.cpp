/*
 * Builds and parses MIDI Sample Dump messages as byte vectors, without any shared state. Each
 * builder opens the message with start, appends numbers as 7-bit groups (least significant first)
 * through PackSevenBit, and closes it with F7, after checking every field against its group count.
 * Each parser first passes the message through wellFormed, which checks the exact length, the kind
 * and the 7-bit body before any field is read. Samples travel as three-byte words packed most
 * significant first, and the period conversions rely on the SMDI rate helpers.
 */
#include "transfer/SdsCodec.h"

#include <algorithm>

#include "transfer/SmdiMessages.h"

namespace transfer {

namespace {

constexpr uint8_t kSysex = 0xF0;
constexpr uint8_t kEndOfSysex = 0xF7;
constexpr uint8_t kNonRealTime = 0x7E;

// A value fits n groups when it is below 2^(7n). For example, 16383 fits 2 groups and 16384 does
// not.
bool fits(uint32_t value, size_t groups) { return value < (uint32_t(1) << (7 * groups)); }

// F0 7E cc kind, then `length` bytes in all ending F7, every byte between below 80h.
bool wellFormed(std::span<const uint8_t> message, size_t length, uint8_t kind) {
  // The length test comes first so that the fixed indexes below stay inside the span.
  if (message.size() != length) return false;
  if (message[0] != kSysex || message[1] != kNonRealTime || message[3] != kind) return false;
  if (message[length - 1] != kEndOfSysex) return false;
  // Every byte from index 1 to length-2 is checked, the channel byte included, so a channel of 80h
  // or more is refused here.
  return std::all_of(message.begin() + 1, message.end() - 1, [](uint8_t b) { return b < 0x80; });
}

SdsMessage start(uint8_t channel, uint8_t kind, size_t length) {
  SdsMessage message;
  message.reserve(length);
  message.insert(message.end(), {kSysex, kNonRealTime, channel, kind});
  return message;
}

void appendSevenBit(SdsMessage& message, uint32_t value, size_t count) {
  // Three bytes are enough because every caller here asks for at most three groups.
  uint8_t groups[3];
  PackSevenBit(value, count, groups);
  message.insert(message.end(), groups, groups + count);
}

}  // namespace

void PackSevenBit(uint32_t value, size_t count, uint8_t* out) {
  // Example: 300 in two groups gives 300 & 7Fh = 2Ch, then 300 >> 7 = 2, so the bytes are 2C 02.
  for (size_t i = 0; i < count; ++i) out[i] = uint8_t(value >> (7 * i) & 0x7F);
}

uint32_t UnpackSevenBit(const uint8_t* bytes, size_t count) {
  uint32_t value = 0;
  // Walks from the last group down so that the first byte ends up as the lowest 7 bits: 2C 02
  // gives 2 << 7 | 2Ch = 300.
  for (size_t i = count; i-- > 0;) value = value << 7 | (bytes[i] & 0x7Fu);
  return value;
}

std::array<uint8_t, 3> EncodeSdsWord(int16_t sample) {
  // The offset maps -32768..32767 onto 0..65535, so v >> 9 never exceeds 7Fh. Example: sample 0
  // gives v = 8000h, encoded as 40 00 00.
  const uint32_t v = uint32_t(int32_t(sample) + 32768);
  return {uint8_t(v >> 9), uint8_t(v >> 2 & 0x7F), uint8_t((v & 3) << 5)};
}

int16_t DecodeSdsWord(const uint8_t* bytes) {
  // Most significant group first here, unlike the number fields.
  const uint32_t v = ((bytes[0] & 0x7Fu) << 14 | (bytes[1] & 0x7Fu) << 7 | (bytes[2] & 0x7Fu)) >> 5;
  return int16_t(int32_t(v) - 32768);
}

uint8_t SdsChecksum(std::span<const uint8_t> bytes) {
  uint8_t sum = 0;
  for (const uint8_t b : bytes) sum ^= b;
  // Masking once at the end gives the same result as masking each byte, because XOR works bit by
  // bit.
  return sum & 0x7F;
}

std::optional<uint32_t> SdsPeriodFromRate(uint32_t rate) {
  // Rates below 477, 0 included, are refused before the SMDI conversion is reached.
  if (rate < kSdsMinRate) return std::nullopt;
  const uint32_t period = smdi::periodFromRate(rate);
  if (period == 0) return std::nullopt;  // above 2 GHz; a receiver refuses period 0
  return period;
}

uint32_t SdsRateFromPeriod(uint32_t period) { return smdi::rateFromPeriod(period); }

// The int64_t parameter lets a negative or oversized input be refused instead of wrapped.
bool SdsNumberFits(int64_t number) { return number >= 0 && number <= kSdsMaxNumber; }
bool SdsLengthFits(uint64_t words) { return words <= kSdsMaxField; }

uint32_t SdsFullPackets(uint32_t words) { return words / kSdsWordsPerPacket; }
uint32_t SdsPacketCount(uint32_t words) {
  // Example: 100 words make 2 full packets plus one of 20 words, so 3 packets in all.
  return words / kSdsWordsPerPacket + (words % kSdsWordsPerPacket != 0 ? 1 : 0);
}

std::optional<SdsHeader> SdsSendHeader(uint8_t channel, uint32_t number, uint32_t rate, uint32_t words) {
  const auto period = SdsPeriodFromRate(rate);
  if (channel > kSdsMaxChannel || !SdsNumberFits(number) || !period || !SdsLengthFits(words))
    return std::nullopt;
  return SdsHeader{channel, number, 16, *period, words, 0, words, 0x7F};
}

std::optional<SdsMessage> BuildSdsHeader(const SdsHeader& header) {
  // bits and loopType are sent as single bytes, so they also have to stay below 80h.
  if (header.channel > kSdsMaxChannel || !fits(header.number, 2) || !fits(header.bits, 1) ||
      !fits(header.period, 3) || !fits(header.words, 3) || !fits(header.loopStart, 3) ||
      !fits(header.loopEnd, 3) || !fits(header.loopType, 1))
    return std::nullopt;
  SdsMessage message = start(header.channel, kSdsHeader, kSdsHeaderBytes);
  appendSevenBit(message, header.number, 2);
  message.push_back(header.bits);
  appendSevenBit(message, header.period, 3);
  appendSevenBit(message, header.words, 3);
  appendSevenBit(message, header.loopStart, 3);
  appendSevenBit(message, header.loopEnd, 3);
  message.push_back(header.loopType);
  message.push_back(kEndOfSysex);
  return message;
}

std::optional<SdsHeader> ParseSdsHeader(std::span<const uint8_t> message) {
  if (!wellFormed(message, kSdsHeaderBytes, kSdsHeader)) return std::nullopt;
  const uint8_t* p = message.data();
  // Offsets follow the layout: channel at 2, number at 4-5, bits at 6, period at 7-9, words at
  // 10-12, loop start at 13-15, loop end at 16-18, loop type at 19, and F7 at 20.
  return SdsHeader{p[2],
                   UnpackSevenBit(p + 4, 2),
                   p[6],
                   UnpackSevenBit(p + 7, 3),
                   UnpackSevenBit(p + 10, 3),
                   UnpackSevenBit(p + 13, 3),
                   UnpackSevenBit(p + 16, 3),
                   p[19]};
}

std::optional<SdsMessage> BuildSdsPacket(uint8_t channel, uint8_t number, std::span<const int16_t> samples) {
  if (channel > kSdsMaxChannel || number > 0x7F || samples.size() > kSdsWordsPerPacket) return std::nullopt;
  SdsMessage message = start(channel, kSdsPacket, kSdsPacketBytes);
  message.push_back(number);
  for (const int16_t sample : samples) {
    const auto word = EncodeSdsWord(sample);
    message.insert(message.end(), word.begin(), word.end());
  }
  // Pads the data to 120 bytes after the 5 leading bytes. Ten samples fill 30 bytes and get 90
  // zero bytes, and the checksum and F7 then bring the message to 127 bytes.
  message.resize(5 + kSdsPacketData, 0);
  // The checksum covers everything after F0, which is bytes 1 to 124.
  message.push_back(SdsChecksum(std::span(message).subspan(1)));
  message.push_back(kEndOfSysex);
  return message;
}

std::optional<SdsPacketIn> ParseSdsPacket(std::span<const uint8_t> message) {
  if (!wellFormed(message, kSdsPacketBytes, kSdsPacket)) return std::nullopt;
  SdsPacketIn packet;
  packet.channel = message[2];
  packet.number = message[4];
  std::copy_n(message.begin() + 5, kSdsPacketData, packet.data.begin());
  packet.checksum = message[125];
  // A checksum mismatch still returns the packet, so the caller sees its number and channel even
  // when the data are damaged.
  packet.checksumOk = SdsChecksum(message.subspan(1, 124)) == packet.checksum;
  return packet;
}

std::vector<int16_t> SdsPacketSamples(const SdsPacketIn& packet, size_t count) {
  // count is clamped to 40, so asking for more returns only the packet's 40 words.
  count = std::min(count, kSdsWordsPerPacket);
  std::vector<int16_t> samples(count);
  // Word i starts at data byte 3i, so word 39 reads bytes 117 to 119.
  for (size_t i = 0; i < count; ++i) samples[i] = DecodeSdsWord(packet.data.data() + 3 * i);
  return samples;
}

std::optional<SdsMessage> BuildSdsRequest(uint8_t channel, uint32_t number) {
  if (channel > kSdsMaxChannel || !SdsNumberFits(number)) return std::nullopt;
  SdsMessage message = start(channel, kSdsRequest, kSdsRequestBytes);
  appendSevenBit(message, number, 2);
  message.push_back(kEndOfSysex);
  return message;
}

std::optional<SdsRequestIn> ParseSdsRequest(std::span<const uint8_t> message) {
  if (!wellFormed(message, kSdsRequestBytes, kSdsRequest)) return std::nullopt;
  return SdsRequestIn{message[2], UnpackSevenBit(message.data() + 4, 2)};
}

namespace {
// Kinds 7Ch to 7Fh: WAIT, CANCEL, NAK and ACK.
bool isHandshake(uint8_t kind) { return kind >= kSdsWait && kind <= kSdsAck; }
}  // namespace

std::optional<SdsMessage> BuildSdsHandshake(uint8_t kind, uint8_t channel, uint8_t packet) {
  if (!isHandshake(kind) || channel > kSdsMaxChannel || packet > 0x7F) return std::nullopt;
  SdsMessage message = start(channel, kind, kSdsHandshakeBytes);
  message.push_back(packet);
  message.push_back(kEndOfSysex);
  return message;
}

std::optional<SdsHandshakeIn> ParseSdsHandshake(std::span<const uint8_t> message) {
  // The kind is checked first because wellFormed is given the message's own kind. Without the
  // isHandshake test, any well-formed 6-byte F0 7E message would pass.
  if (message.size() != kSdsHandshakeBytes || !isHandshake(message[3])) return std::nullopt;
  if (!wellFormed(message, kSdsHandshakeBytes, message[3])) return std::nullopt;
  return SdsHandshakeIn{message[3], message[2], message[4]};
}

std::optional<SdsFrame> ParseSdsFrame(std::span<const uint8_t> message) {
  // Only the first four bytes are examined, not the body or the F7, so a truncated packet still
  // reports its kind.
  if (message.size() < 4 || message[0] != kSysex || message[1] != kNonRealTime) return std::nullopt;
  if (message[2] >= 0x80 || message[3] >= 0x80) return std::nullopt;
  return SdsFrame{message[2], message[3]};
}

}  // namespace transfer
