// A stored profile value on any bytes: the first byte picks the stored type (even:
// binary, odd: text), the rest is the value. Only a binary value of exactly 16 bytes with
// a type 0-5 is a profile; it must write back as the same bytes with the reserved pair
// zeroed, and the device check must hold whatever the devices are.

#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "platform/Registry.h"
#include "transfer/ProfileSelection.h"
#include "transfer/ProfileStore.h"

using fuzzing::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  platform::RegistryData value;
  value.type = data[0] % 2 == 0 ? platform::RegistryType::Binary : platform::RegistryType::Text;
  value.bytes.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::optional<transfer::TSamplerProfile> profile = transfer::profileOf(value);
  const bool shouldRead = value.type == platform::RegistryType::Binary &&
                          value.bytes.size() == transfer::kProfileBytes &&
                          uint8_t(value.bytes[9]) <= transfer::kLastSamplerType;
  require(profile.has_value() == shouldRead, "a value read as a profile when it is none, or not read");
  if (!profile) return 0;

  const transfer::ProfileBytes written = transfer::encodeProfile(*profile);
  for (size_t i = 0; i < transfer::kProfileBytes; ++i) {
    const uint8_t expected = (i == 10 || i == 11) ? 0 : uint8_t(value.bytes[i]);
    require(written[i] == expected, "a profile written back differs from what was read");
  }
  require(transfer::decodeProfile(written) == *profile, "a written profile reads back different");
  require(profile->SampleOffset == int32_t(uint32_t(written[12]) | uint32_t(written[13]) << 8 |
                                           uint32_t(written[14]) << 16 | uint32_t(written[15]) << 24),
          "the offset is not signed 32-bit little-endian");

  // No device named beyond what is there passes the check.
  for (int devices = 0; devices <= 2; ++devices) {
    const transfer::DeviceCounts counts{devices, devices, devices, devices > 0};
    if (!transfer::devicesValid(*profile, counts)) continue;
    const bool midi = profile->SamplerType == 0 || profile->SamplerType == 2 || profile->SamplerType == 3;
    const bool scsi = profile->SamplerType != 0;
    require(!midi || profile->MidiOutDevice < devices, "a missing MIDI output passed");
    require(profile->SamplerType != 0 || profile->MidiInDevice < devices, "a missing MIDI input passed");
    require(!scsi || (profile->HostAdapter < devices && profile->TargetId <= 7),
            "a missing SCSI target passed");
  }
  return 0;
}
