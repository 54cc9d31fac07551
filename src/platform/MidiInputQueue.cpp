/*
 * Connects a backend's thread to the reader. midiBytes assembles bytes under mutex_ and appends
 * events up to maxEvents_, counting the rest in overflow_, and take pops them in order. Switching
 * delivery or clearing resets the assembler, so a half-received message never joins later bytes.
 */
#include "platform/MidiInputQueue.h"

#include <utility>

namespace platform::midi {

InputQueue::InputQueue(size_t maxEvents, size_t maxSysexBytes, std::function<void()> wake)
    : maxEvents_(maxEvents), wake_(std::move(wake)), assembler_(maxSysexBytes) {}

void InputQueue::setDelivering(bool on) {
  std::lock_guard lock(mutex_);
  if (delivering_ == on) return;
  delivering_ = on;
  assembler_.reset();
}

void InputQueue::midiBytes(const uint8_t* data, size_t size) {
  size_t queued = 0;
  {
    std::lock_guard lock(mutex_);
    if (!delivering_) return;
    assembler_.feed(data, size, [&](TMyMidiEvent&& event) {
      if (events_.size() >= maxEvents_) {
        ++overflow_;
        return;
      }
      events_.push_back(std::move(event));
      ++queued;
    });
  }
  // Wakes run after the lock is released, so a wake that calls take or pendingCount does not block
  // on mutex_. Events dropped for overflow cause no wake.
  if (!wake_) return;
  for (size_t i = 0; i < queued; ++i) wake_();
}

size_t InputQueue::pendingCount() const {
  std::lock_guard lock(mutex_);
  return events_.size();
}

bool InputQueue::take(TMyMidiEvent& event) {
  std::lock_guard lock(mutex_);
  if (events_.empty()) return false;
  event = std::move(events_.front());
  events_.pop_front();
  return true;
}

void InputQueue::clear() {
  std::lock_guard lock(mutex_);
  events_.clear();
  assembler_.reset();
}

uint64_t InputQueue::oversizeDropped() const {
  std::lock_guard lock(mutex_);
  return assembler_.oversizeDropped();
}

uint64_t InputQueue::overflowDropped() const {
  std::lock_guard lock(mutex_);
  return overflow_;
}

}  // namespace platform::midi
