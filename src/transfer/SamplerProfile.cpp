/*
 * Converts a sampler profile to and from its 16 stored bytes and holds the process-wide profile
 * state the transfer windows share. readProfileValue only accepts stored bytes with the right
 * length and sampler type.
 */
#include "transfer/SamplerProfile.h"

#include "editor/Settings.h"
#include "platform/Bytes.h"

namespace transfer {

TSamplerProfile CurrentProfile;
std::array<TSamplerClass*, kLastSamplerType + 1> SamplerDrivers{};
TSamplerClass* ActiveDriver = nullptr;
uint8_t LastScannedAdapter = 255;

int32_t& LastProfileIndex() { return editor::settings.LastProfileIndex; }

ProfileBytes encodeProfile(const TSamplerProfile& p) {
  ProfileBytes bytes{};
  bytes[0] = p.MidiInDevice;
  bytes[1] = p.MidiOutDevice;
  bytes[2] = p.HostAdapter;
  bytes[3] = p.TargetId;
  bytes[4] = p.SysexId;
  bytes[5] = p.MidiChannel;
  bytes[6] = p.OpenLoop;
  bytes[7] = p.ScsiEnabled;
  bytes[8] = p.MidiOutEnabled;
  bytes[9] = p.SamplerType;
  // Bytes 12-15 hold the offset as a little-endian 32-bit value, so a negative offset such as -1
  // is stored as its two's-complement bits FF FF FF FF.
  platform::writeLE32(&bytes[12], uint32_t(p.SampleOffset));
  return bytes;
}

TSamplerProfile decodeProfile(std::span<const uint8_t, kProfileBytes> bytes) {
  TSamplerProfile p;
  p.MidiInDevice = bytes[0];
  p.MidiOutDevice = bytes[1];
  p.HostAdapter = bytes[2];
  p.TargetId = bytes[3];
  p.SysexId = bytes[4];
  p.MidiChannel = bytes[5];
  p.OpenLoop = bytes[6];
  p.ScsiEnabled = bytes[7];
  p.MidiOutEnabled = bytes[8];
  p.SamplerType = bytes[9];
  // The int32_t cast turns those bits back into the signed value, so -1 survives the round trip.
  p.SampleOffset = int32_t(platform::readLE32(&bytes[12]));
  return p;
}

std::optional<TSamplerProfile> readProfileValue(std::span<const uint8_t> bytes) {
  if (bytes.size() != kProfileBytes) return std::nullopt;
  const TSamplerProfile profile = decodeProfile(bytes.first<kProfileBytes>());
  // SamplerDrivers has one slot per type 0 to 5, so a value with a higher type is treated as
  // corrupt.
  if (profile.SamplerType > kLastSamplerType) return std::nullopt;
  return profile;
}

// Every negative position, not only -1, becomes 255. Positions above 255 keep only their low byte
// in the cast.
uint8_t positionByte(int position) { return position < 0 ? kNothingSelected : uint8_t(position); }

}  // namespace transfer
