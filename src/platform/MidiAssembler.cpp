/*
 * Turns a MIDI byte stream into events one byte at a time. feed hands each byte to byte, which
 * passes real-time bytes straight out, gathers system-exclusive data in sysex_, and fills data_
 * for the current status until need_ bytes are in. Every other status byte goes to startStatus,
 * which first ends any open system-exclusive message as broken.
 */
#include "platform/MidiAssembler.h"

#include <utility>

namespace platform::midi {

namespace {

// Data bytes after a channel or system common status.
uint8_t dataBytes(uint8_t status) {
  // Channel statuses: Cx and Dx take one data byte and the rest take two; for example, 0x93 has
  // kind 0x90, so it takes 2.
  if (status < 0xF0) {
    const uint8_t kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
  }
  switch (status) {
    case 0xF1:
    case 0xF3: return 1;
    case 0xF2: return 2;
    // Statuses that take no data bytes, such as F6, are emitted at once by startStatus.
    default: return 0;
  }
}

TMyMidiEvent shortEvent(uint8_t status, uint8_t data1 = 0, uint8_t data2 = 0) {
  TMyMidiEvent event;
  event.MidiMessage = status;
  event.Data1 = data1;
  event.Data2 = data2;
  return event;
}

}  // namespace

void MessageAssembler::feed(const uint8_t* data, size_t size, const Emit& emit) {
  for (size_t i = 0; i < size; ++i) byte(data[i], emit);
}

void MessageAssembler::reset() {
  inSysex_ = false;
  tooLong_ = false;
  sysex_.clear();
  status_ = 0;
  running_ = false;
  have_ = 0;
}

void MessageAssembler::endSysexBroken() {
  if (!inSysex_) return;
  ++broken_;
  inSysex_ = false;
  tooLong_ = false;
  sysex_.clear();
}

void MessageAssembler::byte(uint8_t b, const Emit& emit) {
  if (b >= 0xF8) {
    // Real-time bytes may fall anywhere, even inside another message; they leave it whole.
    emit(shortEvent(b));
    return;
  }
  if (inSysex_ && b < 0x80) {
    if (tooLong_) return;
    // Room for this byte and the closing F7.
    if (sysex_.size() + 2 > maxSysex_) {
      tooLong_ = true;
      sysex_.clear();
      sysex_.shrink_to_fit();
      return;
    }
    sysex_.push_back(b);
    return;
  }
  if (inSysex_ && b == 0xF7) {
    inSysex_ = false;
    if (tooLong_) {
      tooLong_ = false;
      ++oversize_;
      return;
    }
    sysex_.push_back(b);
    TMyMidiEvent event = shortEvent(0xF0);
    // The moved-from vector is cleared so that the next message starts from a known empty buffer.
    event.Sysex = std::move(sysex_);
    sysex_.clear();
    emit(std::move(event));
    return;
  }
  if (b >= 0x80) {
    startStatus(b, emit);
    return;
  }
  if (!status_) return;  // data bytes without a status: nothing to belong to
  data_[have_++] = b;
  if (have_ < need_) return;
  // Data2 is 0 for one-byte messages: 0xC5 followed by 0x10 gives the event (C5, 10, 00).
  emit(shortEvent(status_, data_[0], need_ == 2 ? data_[1] : 0));
  have_ = 0;
  // With running status, a channel status stays set so that the next data bytes make another
  // event. A system common status ends here.
  if (!running_) status_ = 0;
}

void MessageAssembler::startStatus(uint8_t status, const Emit& emit) {
  // A status byte that reaches here while a system-exclusive message is open ends that message
  // without its F7, and it is counted in broken_.
  endSysexBroken();
  have_ = 0;
  status_ = 0;
  running_ = false;
  if (status == 0xF0) {
    inSysex_ = true;
    tooLong_ = false;
    sysex_.assign(1, 0xF0);
    return;
  }
  if (status == 0xF7 || status == 0xF4 || status == 0xF5) return;  // nothing to end, or undefined
  need_ = dataBytes(status);
  if (need_ == 0) {
    emit(shortEvent(status));
    return;
  }
  status_ = status;
  running_ = status < 0xF0;
}

}  // namespace platform::midi
