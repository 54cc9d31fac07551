// The 16 bytes of a profile, computed by hand from the layout: MIDI in, MIDI out,
// adapter, target, SysEx ID, channel, open loop, SCSI in use, MIDI out in use, type, two
// reserved bytes, the offset as signed 32-bit little-endian.

#include <gtest/gtest.h>

#include <vector>

#include "transfer/SamplerProfile.h"

namespace {

using namespace transfer;

// Sets SysexId to 1 for every profile, so byte 4 of each row is 0x01. The other fields are taken
// from the arguments in byte-layout order, except the offset, which comes last.
TSamplerProfile profile(uint8_t in, uint8_t out, uint8_t adapter, uint8_t target, uint8_t channel,
                        uint8_t openLoop, uint8_t scsi, uint8_t midiOut, uint8_t type,
                        int32_t offset) {
  TSamplerProfile p;
  p.MidiInDevice = in;
  p.MidiOutDevice = out;
  p.HostAdapter = adapter;
  p.TargetId = target;
  p.SysexId = 1;
  p.MidiChannel = channel;
  p.OpenLoop = openLoop;
  p.ScsiEnabled = scsi;
  p.MidiOutEnabled = midiOut;
  p.SamplerType = type;
  p.SampleOffset = offset;
  return p;
}

TEST(ProfileCodec, Rows) {
  struct Row {
    const char* what;
    TSamplerProfile profile;
    ProfileBytes bytes;
  };
  // The offset is little-endian two's complement. -1 gives FF FF FF FF, 100 gives 64 00 00 00, and
  // -1024 (0xFFFFFC00) gives 00 FC FF FF in bytes 12 to 15.
  const std::vector<Row> rows{
      {"SMDI, in 1, out 2, target 5, offset -1", profile(1, 2, 0, 5, 1, 0, 1, 0, 1, -1),
       {0x01, 0x02, 0x00, 0x05, 0x01, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"SDS, nothing selected, channel 10, open loop, offset 100",
       profile(255, 255, 0, 0, 10, 1, 0, 1, 0, 100),
       {0xFF, 0xFF, 0x00, 0x00, 0x01, 0x0A, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x64, 0x00, 0x00, 0x00}},
      {"Akai, adapter 1, target 6, offset -1024", profile(0, 0, 1, 6, 1, 0, 1, 0, 5, -1024),
       {0x00, 0x00, 0x01, 0x06, 0x01, 0x01, 0x00, 0x01, 0x00, 0x05, 0x00, 0x00, 0x00, 0xFC, 0xFF, 0xFF}},
      {"A3000, out 1, target 3", profile(0, 1, 0, 3, 1, 0, 1, 1, 2, 0),
       {0x00, 0x01, 0x00, 0x03, 0x01, 0x01, 0x00, 0x01, 0x01, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
  };
  // Each row is checked both ways. Encoding must give exactly the bytes, and both decodeProfile
  // and readProfileValue must give the profile back.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(encodeProfile(row.profile), row.bytes);
    EXPECT_EQ(decodeProfile(row.bytes), row.profile);
    EXPECT_EQ(readProfileValue(row.bytes), row.profile);
  }
}

// Bytes 10 and 11 go in as 0xAB and 0xCD. Decoding drops them, so the re-encoded bytes match the
// input only once those two are zeroed.
TEST(ProfileCodec, ReservedBytesAreIgnoredAndWrittenAsZero) {
  ProfileBytes bytes{0x00, 0x01, 0x00, 0x03, 0x01, 0x01, 0x00, 0x01, 0x01, 0x02, 0xAB, 0xCD, 0, 0, 0, 0};
  const TSamplerProfile read = decodeProfile(bytes);
  const ProfileBytes written = encodeProfile(read);
  EXPECT_EQ(written[10], 0);
  EXPECT_EQ(written[11], 0);
  bytes[10] = bytes[11] = 0;
  EXPECT_EQ(written, bytes);
}

// readProfileValue rejects any length other than 16 (17, 15 and 0 here) and a type byte of 6,
// above the highest type, 5, used in these tests. positionByte turns -1 into 255 and leaves 3
// unchanged.
TEST(ProfileCodec, CorruptValues) {
  const ProfileBytes good{0, 1, 0, 3, 1, 1, 0, 1, 1, 2, 0, 0, 0, 0, 0, 0};
  std::vector<uint8_t> longer(good.begin(), good.end());
  longer.push_back(0);
  const std::vector<uint8_t> shorter(good.begin(), good.end() - 1);
  ProfileBytes typeSix = good;
  typeSix[9] = 6;
  EXPECT_FALSE(readProfileValue(longer));
  EXPECT_FALSE(readProfileValue(shorter));
  EXPECT_FALSE(readProfileValue(typeSix));
  EXPECT_FALSE(readProfileValue(std::vector<uint8_t>{}));
  EXPECT_EQ(positionByte(-1), 255);
  EXPECT_EQ(positionByte(3), 3);
}

}  // namespace
