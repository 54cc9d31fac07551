/*
 * Tracks open loopback ports under one mutex. openInput records the feed under its device index,
 * openOutput records the index, and each connection erases its entry when destroyed. Bytes the
 * peer pushes go to every recorded feed. Blocks an output sends are scheduled on timers() after
 * wireMicros and then handed to the peer through deliver.
 */
#include "platform/MidiLoopback.h"

#include <utility>

#include "platform/Timers.h"

namespace platform::midi {

class Loopback::Input final : public InputConnection {
 public:
  Input(Loopback& loop, int index) : loop_(loop), index_(index) {}
  // Taking mutex_ also waits out a push in progress, so the feed is not called after this
  // destructor returns.
  ~Input() override {
    std::lock_guard lock(loop_.mutex_);
    loop_.inputs_.erase(index_);
  }

 private:
  Loopback& loop_;
  int index_;
};

class Loopback::Output final : public OutputConnection {
 public:
  Output(Loopback& loop, int index) : loop_(loop), index_(index) {}
  ~Output() override {
    std::lock_guard lock(loop_.mutex_);
    loop_.outputs_.erase(index_);
  }
  void send(const std::vector<uint8_t>& block, int64_t wireMicros) override {
    // Made before the port's own notice of the same block, so the peer has it first.
    timers().afterMicros(wireMicros, [loop = &loop_, index = index_, block] {
      loop->deliver(index, block);
    });
  }
  bool wireTimed() const override { return loop_.wireTime(); }

 private:
  Loopback& loop_;
  int index_;
};

void Loopback::setPeer(LoopbackPeer* peer) {
  std::lock_guard lock(mutex_);
  peer_ = peer;
}

void Loopback::push(const std::vector<uint8_t>& bytes) {
  std::lock_guard lock(mutex_);
  // Under the lock: a closing input waits until it is no longer fed.
  for (const auto& [index, feed] : inputs_) feed->midiBytes(bytes.data(), bytes.size());
}

void Loopback::refuseNextOpen(Direction direction, std::string text) {
  std::lock_guard lock(mutex_);
  refusals_[direction] = std::move(text);
}

void Loopback::setWireTime(bool on) {
  std::lock_guard lock(mutex_);
  wireTime_ = on;
}

bool Loopback::wireTime() const {
  std::lock_guard lock(mutex_);
  return wireTime_;
}

bool Loopback::isOpen(Direction direction, int index) const {
  std::lock_guard lock(mutex_);
  return direction == Direction::Input ? inputs_.count(index) != 0 : outputs_.count(index) != 0;
}

void Loopback::reset() {
  std::lock_guard lock(mutex_);
  peer_ = nullptr;
  wireTime_ = true;
  refusals_.clear();
}

void Loopback::setDevices(const MidiDeviceList* list) {
  std::lock_guard lock(mutex_);
  devices_ = list;
}

bool Loopback::hasDevices() const {
  std::lock_guard lock(mutex_);
  return devices_ != nullptr;
}

std::vector<std::string> Loopback::inputNames() {
  std::lock_guard lock(mutex_);
  // Copies the names. The list itself stays owned by whoever installed it.
  if (devices_) return devices_->inputs;
  return {"Loopback In"};
}

std::vector<std::string> Loopback::outputNames() {
  std::lock_guard lock(mutex_);
  if (devices_) return devices_->outputs;
  return {"Loopback Out"};
}

// Runs with mutex_ held by openInput or openOutput.
void Loopback::checkOpen(Direction direction, int index) {
  const auto refused = refusals_.find(direction);
  if (refused != refusals_.end()) {
    // The error is built before the entry is erased because its text lives in that entry. Each
    // refusal fails exactly one open.
    MidiOpenError error(refused->second);
    refusals_.erase(refused);
    throw error;
  }
  // Each index opens once per direction; a second open throws until the first connection is
  // destroyed.
  const bool busy = direction == Direction::Input ? inputs_.count(index) : outputs_.count(index);
  if (busy)
    throw MidiOpenError(std::string("MIDI ") +
                        (direction == Direction::Input ? "input" : "output") + " device " +
                        std::to_string(index) + " is busy");
}

std::unique_ptr<InputConnection> Loopback::openInput(int index, InputFeed& feed) {
  std::lock_guard lock(mutex_);
  checkOpen(Direction::Input, index);
  inputs_[index] = &feed;
  return std::make_unique<Input>(*this, index);
}

std::unique_ptr<OutputConnection> Loopback::openOutput(int index) {
  std::lock_guard lock(mutex_);
  checkOpen(Direction::Output, index);
  outputs_.insert(index);
  return std::make_unique<Output>(*this, index);
}

void Loopback::deliver(int output, const std::vector<uint8_t>& block) {
  LoopbackPeer* peer = nullptr;
  {
    std::lock_guard lock(mutex_);
    // The peer is read under the lock but called outside it, so midiReceived may call push or
    // other locked members.
    peer = peer_;
  }
  if (peer) peer->midiReceived(output, block);
}

Loopback& loopback() {
  static Loopback instance;
  return instance;
}

}  // namespace platform::midi
