/*
 * Checks a profile's device numbers against the devices present. Selecting a profile reads it from
 * the store, makes it CurrentProfile and wires the driver for its type to the window's ports. The
 * warning about a device number out of range does not stop the selection; whether a transfer may
 * start comes from devicesValid alone.
 */
#include "transfer/ProfileSelection.h"

#include "platform/Aspi.h"
#include "platform/Dialogs.h"

namespace transfer {

const char kSelectionCorrupt[] =
    "Error reading preset - may be corrupted!\r\nCheck settings in preset manager";
const char kSelectionOutOfRange[] =
    "Device ID out of range:\r\nCheck settings - MIDI or SCSI device may have been removed";

bool devicesValid(const TSamplerProfile& p, const DeviceCounts& devices) {
  const bool midiIn = p.MidiInDevice < devices.midiInputs;
  const bool midiOut = p.MidiOutDevice < devices.midiOutputs;
  const bool scsi = devices.scsiUsable && p.HostAdapter < devices.adapters &&
                    p.TargetId <= platform::aspi::kMaxTarget;
  // A type not listed here is never valid.
  switch (p.SamplerType) {
    case GenericMidiSds: return midiIn && midiOut;
    case YamahaA3000:
    case YamahaEx: return midiOut && scsi;
    case GenericScsiSmdi:
    case EmuEsiEos:
    case AkaiS2000: return scsi;
    default: return false;
  }
}

Selection selectProfile(const ProfileStore& store, const std::string& name,
                        const DeviceCounts& devices, const DriverPorts& ports) {
  const std::optional<platform::RegistryData> value = store.read(name);
  // The key could not be opened: the result is NoKey, with no message.
  if (!value) return {};
  const std::optional<TSamplerProfile> profile = profileOf(*value);
  // A missing value reads as type None and ends up here too, as Corrupt.
  if (!profile) {
    platform::messageBox(platform::BoxIcon::Error, kSelectionCorrupt);
    return {SelectionResult::Corrupt, false};
  }
  CurrentProfile = *profile;
  if (CurrentProfile.MidiInDevice >= devices.midiInputs ||
      CurrentProfile.MidiOutDevice >= devices.midiOutputs ||
      CurrentProfile.HostAdapter >= devices.adapters)
    platform::messageBox(platform::BoxIcon::Error, kSelectionOutOfRange);

  ActiveDriver = SamplerDrivers[CurrentProfile.SamplerType];
  // An empty table entry leaves CurrentProfile set with no driver configured.
  if (ActiveDriver) {
    ActiveDriver->SetProfile(CurrentProfile);
    ActiveDriver->SetStatusPanel(ports.status);
    ActiveDriver->SetStream(ports.stream);
    ActiveDriver->SetMidiPorts(ports.midiIn, ports.midiOut);
  }
  return {SelectionResult::Selected, devicesValid(CurrentProfile, devices)};
}

}  // namespace transfer
