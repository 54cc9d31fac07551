// The receive thread: asks for the dump, then follows what the input handler stores
// until the stream is full or the receive is aborted, and cancels an aborted one.

#include <exception>

#include "platform/Midi.h"
#include "transfer/SDSDriver.h"

namespace transfer {

void TMidiReceive::ShowStatus() {
  const std::string text = StatusText;
  synchronize([this, text] { driver_.showStatus(text); });
}

void TMidiReceive::execute() {
  TSDSDriver::Receive& receive = driver_.receive_;
  SdsSignals& signals = driver_.signals_;
  try {
    if (receive.request) {
      const auto request = BuildSdsRequest(receive.channel, receive.number);
      if (request) driver_.sendKept(*request);
    }
    StatusText = "Waiting...";
    ShowStatus();
    for (;;) {
      if (!signals.waitDone()) break;
      const uint32_t words = receive.words;
      const uint32_t stored = receive.position / 2;
      if (receive.lastPacket % 5 == 0 && words > 0) {
        StatusText = percentText("Receiving: ", double(stored) / double(words) * 100.0);
        ShowStatus();
      }
      // Each wake looks again: several packets may have come in meanwhile.
      if (!receive.awaitHeader && stored >= words) break;
    }
    if (signals.aborted() && !receive.openLoop) {
      const auto cancel = BuildSdsHandshake(kSdsCancel, receive.channel,
                                            SdsNextPacketNumber(receive.lastPacket));
      if (cancel) driver_.midiOut_->sendSysex(*cancel);
    }
    StatusText = "Inactive";
    ShowStatus();
  } catch (const std::exception&) {
    receive.failed = true;
    synchronize([] { platform::messageBox(platform::BoxIcon::Error, kSdsOpenError); });
  }
}

}  // namespace transfer
