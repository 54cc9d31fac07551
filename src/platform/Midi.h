#pragma once
// The MIDI ports as the transfer windows and drivers see them: a device count, the device
// chosen by index, its product name, an open that can fail with a text; the output sends
// whole system-exclusive blocks and reports each one on the main thread once its bytes
// have crossed the wire; the input queues what arrives and calls its handler on the main
// thread. Behind them sits a backend (platform/MidiBackend.h): RtMidi, or the loopback of
// the tests.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

class MidiOpenError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A block refused by sendSysex, or a send on a closed output.
class MidiSendError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct MidiDeviceList {
  std::vector<std::string> inputs;
  std::vector<std::string> outputs;
};

// Tests: the devices every port sees, served by the loopback; nullptr goes back to the
// backend in use. Stays owned by the caller.
void installMidiDevices(const MidiDeviceList* devices);

// One event taken from an input: a channel or system message in its status and data
// bytes, or one whole system-exclusive message (MidiMessage F0) in Sysex.
struct TMyMidiEvent {
  uint8_t MidiMessage = 0;
  uint8_t Data1 = 0;
  uint8_t Data2 = 0;
  std::vector<uint8_t> Sysex;  // F0 … F7, only when MidiMessage is F0
  bool operator==(const TMyMidiEvent&) const = default;
};

class MidiPort {
 public:
  virtual ~MidiPort() = default;
  int numDevs() const { return int(names().size()); }
  // The device the port opens; its ProductName is "" out of range.
  int DeviceID = 0;
  std::string ProductName() const;

 protected:
  virtual std::vector<std::string> names() const = 0;
  // The open error for a DeviceID outside the list, naming why there are no devices.
  MidiOpenError noSuchDevice(const char* direction) const;
};

class MidiInput final : public MidiPort {
 public:
  static constexpr size_t kMaxEvents = 4096;
  static constexpr size_t kMaxSysexBytes = 64 * 1024;

  MidiInput();
  ~MidiInput() override;
  MidiInput(const MidiInput&) = delete;
  MidiInput& operator=(const MidiInput&) = delete;

  // Main thread, whenever events wait (at least once per event queued).
  std::function<void()> OnMidiInput;

  // Throws MidiOpenError (bad index, device missing or busy). Opening an open port does
  // nothing.
  void open();
  // Delivery begins: what arrived before is gone.
  void start();
  // Idempotent; the queue and any message half received are discarded.
  void close();
  bool isOpen() const;

  size_t pendingCount() const;
  // The oldest waiting event; an empty one (MidiMessage 0) when none waits.
  TMyMidiEvent takeEvent();
  // Since the port was made: system-exclusive messages over kMaxSysexBytes, and events
  // that found the queue full.
  uint64_t oversizeDropped() const;
  uint64_t overflowDropped() const;

  struct Inner;

 protected:
  std::vector<std::string> names() const override;

 private:
  std::shared_ptr<Inner> inner_;
};

class MidiOutput final : public MidiPort {
 public:
  // 31 250 baud, ten bits a byte.
  static constexpr int64_t kMicrosPerByte = 320;

  MidiOutput();
  ~MidiOutput() override;
  MidiOutput(const MidiOutput&) = delete;
  MidiOutput& operator=(const MidiOutput&) = delete;

  // Main thread, once per block sent, when its last byte has left: the later of the send
  // and the previous block's end, plus kMicrosPerByte per byte, on platform::timers().
  // Blocks still on the wire at close are not reported.
  std::function<void()> Onmidioutput;

  // Throws MidiOpenError (bad index, device missing or busy). Opening an open port does
  // nothing.
  void open();
  // Idempotent.
  void close();
  bool isOpen() const;

  // One whole block, F0, data bytes below 80h, F7; from any thread, never interleaved
  // with another. Throws MidiSendError for any other bytes or a closed port.
  void sendSysex(const std::vector<uint8_t>& block);
  static bool isSysexBlock(const std::vector<uint8_t>& block);

  struct Inner;

 protected:
  std::vector<std::string> names() const override;

 private:
  std::shared_ptr<Inner> inner_;
};

}  // namespace platform
