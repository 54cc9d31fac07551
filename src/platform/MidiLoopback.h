#pragma once
// The MIDI loopback: ports with no hardware behind them, for tests and simulators. What an
// output sends reaches the peer whole, when its last byte has crossed the wire (on
// platform::timers(), so on the tests' manual clock); what the peer pushes reaches every
// open loopback input. Devices "Loopback In" and "Loopback Out", or an installed list.
// It knows nothing of what the blocks mean.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/Midi.h"
#include "platform/MidiBackend.h"

namespace platform::midi {

enum class Direction { Input, Output };

// The other end of the loopback: a test, a simulated sampler.
class LoopbackPeer {
 public:
  virtual ~LoopbackPeer() = default;
  // Main thread: one whole block an output (by its device index) sent, at its wire time.
  virtual void midiReceived(int output, const std::vector<uint8_t>& block) = 0;
};

class Loopback final : public Backend {
 public:
  // ---- For the peer; from any thread unless said ----
  // Owned by the caller; nullptr: blocks go nowhere.
  void setPeer(LoopbackPeer* peer);
  // Into every open input: a whole message, several, or a piece of one.
  void push(const std::vector<uint8_t>& bytes);
  // The next open of that direction fails with this text as its MidiOpenError.
  void refuseNextOpen(Direction direction, std::string text);
  // Off: blocks cross at once, and the outputs report them at the next turn.
  void setWireTime(bool on);
  bool wireTime() const;
  bool isOpen(Direction direction, int index) const;
  // Peer, refusals and wire time back to the start; open ports stay open.
  void reset();

  // The installed list (nullptr: none); while one is installed, every port uses the
  // loopback.
  void setDevices(const MidiDeviceList* list);
  bool hasDevices() const;

  // ---- Backend ----
  std::vector<std::string> inputNames() override;
  std::vector<std::string> outputNames() override;
  std::unique_ptr<InputConnection> openInput(int index, InputFeed& feed) override;
  std::unique_ptr<OutputConnection> openOutput(int index) override;

 private:
  class Input;
  class Output;
  void checkOpen(Direction direction, int index);
  void deliver(int output, const std::vector<uint8_t>& block);

  mutable std::mutex mutex_;
  const MidiDeviceList* devices_ = nullptr;
  LoopbackPeer* peer_ = nullptr;
  bool wireTime_ = true;
  std::map<Direction, std::string> refusals_;
  std::map<int, InputFeed*> inputs_;
  std::set<int> outputs_;
};

Loopback& loopback();

}  // namespace platform::midi
