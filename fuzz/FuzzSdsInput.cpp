// Sample Dump messages on any bytes, as the driver's parsers meet them. The input is cut
// after every F7 into the pieces a MIDI input would hand over, each given to every
// parser. A parser takes a message only at its exact length; what it takes it must give
// back as the same bytes when built again, and the words and checksum it reports must
// agree with the bytes.

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "FuzzSupport.h"
#include "transfer/SdsCodec.h"

using fuzzing::require;

namespace {

namespace t = transfer;

bool same(const std::optional<t::SdsMessage>& built, std::span<const uint8_t> message) {
  return built && std::equal(built->begin(), built->end(), message.begin(), message.end());
}

void checkHeader(std::span<const uint8_t> m) {
  const auto header = t::ParseSdsHeader(m);
  if (!header) return;
  require(m.size() == t::kSdsHeaderBytes, "a header of another length");
  require(header->number <= t::kSdsMaxNumber && header->words <= t::kSdsMaxField &&
              header->period <= t::kSdsMaxField && header->loopStart <= t::kSdsMaxField &&
              header->loopEnd <= t::kSdsMaxField,
          "a header field wider than its bytes");
  if (header->channel <= t::kSdsMaxChannel)
    require(same(t::BuildSdsHeader(*header), m), "a header that does not build back to its bytes");
  (void)t::SdsRateFromPeriod(header->period);
}

void checkPacket(std::span<const uint8_t> m) {
  const auto packet = t::ParseSdsPacket(m);
  if (!packet) return;
  require(m.size() == t::kSdsPacketBytes, "a packet of another length");
  require(packet->checksumOk == (t::SdsChecksum(m.subspan(1, 124)) == m[125]), "a checksum verdict off");
  const std::vector<int16_t> samples = t::SdsPacketSamples(*packet);
  require(samples.size() == t::kSdsWordsPerPacket, "a packet without its 40 words");
  for (size_t i = 0; i < samples.size(); ++i) {
    const auto word = t::EncodeSdsWord(samples[i]);
    const uint8_t* p = m.data() + 5 + 3 * i;
    require(word[0] == p[0] && word[1] == p[1] && word[2] == (p[2] & 0x60), "a word decoded off its bytes");
  }
  if (packet->channel > t::kSdsMaxChannel) return;
  // Built again from its words, only the padding bits below each word may differ.
  const auto rebuilt = t::BuildSdsPacket(packet->channel, packet->number, samples);
  require(rebuilt.has_value(), "a packet taken that cannot be built again");
  for (size_t i = 5; i < 125; ++i)
    require((*rebuilt)[i] == ((i - 5) % 3 == 2 ? m[i] & 0x60 : m[i]), "a packet built back to other bytes");
  const auto again = t::ParseSdsPacket(*rebuilt);
  require(again && again->checksumOk, "a packet we build fails its own checksum");
}

void checkShortMessages(std::span<const uint8_t> m) {
  if (const auto request = t::ParseSdsRequest(m)) {
    require(m.size() == t::kSdsRequestBytes, "a request of another length");
    if (request->channel <= t::kSdsMaxChannel)
      require(same(t::BuildSdsRequest(request->channel, request->number), m), "a request that does not build back");
  }
  if (const auto handshake = t::ParseSdsHandshake(m)) {
    require(m.size() == t::kSdsHandshakeBytes, "a handshake of another length");
    require(handshake->kind >= t::kSdsWait && handshake->kind <= t::kSdsAck, "a handshake of another kind");
    if (handshake->channel <= t::kSdsMaxChannel)
      require(same(t::BuildSdsHandshake(handshake->kind, handshake->channel, handshake->packet), m),
              "a handshake that does not build back");
  }
}

void checkFrame(std::span<const uint8_t> m) {
  const auto frame = t::ParseSdsFrame(m);
  const bool taken = t::ParseSdsHeader(m) || t::ParseSdsPacket(m) || t::ParseSdsRequest(m) ||
                     t::ParseSdsHandshake(m);
  if (taken) require(frame && frame->kind == m[3], "a message taken whose frame is not");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> all(data, size);
  for (size_t at = 0; at < size;) {
    const auto end = std::find(all.begin() + long(at), all.end(), uint8_t(0xF7));
    const size_t next = end == all.end() ? size : size_t(end - all.begin()) + 1;
    const std::span<const uint8_t> piece = all.subspan(at, next - at);
    checkHeader(piece);
    checkPacket(piece);
    checkShortMessages(piece);
    checkFrame(piece);
    at = next;
  }
  // The number and word codings both ways on the input's first bytes.
  if (size >= 4) {
    const uint32_t value = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
    const int16_t sample = int16_t(value);
    require(t::DecodeSdsWord(t::EncodeSdsWord(sample).data()) == sample, "a word that does not come back");
    uint8_t groups[3];
    t::PackSevenBit(value & t::kSdsMaxField, 3, groups);
    require(t::UnpackSevenBit(groups, 3) == (value & t::kSdsMaxField), "a number that does not come back");
    if (const auto period = t::SdsPeriodFromRate(value))
      require(*period >= 1 && *period <= t::kSdsMaxField && value >= t::kSdsMinRate, "a period out of its field");
  }
  return 0;
}
