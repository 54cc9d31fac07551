#pragma once
// A sampler profile: the 16 bytes kept per profile name, read and written field by
// field, and the process-wide profile state the transfer windows share.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace transfer {

class TSamplerClass;

constexpr size_t kProfileBytes = 16;
constexpr uint8_t kNothingSelected = 255;  // a list position of -1
constexpr uint8_t kLastSamplerType = 5;
constexpr int32_t kMinSampleOffset = -1024;
constexpr int32_t kMaxSampleOffset = 1024;

enum SamplerTypes : uint8_t {
  GenericMidiSds = 0,
  GenericScsiSmdi = 1,
  YamahaA3000 = 2,
  YamahaEx = 3,
  EmuEsiEos = 4,
  AkaiS2000 = 5,
};

struct TSamplerProfile {
  uint8_t MidiInDevice = 0;
  uint8_t MidiOutDevice = 0;
  uint8_t HostAdapter = 0;
  uint8_t TargetId = 0;
  uint8_t SysexId = 1;
  uint8_t MidiChannel = 1;
  uint8_t OpenLoop = 0;
  uint8_t ScsiEnabled = 0;
  uint8_t MidiOutEnabled = 0;
  uint8_t SamplerType = 0;
  int32_t SampleOffset = 0;

  bool operator==(const TSamplerProfile&) const = default;
};

using ProfileBytes = std::array<uint8_t, kProfileBytes>;

// The reserved bytes 10-11 are written as zero.
ProfileBytes encodeProfile(const TSamplerProfile& profile);
// Any 16 bytes; the reserved bytes are ignored.
TSamplerProfile decodeProfile(std::span<const uint8_t, kProfileBytes> bytes);
// A stored value's bytes: exactly 16 with a type 0-5, else nullopt (corrupt).
std::optional<TSamplerProfile> readProfileValue(std::span<const uint8_t> bytes);

// A list position as stored: -1 (nothing selected) is 255.
uint8_t positionByte(int position);

// ---- Shared state ----
extern TSamplerProfile CurrentProfile;
// By sampler type: SDS, SMDI four times, Akai. Filled by the profile manager.
extern std::array<TSamplerClass*, kLastSamplerType + 1> SamplerDrivers;
extern TSamplerClass* ActiveDriver;
extern uint8_t LastScannedAdapter;
// The list position the transfer windows remember: the setting behind PNo.
int32_t& LastProfileIndex();

}  // namespace transfer
