#include "platform/Midi.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<const MidiDeviceList*> installed{nullptr};

const MidiDeviceList& devices() {
  static const MidiDeviceList none;
  const MidiDeviceList* list = installed;
  return list ? *list : none;
}
}  // namespace

void installMidiDevices(const MidiDeviceList* list) { installed = list; }

std::string MidiPort::ProductName() const {
  const std::vector<std::string>& all = names();
  if (DeviceID < 0 || size_t(DeviceID) >= all.size()) return {};
  return all[size_t(DeviceID)];
}

void MidiPort::Open() {
  if (DeviceID < 0 || DeviceID >= numDevs())
    throw MidiOpenError("MIDI device " + std::to_string(DeviceID) + " is not available");
  open_ = true;
}

const std::vector<std::string>& MidiInput::names() const { return devices().inputs; }
const std::vector<std::string>& MidiOutput::names() const { return devices().outputs; }

}  // namespace platform
