/*
 * Puts input and output ports over a MIDI backend, keeping each port's state in a shared Inner.
 * Callbacks from the backend, the main-thread queue and timers hold only a weak_ptr, so they do
 * nothing once the port is gone or its owner is cleared. Input bytes land in an InputQueue whose
 * wake posts a delivery to the main thread, and that delivery calls OnMidiInput while events wait.
 * Output sends each block under the mutex, advancing a wire clock, and schedules Onmidioutput for
 * when the block's bytes would have left; a session count silences reports after a close.
 */
#include "platform/Midi.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>

#include "platform/MainLoop.h"
#include "platform/MidiBackend.h"
#include "platform/MidiInputQueue.h"
#include "platform/MidiLoopback.h"
#include "platform/Timers.h"

namespace platform {

void installMidiDevices(const MidiDeviceList* list) { midi::loopback().setDevices(list); }

std::string MidiPort::ProductName() const {
  const std::vector<std::string> all = names();
  if (DeviceID < 0 || size_t(DeviceID) >= all.size()) return {};
  return all[size_t(DeviceID)];
}

MidiOpenError MidiPort::noSuchDevice(const char* direction) const {
  std::string text =
      std::string("MIDI ") + direction + " device " + std::to_string(DeviceID) + " does not exist";
  const std::string reason = midi::backend().unavailableReason();
  // The backend's reason, when it gives one, is appended in parentheses.
  if (!reason.empty()) text += " (" + reason + ")";
  return MidiOpenError(text);
}

// ---- Input ----

struct MidiInput::Inner {
  // self is set before any open, so before the first wake.
  Inner()
      : queue(kMaxEvents, kMaxSysexBytes, [this] {
          // The wake may come from a backend thread; it only posts, and the weak pointer turns a
          // delivery that runs after the port is destroyed into nothing.
          mainloop::post([weak = self] {
            if (const std::shared_ptr<Inner> inner = weak.lock()) inner->deliver();
          });
        }) {}

  // Main thread.
  void deliver() const {
    // Skipped when the owner is gone or the queue is already empty by the time the posted call
    // runs.
    if (!owner || queue.pendingCount() == 0) return;
    // Copied before the call, so the handler may replace OnMidiInput while it runs.
    const std::function<void()> handler = owner->OnMidiInput;
    if (handler) handler();
  }

  std::weak_ptr<Inner> self;
  MidiInput* owner = nullptr;  // main thread
  midi::InputQueue queue;
  std::mutex mutex;
  std::unique_ptr<midi::InputConnection> connection;
};

MidiInput::MidiInput() : inner_(std::make_shared<Inner>()) {
  // self must be set here, before open can connect anything that wakes the queue.
  inner_->self = inner_;
  inner_->owner = this;
}

MidiInput::~MidiInput() {
  close();
  // Clearing owner stops a delivery that still holds Inner through its lock from reaching this
  // destroyed object.
  inner_->owner = nullptr;
}

std::vector<std::string> MidiInput::names() const { return midi::backend().inputNames(); }

void MidiInput::open() {
  std::lock_guard lock(inner_->mutex);
  if (inner_->connection) return;
  // Only reached when the port is closed; the index is checked against the backend's current
  // device count.
  if (DeviceID < 0 || DeviceID >= numDevs()) throw noSuchDevice("input");
  // Delivery stays off and the queue is emptied before connecting, so nothing from an earlier
  // session is reported before start().
  inner_->queue.setDelivering(false);
  inner_->queue.clear();
  inner_->connection = midi::backend().openInput(DeviceID, inner_->queue);
}

void MidiInput::start() {
  std::lock_guard lock(inner_->mutex);
  if (inner_->connection) inner_->queue.setDelivering(true);
}

void MidiInput::close() {
  std::unique_ptr<midi::InputConnection> closing;
  {
    std::lock_guard lock(inner_->mutex);
    // The connection is moved out under the mutex and destroyed outside it.
    closing = std::move(inner_->connection);
  }
  // Closed first, so no byte comes in after the queue is emptied.
  closing.reset();
  inner_->queue.setDelivering(false);
  inner_->queue.clear();
}

bool MidiInput::isOpen() const {
  std::lock_guard lock(inner_->mutex);
  return inner_->connection != nullptr;
}

size_t MidiInput::pendingCount() const { return inner_->queue.pendingCount(); }

TMyMidiEvent MidiInput::takeEvent() {
  TMyMidiEvent event;
  inner_->queue.take(event);
  return event;
}

uint64_t MidiInput::oversizeDropped() const { return inner_->queue.oversizeDropped(); }
uint64_t MidiInput::overflowDropped() const { return inner_->queue.overflowDropped(); }

// ---- Output ----

struct MidiOutput::Inner {
  std::weak_ptr<Inner> self;
  MidiOutput* owner = nullptr;  // main thread
  std::mutex mutex;
  std::unique_ptr<midi::OutputConnection> connection;
  int64_t wireFree = 0;  // when the last block's last byte leaves (timer clock, µs)
  // Moves at every close: what was sent before is no longer reported.
  std::atomic<uint64_t> session{0};
};

MidiOutput::MidiOutput() : inner_(std::make_shared<Inner>()) {
  inner_->self = inner_;
  inner_->owner = this;
}

MidiOutput::~MidiOutput() {
  close();
  inner_->owner = nullptr;
}

std::vector<std::string> MidiOutput::names() const { return midi::backend().outputNames(); }

void MidiOutput::open() {
  std::lock_guard lock(inner_->mutex);
  if (inner_->connection) return;
  if (DeviceID < 0 || DeviceID >= numDevs()) throw noSuchDevice("output");
  inner_->connection = midi::backend().openOutput(DeviceID);
}

void MidiOutput::close() {
  std::unique_ptr<midi::OutputConnection> closing;
  {
    std::lock_guard lock(inner_->mutex);
    closing = std::move(inner_->connection);
    // Bumping the session voids every completion timer already scheduled; the connection closes
    // when closing leaves scope, after the lock is released.
    ++inner_->session;
  }
}

bool MidiOutput::isOpen() const {
  std::lock_guard lock(inner_->mutex);
  return inner_->connection != nullptr;
}

bool MidiOutput::isSysexBlock(const std::vector<uint8_t>& block) {
  // Example: F0 7E 00 F7 passes, and so does F0 F7 with no data; F0 90 F7 fails because 90 is not
  // below 80h.
  if (block.size() < 2 || block.front() != 0xF0 || block.back() != 0xF7) return false;
  return std::all_of(block.begin() + 1, block.end() - 1, [](uint8_t b) { return b < 0x80; });
}

void MidiOutput::sendSysex(const std::vector<uint8_t>& block) {
  if (!isSysexBlock(block))
    throw MidiSendError("Not a system-exclusive block (F0, data bytes below 80h, F7)");
  std::lock_guard lock(inner_->mutex);
  if (!inner_->connection) throw MidiSendError("The MIDI output is not open");
  Timers& clock = timers();
  const int64_t now = clock.nowMicros();
  // A connection that is not wire-timed adds no byte time, so its report waits only for any
  // earlier block still on the wire.
  const int64_t perByte = inner_->connection->wireTimed() ? kMicrosPerByte : 0;
  // Example: wireFree 500 µs after now and a 10-byte block: end = now + 500 + 3200, wire = 3700.
  const int64_t end = std::max(now, inner_->wireFree) + perByte * int64_t(block.size());
  const int64_t wire = end - now;
  inner_->connection->send(block, wire);
  inner_->wireFree = end;
  // The session taken now must still match when the timer fires; a close in between, or the port's
  // destruction, drops the report.
  clock.afterMicros(wire, [weak = inner_->self, session = inner_->session.load()] {
    const std::shared_ptr<Inner> inner = weak.lock();
    if (!inner || !inner->owner || inner->session != session) return;
    // Copied before the call, as in input delivery.
    const std::function<void()> handler = inner->owner->Onmidioutput;
    if (handler) handler();
  });
}

}  // namespace platform
