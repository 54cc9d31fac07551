#pragma once
// What a MIDI backend gives the ports: device names, an input that hands over the bytes it
// hears, an output that puts a block on the wire. The ports do the rest (message assembly,
// the queue, wire timing, the main-thread calls), so every backend behaves alike.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::midi {

// Receives the bytes an open input hears, in order, from the backend's thread: whole
// messages or any pieces of them.
class InputFeed {
 public:
  virtual ~InputFeed() = default;
  virtual void midiBytes(const uint8_t* data, size_t size) = 0;
};

// An open input; destroying it closes it, and no byte reaches the feed afterwards.
class InputConnection {
 public:
  virtual ~InputConnection() = default;
};

// An open output; destroying it closes it.
class OutputConnection {
 public:
  virtual ~OutputConnection() = default;
  // The whole block, whose last byte leaves the wire after wireMicros (as the port
  // timed it). The port calls it for one block at a time.
  virtual void send(const std::vector<uint8_t>& block, int64_t wireMicros) = 0;
  // False when blocks cross at once (the loopback with wire time off).
  virtual bool wireTimed() const { return true; }
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual std::vector<std::string> inputNames() = 0;
  virtual std::vector<std::string> outputNames() = 0;
  // Why there are no devices at all, for the open error; "" when there is no reason.
  virtual std::string unavailableReason() { return {}; }
  // index is within the names; both throw MidiOpenError with a text.
  virtual std::unique_ptr<InputConnection> openInput(int index, InputFeed& feed) = 0;
  virtual std::unique_ptr<OutputConnection> openOutput(int index) = 0;
};

// The backend the ports use: the loopback while a device list is installed, else the one
// installed here, else the one BRACKENLOOP_MIDI names.
Backend& backend();
// Owned by the caller; nullptr goes back to the one BRACKENLOOP_MIDI names.
void installBackend(Backend* backend);
// "loopback": the loopback; "jack": RtMidi on JACK; anything else (or nullptr): RtMidi
// on ALSA. Lives as long as the program.
Backend& backendNamed(const char* name);

}  // namespace platform::midi
