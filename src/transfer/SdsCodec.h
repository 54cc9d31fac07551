#pragma once
// MIDI Sample Dump messages as bytes: each one system-exclusive block F0 7E cc kind … F7,
// every byte between F0 and F7 below 80h. Builders refuse what the fields cannot carry
// (nothing is cut modulo anything); parsers take a message only at its exact length.
// Pure functions, no state.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace transfer {

using SdsMessage = std::vector<uint8_t>;

// Message kinds (byte 3).
constexpr uint8_t kSdsHeader = 0x01;
constexpr uint8_t kSdsPacket = 0x02;
constexpr uint8_t kSdsRequest = 0x03;
constexpr uint8_t kSdsWait = 0x7C;
constexpr uint8_t kSdsCancel = 0x7D;
constexpr uint8_t kSdsNak = 0x7E;
constexpr uint8_t kSdsAck = 0x7F;

// Exact message lengths.
constexpr size_t kSdsHeaderBytes = 21;
constexpr size_t kSdsPacketBytes = 127;
constexpr size_t kSdsRequestBytes = 7;
constexpr size_t kSdsHandshakeBytes = 6;

constexpr size_t kSdsPacketData = 120;     // data bytes of a packet
constexpr size_t kSdsWordsPerPacket = 40;  // 16-bit words, three bytes each
constexpr uint8_t kSdsMaxChannel = 15;     // the channel byte we send (MIDI channel − 1)
constexpr uint32_t kSdsMaxNumber = 16383;  // two 7-bit groups
constexpr uint32_t kSdsMaxField = 2097151;  // three 7-bit groups: words, loop points, period
constexpr uint32_t kSdsMinRate = 477;       // the lowest rate whose period fits 21 bits

// A number in `count` 7-bit groups, least significant group first. The value must fit
// (below 128^count); higher bits are not written.
void PackSevenBit(uint32_t value, size_t count, uint8_t* out);
// The reverse; each byte's bit 7 is ignored.
uint32_t UnpackSevenBit(const uint8_t* bytes, size_t count);

// A 16-bit sample as three bytes: v = sample + 32768, left-justified in 21 bits
// (bits 15-9, bits 8-2, bits 1-0 in bit positions 6 and 5).
std::array<uint8_t, 3> EncodeSdsWord(int16_t sample);
// The reverse; bits below the 16 carried are dropped.
int16_t DecodeSdsWord(const uint8_t* bytes);

// XOR of the bytes, masked to 7 bits. For a packet: bytes 1 to 124 (7E, cc, 02, packet
// number, 120 data bytes).
uint8_t SdsChecksum(std::span<const uint8_t> bytes);

// 10^9 / rate to the nearest nanosecond; nothing below 477 Hz (the period would not fit
// its 21 bits) or when it comes out 0.
std::optional<uint32_t> SdsPeriodFromRate(uint32_t rate);
// 10^9 / period to the nearest hertz; 0 for 0.
uint32_t SdsRateFromPeriod(uint32_t period);

bool SdsNumberFits(int64_t number);
bool SdsLengthFits(uint64_t words);
// Packets of a dump: full ones and all, the last one shorter when words are not 40 × n.
uint32_t SdsFullPackets(uint32_t words);
uint32_t SdsPacketCount(uint32_t words);
// Packet numbers run 0..127 and back to 0.
inline uint8_t SdsNextPacketNumber(uint8_t number) { return uint8_t((number + 1) & 0x7F); }

// Dump Header: F0 7E cc 01, number (2), bits, period (3), words (3), loop start (3),
// loop end (3), loop type, F7.
struct SdsHeader {
  uint8_t channel = 0;
  uint32_t number = 0;
  uint8_t bits = 16;
  uint32_t period = 0;  // ns
  uint32_t words = 0;
  uint32_t loopStart = 0;
  uint32_t loopEnd = 0;
  uint8_t loopType = 0x7F;  // loop off
  bool operator==(const SdsHeader&) const = default;
};
// The header we send: 16 bits, loop 0 .. words (loop end = the length), loop off.
// Nothing when the channel, number, rate or length is out of range.
std::optional<SdsHeader> SdsSendHeader(uint8_t channel, uint32_t number, uint32_t rate, uint32_t words);
// Nothing when a field does not fit its bytes (channel above 15 included).
std::optional<SdsMessage> BuildSdsHeader(const SdsHeader& header);
std::optional<SdsHeader> ParseSdsHeader(std::span<const uint8_t> message);

// Data Packet: F0 7E cc 02, packet number, 120 data bytes, checksum, F7. Up to 40
// samples; the data bytes after them are 00. Nothing for more samples, a channel above
// 15 or a packet number above 127.
std::optional<SdsMessage> BuildSdsPacket(uint8_t channel, uint8_t number, std::span<const int16_t> samples);
struct SdsPacketIn {
  uint8_t channel = 0;
  uint8_t number = 0;
  std::array<uint8_t, kSdsPacketData> data{};
  uint8_t checksum = 0;
  bool checksumOk = false;  // the checksum byte matches the bytes before it
};
std::optional<SdsPacketIn> ParseSdsPacket(std::span<const uint8_t> message);
// The first `count` (at most 40) words of a packet's data.
std::vector<int16_t> SdsPacketSamples(const SdsPacketIn& packet, size_t count = kSdsWordsPerPacket);

// Dump Request: F0 7E cc 03, number (2), F7.
std::optional<SdsMessage> BuildSdsRequest(uint8_t channel, uint32_t number);
struct SdsRequestIn {
  uint8_t channel = 0;
  uint32_t number = 0;
};
std::optional<SdsRequestIn> ParseSdsRequest(std::span<const uint8_t> message);

// ACK, NAK, CANCEL, WAIT: F0 7E cc kind, packet number, F7.
std::optional<SdsMessage> BuildSdsHandshake(uint8_t kind, uint8_t channel, uint8_t packet);
struct SdsHandshakeIn {
  uint8_t kind = 0;
  uint8_t channel = 0;
  uint8_t packet = 0;
};
// Only the four handshake kinds, exactly 6 bytes.
std::optional<SdsHandshakeIn> ParseSdsHandshake(std::span<const uint8_t> message);

// Channel and kind of any message that starts F0 7E cc kind, whatever its length or
// ending: for telling a short packet from a stranger.
struct SdsFrame {
  uint8_t channel = 0;
  uint8_t kind = 0;
};
std::optional<SdsFrame> ParseSdsFrame(std::span<const uint8_t> message);

}  // namespace transfer
