#pragma once
// The MIDI ports as the transfer windows see them: a device count, the device chosen by
// index, its product name, and an open that can fail with a text. No MIDI layer drives
// them yet: the program lists no devices; tests install named fake lists.

#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

class MidiOpenError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct MidiDeviceList {
  std::vector<std::string> inputs;
  std::vector<std::string> outputs;
};

// Tests: the devices every port sees; nullptr is the program's list (empty for now).
// Stays owned by the caller.
void installMidiDevices(const MidiDeviceList* devices);

class MidiPort {
 public:
  virtual ~MidiPort() = default;
  int numDevs() const { return int(names().size()); }
  // The device the port opens; its ProductName is "" out of range.
  int DeviceID = 0;
  std::string ProductName() const;
  // Throws MidiOpenError when the device cannot be opened.
  void Open();
  void Close() { open_ = false; }
  bool isOpen() const { return open_; }

 protected:
  virtual const std::vector<std::string>& names() const = 0;

 private:
  bool open_ = false;
};

class MidiInput final : public MidiPort {
 protected:
  const std::vector<std::string>& names() const override;
};

class MidiOutput final : public MidiPort {
 protected:
  const std::vector<std::string>& names() const override;
};

}  // namespace platform
