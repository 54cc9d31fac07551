#pragma once
// Pinnacle banks: a sound-card bank file that names WAV files on disk instead of holding
// the audio. Built in memory from the segment files a save wrote.

#include <cstdint>
#include <string>
#include <vector>

#include "export/KeymapModel.h"

namespace exporting {

struct PbfLayer {
  std::vector<std::string> names;  // segment s's file at [s − 1], as written
  std::vector<int32_t> lengths;    // its data bytes
};

struct PbfInput {
  KeymapSnapshot keymap;
  uint32_t rate = 44100;
  // One layer, or left and right of linked stereo. Every layer takes the first one's
  // count and lengths, as the format's layers share their samples' sizes.
  std::vector<PbfLayer> layers;
};

std::vector<uint8_t> buildPbf(const PbfInput& input);

}  // namespace exporting
