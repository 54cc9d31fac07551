/*
 * Reads the 18-byte format record of a "fmt " chunk field by field from little-endian bytes. For
 * the extensible form it also checks the valid bits, the channel count and the 16-byte sub-format,
 * and reports 16-bit PCM in one or two channels as plain PCM. byteRateFits is a separate bound
 * that a reader applies to a rate.
 */
#include "analysis/FormatChunk.h"

#include <cstring>

#include "platform/Bytes.h"

namespace analysis {

namespace {

// KSDATAFORMAT_SUBTYPE_PCM, 00000001-0000-0010-8000-00aa00389b71, as a file stores it.
constexpr uint8_t kPcmSubFormat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                       0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
// Offsets in the chunk body: valid bits follow the 18-byte record, and the sub-format follows them
// and the 4-byte channel mask (18 + 2 + 4 = 24).
constexpr size_t kValidBitsAt = 18;
constexpr size_t kSubFormatAt = 24;
// Valid bits, mask and sub-format take 2 + 4 + 16 = 22 bytes, and 18 + 22 makes the 40 of
// kExtensibleRecordBytes.
constexpr uint16_t kExtensionBytes = 22;

bool isPlainPcm16Extensible(const TWaveFormatEx& format, const uint8_t* bytes, size_t n) {
  if (format.wFormatTag != kExtensibleTag || n < kExtensibleRecordBytes) return false;
  if (format.cbSize < kExtensionBytes) return false;
  // The extension is read from the body itself, not the 18-byte copy; n >= 40 was checked first,
  // so both reads stay inside it.
  if (format.wBitsPerSample != 16 || platform::readLE16(bytes + kValidBitsAt) != 16) return false;
  if (format.nChannels != 1 && format.nChannels != 2) return false;
  return std::memcmp(bytes + kSubFormatAt, kPcmSubFormat, sizeof kPcmSubFormat) == 0;
}

}  // namespace

TWaveFormatEx decodeWaveFormat(const uint8_t* bytes) {
  TWaveFormatEx format;
  format.wFormatTag = platform::readLE16(bytes);
  format.nChannels = platform::readLE16(bytes + 2);
  format.nSamplesPerSec = platform::readLE32(bytes + 4);
  format.nAvgBytesPerSec = platform::readLE32(bytes + 8);
  format.nBlockAlign = platform::readLE16(bytes + 12);
  format.wBitsPerSample = platform::readLE16(bytes + 14);
  format.cbSize = platform::readLE16(bytes + 16);
  return format;
}

TWaveFormatEx decodeFormatChunk(const uint8_t* bytes, size_t n) {
  uint8_t record[kFormatRecordBytes] = {};
  // Only n bytes are copied into the zeroed record, so a 16-byte body reads cbSize as 0, and a
  // longer body gives only its first 18 bytes.
  std::memcpy(record, bytes, n < sizeof record ? n : sizeof record);
  TWaveFormatEx format = decodeWaveFormat(record);
  if (isPlainPcm16Extensible(format, bytes, n)) format.wFormatTag = 1;
  return format;
}

bool byteRateFits(uint16_t channels, uint32_t rate, uint16_t bits) {
  // The product is formed in 64 bits so it cannot wrap, and bits / 8 drops a partial byte, so 12
  // bits counts as 1. Stereo at 44100 with 16 bits gives 176400, which fits; 3 channels at
  // 4000000000 with 8 bits gives 12000000000, which does not.
  const uint64_t byteRate = uint64_t(channels) * rate * uint64_t(bits / 8);
  return byteRate <= 0xFFFFFFFFu;
}

}  // namespace analysis
