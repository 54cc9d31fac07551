#pragma once
// Selecting a stored profile in a transfer window: read it into CurrentProfile, check the
// devices it names, and make its type's driver the active one with the window's ports.

#include <string>

#include "transfer/ProfileStore.h"
#include "transfer/SamplerDriver.h"

namespace transfer {

// What the devices of the moment are.
struct DeviceCounts {
  int midiInputs = 0;
  int midiOutputs = 0;
  int adapters = 0;     // real adapters, without the placeholder
  bool scsiUsable = false;
};

// What the active driver is given.
struct DriverPorts {
  StatusSink status;
  platform::MemoryStream* stream = nullptr;
  platform::MidiInput* midiIn = nullptr;
  platform::MidiOutput* midiOut = nullptr;
};

enum class SelectionResult { NoKey, Corrupt, Selected };

struct Selection {
  SelectionResult result = SelectionResult::NoKey;
  // The devices its type uses are there: a transfer may start.
  bool devicesValid = false;
};

// The devices type uses: MIDI in for SDS; MIDI out for SDS and the Yamahas; for the
// SCSI types a real adapter, a target 0-7 and a usable layer.
bool devicesValid(const TSamplerProfile& profile, const DeviceCounts& devices);

extern const char kSelectionCorrupt[];
extern const char kSelectionOutOfRange[];

Selection selectProfile(const ProfileStore& store, const std::string& name,
                        const DeviceCounts& devices, const DriverPorts& ports);

}  // namespace transfer
