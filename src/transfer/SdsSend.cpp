// The send thread: the header, the full packets, the shorter last one, each sent only
// once the one before is answered (closed loop) or out (open loop); CANCEL on abort.

#include <exception>

#include "analysis/WaveSmoother.h"
#include "platform/Bytes.h"
#include "platform/Midi.h"
#include "transfer/SDSDriver.h"

namespace transfer {

void TMidiSend::sendAndWait(const SdsMessage& message) {
  if (driver_.signals_.aborted()) return;
  driver_.signals_.clearDone();
  driver_.sendKept(message);
  driver_.signals_.waitDone();
}

void TMidiSend::execute() {
  TSDSDriver::Send& send = driver_.send_;
  SdsSignals& signals = driver_.signals_;
  uint8_t packetNumber = 0;
  try {
    const std::optional<SdsHeader> header = SdsSendHeader(send.channel, send.number, send.rate, send.words);
    const std::optional<SdsMessage> headerMessage = header ? BuildSdsHeader(*header) : std::nullopt;
    if (!headerMessage) {
      signals.abort();
      return;
    }
    sendAndWait(*headerMessage);

    analysis::TWaveSmoother& smoother = *driver_.smoother_;
    // One word a block: the first sample of the frame, big-endian.
    auto nextSample = [&smoother] {
      smoother.NextBlock();
      if (smoother.OutputBuffer.size() < 2) return int16_t(0);
      return int16_t(platform::readBE16(smoother.OutputBuffer.data()));
    };
    auto packetOf = [&](uint32_t words) {
      std::vector<int16_t> samples;
      samples.reserve(words);
      for (uint32_t i = 0; i < words; ++i) samples.push_back(nextSample());
      return BuildSdsPacket(send.channel, packetNumber, samples);
    };

    const uint32_t full = SdsFullPackets(send.words);
    while (send.packetsSent < full && !signals.aborted()) {
      const std::optional<SdsMessage> packet = packetOf(kSdsWordsPerPacket);
      packetNumber = SdsNextPacketNumber(packetNumber);
      if (packet) sendAndWait(*packet);
      ++send.packetsSent;
    }
    const uint32_t rest = send.words % kSdsWordsPerPacket;
    if (rest > 0 && !signals.aborted()) {
      const std::optional<SdsMessage> packet = packetOf(rest);
      packetNumber = SdsNextPacketNumber(packetNumber);
      if (packet) sendAndWait(*packet);
    }
  } catch (const std::exception&) {
    // The output failed under the send: end it as aborted.
    signals.abort();
  }
  if (!signals.aborted()) return;
  try {
    if (const auto cancel = BuildSdsHandshake(kSdsCancel, send.channel, packetNumber))
      driver_.midiOut_->sendSysex(*cancel);
  } catch (const std::exception&) {
  }
}

}  // namespace transfer
