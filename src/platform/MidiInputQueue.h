#pragma once
// The events of one MIDI input between the backend's thread and the main thread: bytes
// are assembled into events and queued in order up to a limit; each event queued wakes
// the main thread once. Every member may be called from any thread.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

#include "platform/Midi.h"
#include "platform/MidiAssembler.h"
#include "platform/MidiBackend.h"

namespace platform::midi {

class InputQueue final : public InputFeed {
 public:
  // wake runs on the feeding thread, outside the queue's lock, once per event queued.
  InputQueue(size_t maxEvents, size_t maxSysexBytes, std::function<void()> wake);

  // While off (the start), bytes are dropped unheard.
  void setDelivering(bool on);
  void midiBytes(const uint8_t* data, size_t size) override;

  size_t pendingCount() const;
  // False when none waits.
  bool take(TMyMidiEvent& event);
  // Drops every waiting event and any message half received.
  void clear();

  uint64_t oversizeDropped() const;
  uint64_t overflowDropped() const;

 private:
  const size_t maxEvents_;
  const std::function<void()> wake_;
  mutable std::mutex mutex_;
  bool delivering_ = false;
  MessageAssembler assembler_;
  std::deque<TMyMidiEvent> events_;
  uint64_t overflow_ = 0;
};

}  // namespace platform::midi
