#pragma once
// The bytes a MIDI input hears, in any pieces, turned into whole events: channel messages
// (running status included), system common messages, real-time bytes (also from inside a
// system-exclusive message, where the wire may put them) and whole system-exclusive
// messages up to a size limit.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/Midi.h"

namespace platform::midi {

class MessageAssembler {
 public:
  using Emit = std::function<void(TMyMidiEvent&&)>;

  explicit MessageAssembler(size_t maxSysexBytes) : maxSysex_(maxSysexBytes) {}

  // Calls emit for every event these bytes complete, in order.
  void feed(const uint8_t* data, size_t size, const Emit& emit);
  // Forgets any message half received.
  void reset();

  // System-exclusive messages longer than the limit (F0 and F7 counted).
  uint64_t oversizeDropped() const { return oversize_; }
  // System-exclusive messages cut off by a status byte before their F7.
  uint64_t brokenDropped() const { return broken_; }

 private:
  void byte(uint8_t b, const Emit& emit);
  void startStatus(uint8_t status, const Emit& emit);
  void endSysexBroken();

  size_t maxSysex_;
  bool inSysex_ = false;
  bool tooLong_ = false;
  std::vector<uint8_t> sysex_;
  uint8_t status_ = 0;    // the status data bytes belong to; 0: none
  bool running_ = false;  // channel messages keep their status for the next data bytes
  uint8_t need_ = 0;
  uint8_t have_ = 0;
  uint8_t data_[2] = {0, 0};
  uint64_t oversize_ = 0;
  uint64_t broken_ = 0;
};

}  // namespace platform::midi
