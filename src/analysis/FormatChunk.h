#pragma once
// The format record of a RIFF WAVE "fmt " chunk, as the format check and the clipboard's
// paste read it, and the bound every reader puts on a rate.

#include <cstddef>
#include <cstdint>

namespace analysis {

// The 18-byte format record, little-endian in a "fmt " chunk.
struct TWaveFormatEx {
  uint16_t wFormatTag = 0;
  uint16_t nChannels = 0;
  uint32_t nSamplesPerSec = 0;
  uint32_t nAvgBytesPerSec = 0;
  uint16_t nBlockAlign = 0;
  uint16_t wBitsPerSample = 0;
  uint16_t cbSize = 0;
};
constexpr int kFormatRecordBytes = 18;
// A WAVE_FORMAT_EXTENSIBLE record: the 18 bytes, valid bits, channel mask, sub-format.
constexpr size_t kExtensibleRecordBytes = 40;
constexpr uint16_t kExtensibleTag = 0xFFFE;

// Field by field from 18 bytes.
TWaveFormatEx decodeWaveFormat(const uint8_t* bytes);

// The record of a chunk body of n bytes (at least 16; a 16-byte body leaves cbSize 0).
// An extensible record of 16-bit PCM (all 16 bits valid) in one or two channels is
// plain PCM and comes back with tag 1; any other keeps its tag.
TWaveFormatEx decodeFormatChunk(const uint8_t* bytes, size_t n);

// channels × rate × whole bytes per sample, the byte rate, fits in 32 bits.
bool byteRateFits(uint16_t channels, uint32_t rate, uint16_t bits);

}  // namespace analysis
