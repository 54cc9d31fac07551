#pragma once
// SMDI messages as bytes: "SMDI", a 16-bit message ID, a 16-bit sub-ID and a 24-bit
// additional length (the bytes after these 11), all big-endian, carried as the data of
// SCSI SEND (0x0A) and RECEIVE (0x08). Pure functions, no state.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace transfer::smdi {

// SCSI opcodes and execute flags of the driver's commands.
constexpr uint8_t kTestUnitReady = 0x00;
constexpr uint8_t kReceive = 0x08;
constexpr uint8_t kSend = 0x0A;
constexpr uint8_t kInquiry = 0x12;
constexpr uint8_t kFlagsIn = 0x09;   // posting, data in
constexpr uint8_t kFlagsOut = 0x11;  // posting, data out

// Message IDs.
constexpr uint16_t kIdentify = 0x0001;
constexpr uint16_t kReject = 0x0002;
constexpr uint16_t kAcknowledge = 0x0100;
constexpr uint16_t kWait = 0x0102;
constexpr uint16_t kSendNextPacket = 0x0103;
constexpr uint16_t kEndOfProcedure = 0x0104;
constexpr uint16_t kAbort = 0x0105;
constexpr uint16_t kDataPacket = 0x0110;
constexpr uint16_t kHeaderRequest = 0x0120;
constexpr uint16_t kSampleHeader = 0x0121;
constexpr uint16_t kBeginTransfer = 0x0122;

// Message sizes.
constexpr size_t kMessageHead = 11;
constexpr size_t kRequestBytes = 14;
constexpr size_t kBeginTransferBytes = 17;
constexpr size_t kHeaderBytes = 292;
constexpr size_t kEmuHeaderBytes = 295;
constexpr size_t kPacketHead = 14;
constexpr size_t kInquiryBytes = 96;

// Packet lengths: the most the driver accepts, what a receive asks for, E-mu's.
constexpr uint32_t kMaxPacket = 0x20000;
constexpr uint32_t kReceivePacket = 0x8000;
constexpr uint32_t kEmuPacket = 0x4000;
constexpr uint32_t kMaxNumber = 0xFFFFFF;

// The 6-byte CDB: opcode, 0, length as 24 bits, 0.
std::array<uint8_t, 6> BuildScsiCommand(uint8_t opcode, uint32_t length);

std::array<uint8_t, kMessageHead> BuildSmdiHeader(uint16_t id, uint16_t sub);
// id, sub 0, additional length 3, the number as 24 bits.
std::array<uint8_t, kRequestBytes> BuildSmdiRequest(uint32_t number, uint16_t id);
std::array<uint8_t, kBeginTransferBytes> BuildBeginTransfer(uint32_t number, uint32_t packetLength);

// A sample header as sent (0x0121 sub 0, 292 bytes; with a key range sub 1, 295 bytes).
struct SampleHeaderOut {
  uint32_t number = 0;
  uint8_t bits = 16;
  uint8_t channels = 1;
  uint32_t period = 0;  // ns
  uint32_t words = 0;   // per channel
  std::string name;     // Latin-1 bytes, at most 255 used
  bool keyRange = false;
  uint8_t rootKey = 0;
  uint8_t lowKey = 0;
  uint8_t highKey = 0;
};
// Loop 0 .. words − 1, loop control 0x7F, pitch 0x0041.0000; zero after the name.
std::vector<uint8_t> buildSampleHeader(const SampleHeaderOut& header);

// The packet head of a data packet with `count` data bytes after it.
std::array<uint8_t, kPacketHead> buildPacketHead(uint32_t packetNumber, uint32_t count);

// A reply as received: only the bytes the transfer really moved.
struct Reply {
  uint16_t id = 0;
  uint16_t sub = 0;
  std::span<const uint8_t> body;  // the additional length's bytes
};
// Nothing unless the bytes start with "SMDI", hold the 11-byte head, and hold every byte
// the additional length announces.
std::optional<Reply> parseReply(std::span<const uint8_t> received);
// The first four bytes received are "SMDI".
bool startsWithSmdi(std::span<const uint8_t> received);

// The body of a reply of `id` whose body holds at least `bytes`.
bool isReply(const std::optional<Reply>& reply, uint16_t id, size_t bytes = 0);
uint32_t read24(const uint8_t* p);

// A sample header received (0x0121): its body from the sample number on.
struct SampleHeaderIn {
  uint32_t number = 0;
  uint8_t bits = 0;
  uint8_t channels = 0;
  uint32_t period = 0;
  uint32_t words = 0;
  std::string name;  // Latin-1 bytes
};
// Nothing when the body is shorter than its fields or its name.
std::optional<SampleHeaderIn> parseSampleHeader(const Reply& reply);

// The begin-transfer acknowledge (0x0122 sub 1): sample number and packet length.
struct BeginTransferAck {
  uint32_t number = 0;
  uint32_t packetLength = 0;
};
std::optional<BeginTransferAck> parseBeginTransferAck(const Reply& reply);

// The packet number of a 0x0103 or 0x0110 reply; nothing when the body is too short.
std::optional<uint32_t> packetNumberOf(const Reply& reply);

// 1e9 / rate and 1e9 / period to the nearest integer, halves to even; 0 for 0.
uint32_t periodFromRate(uint32_t rate);
uint32_t rateFromPeriod(uint32_t period);

// A name as the sampler stores it: Latin-1, '?' for any other character, at most 255
// bytes. And back, for a name read from a header.
std::string latin1Name(const std::string& utf8);
std::string utf8FromLatin1(const std::string& latin1);

// A packet length the driver can work with: even, 2 .. 0x20000.
bool usablePacketLength(uint32_t length);

}  // namespace transfer::smdi
