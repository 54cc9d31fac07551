#pragma once
// Where a WAV or AIFF file keeps its samples, for a preview played from disk.

#include <cstdint>
#include <string>

namespace playback {

struct PreviewFormat {
  int64_t dataOffset = 0;
  int64_t dataSize = 0;  // as the data chunk claims it
  uint16_t channels = 1;
  uint32_t rate = 44100;
  bool aiff = false;  // samples big-endian
};

// False when the file cannot be parsed.
bool readPreviewFormat(const std::string& fileName, PreviewFormat& format);

}  // namespace playback
