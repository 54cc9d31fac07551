/*
 * Builds and reads SMDI messages as raw bytes. Each builder first writes the 11-byte head with
 * writeHead, then writes its fields at fixed message offsets. parseReply checks a received head
 * and limits a body span to the announced length. The typed parsers read fields from that body at
 * offsets 11 lower than the message's own. The rest converts between a rate and a nanosecond
 * period, and between UTF-8 and Latin-1 names.
 */
#include "transfer/SmdiMessages.h"

#include <QString>
#include <algorithm>

#include "platform/Bytes.h"
#include "platform/Rounding.h"

namespace transfer::smdi {

namespace {

// Keeps only the low 24 bits, big-endian: 0x1234567 becomes 23 45 67.
void write24(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 16);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v);
}

// The caller's buffer must hold at least 11 bytes: the tag at 0, the ID at 4, the sub-ID at 6 and
// the additional length at 8.
void writeHead(uint8_t* p, uint16_t id, uint16_t sub, uint32_t additional) {
  p[0] = 'S';
  p[1] = 'M';
  p[2] = 'D';
  p[3] = 'I';
  platform::writeBE16(p + 4, id);
  platform::writeBE16(p + 6, sub);
  write24(p + 8, additional);
}

// Offsets in a header's body (the message counts 11 more).
constexpr size_t kBodyFields = 25;  // number .. pitch fraction
// The name length is stored in one byte, so 255 is the most it can hold.
constexpr size_t kMaxName = 255;

}  // namespace

uint32_t read24(const uint8_t* p) { return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]; }

// A length above 0xFFFFFF loses its high bits, as in write24.
std::array<uint8_t, 6> BuildScsiCommand(uint8_t opcode, uint32_t length) {
  std::array<uint8_t, 6> cdb{opcode, 0, 0, 0, 0, 0};
  write24(cdb.data() + 2, length);
  return cdb;
}

std::array<uint8_t, kMessageHead> BuildSmdiHeader(uint16_t id, uint16_t sub) {
  std::array<uint8_t, kMessageHead> message{};
  writeHead(message.data(), id, sub, 0);
  return message;
}

std::array<uint8_t, kRequestBytes> BuildSmdiRequest(uint32_t number, uint16_t id) {
  std::array<uint8_t, kRequestBytes> message{};
  writeHead(message.data(), id, 0, 3);
  write24(message.data() + 11, number);
  return message;
}

std::array<uint8_t, kBeginTransferBytes> BuildBeginTransfer(uint32_t number, uint32_t packetLength) {
  std::array<uint8_t, kBeginTransferBytes> message{};
  writeHead(message.data(), kBeginTransfer, 0, 6);
  write24(message.data() + 11, number);
  write24(message.data() + 14, packetLength);
  return message;
}

// The vector starts zeroed, so every byte not written stays 0. The additional length is 281
// without a key range and 284 with one.
std::vector<uint8_t> buildSampleHeader(const SampleHeaderOut& header) {
  const size_t total = header.keyRange ? kEmuHeaderBytes : kHeaderBytes;
  std::vector<uint8_t> message(total, 0);
  uint8_t* p = message.data();
  writeHead(p, kSampleHeader, header.keyRange ? 1 : 0, uint32_t(total - kMessageHead));
  write24(p + 11, header.number);
  p[14] = header.bits;
  p[15] = header.channels;
  write24(p + 16, header.period);
  platform::writeBE32(p + 19, header.words);
  platform::writeBE32(p + 23, 0);
  // The guard keeps an empty sample from wrapping to 0xFFFFFFFF.
  platform::writeBE32(p + 27, header.words == 0 ? 0 : header.words - 1);
  p[31] = 0x7F;
  platform::writeBE16(p + 32, 0x0041);
  platform::writeBE16(p + 34, 0);
  size_t at = 36;
  if (header.keyRange) {
    p[36] = header.rootKey;
    p[37] = header.lowKey;
    p[38] = header.highKey;
    at = 39;
  }
  // Capping at 255 keeps the name inside the buffer: 36 + 1 + 255 = 292 and 39 + 1 + 255 = 295,
  // the two message sizes.
  const size_t length = std::min(header.name.size(), kMaxName);
  p[at] = uint8_t(length);
  std::copy_n(header.name.begin(), length, p + at + 1);
  return message;
}

// The additional length counts the 3-byte packet number as well as the data. The count data bytes
// are not in this array and must follow it.
std::array<uint8_t, kPacketHead> buildPacketHead(uint32_t packetNumber, uint32_t count) {
  std::array<uint8_t, kPacketHead> head{};
  writeHead(head.data(), kDataPacket, 0, count + 3);
  write24(head.data() + 11, packetNumber);
  return head;
}

bool startsWithSmdi(std::span<const uint8_t> received) {
  return received.size() >= 4 && received[0] == 'S' && received[1] == 'M' && received[2] == 'D' &&
         received[3] == 'I';
}

std::optional<Reply> parseReply(std::span<const uint8_t> received) {
  if (received.size() < kMessageHead || !startsWithSmdi(received)) return std::nullopt;
  const uint32_t additional = read24(received.data() + 8);
  // The subtraction cannot wrap, because the size is at least 11 here. Bytes past the announced
  // length are ignored: 20 bytes announcing 6 give a 6-byte body, and announcing 12 give nothing.
  if (additional > received.size() - kMessageHead) return std::nullopt;
  Reply reply;
  reply.id = platform::readBE16(received.data() + 4);
  reply.sub = platform::readBE16(received.data() + 6);
  // The body views received's storage and is valid only while that storage lives.
  reply.body = received.subspan(kMessageHead, additional);
  return reply;
}

bool isReply(const std::optional<Reply>& reply, uint16_t id, size_t bytes) {
  return reply && reply->id == id && reply->body.size() >= bytes;
}

std::optional<SampleHeaderIn> parseSampleHeader(const Reply& reply) {
  const std::span<const uint8_t> body = reply.body;
  if (reply.id != kSampleHeader || body.size() < kBodyFields + 1) return std::nullopt;
  SampleHeaderIn header;
  header.number = read24(body.data());
  header.bits = body[3];
  header.channels = body[4];
  header.period = read24(body.data() + 5);
  header.words = platform::readBE32(body.data() + 8);
  // The name length is body byte 25, which is message byte 36. A length of 10 then needs a body of
  // at least 36 bytes.
  const size_t length = body[kBodyFields];
  if (body.size() < kBodyFields + 1 + length) return std::nullopt;
  header.name.assign(body.begin() + kBodyFields + 1, body.begin() + kBodyFields + 1 + length);
  return header;
}

std::optional<BeginTransferAck> parseBeginTransferAck(const Reply& reply) {
  if (reply.id != kBeginTransfer || reply.sub != 1 || reply.body.size() < 6) return std::nullopt;
  return BeginTransferAck{read24(reply.body.data()), read24(reply.body.data() + 3)};
}

// The ID is not checked; callers choose which replies to read.
std::optional<uint32_t> packetNumberOf(const Reply& reply) {
  if (reply.body.size() < 3) return std::nullopt;
  return read24(reply.body.data());
}

uint32_t periodFromRate(uint32_t rate) {
  return rate == 0 ? 0 : platform::RoundHalfEven<uint32_t>(1e9 / double(rate));
}

uint32_t rateFromPeriod(uint32_t period) {
  return period == 0 ? 0 : platform::RoundHalfEven<uint32_t>(1e9 / double(period));
}

// The 255 cap applies after conversion, so it counts Latin-1 bytes: an "é" that takes two UTF-8
// bytes counts as one.
std::string latin1Name(const std::string& utf8) {
  const QByteArray bytes = QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).toLatin1();
  return std::string(bytes.constData(), size_t(std::min<qsizetype>(bytes.size(), kMaxName)));
}

std::string utf8FromLatin1(const std::string& latin1) {
  return QString::fromLatin1(latin1.data(), qsizetype(latin1.size())).toUtf8().toStdString();
}

// 0x8000 passes; 3 fails because it is odd, and 0x20002 fails because it is too large.
bool usablePacketLength(uint32_t length) { return length >= 2 && length <= kMaxPacket && length % 2 == 0; }

}  // namespace transfer::smdi
