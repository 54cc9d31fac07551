#pragma once
// The LADSPA SDK's applyplugin as the reference for our host's audio: the samples go in
// as a plain WAV file, the data chunk of what it writes comes back. A stereo sample
// through a one-input plug-in runs as two mono files, split and joined again by sox.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace processing_testing {

struct Reference {
  std::string skip;  // set when a tool is missing
  std::string error;
  std::vector<int16_t> samples;
};

struct ReferenceRun {
  std::filesystem::path plugin;
  std::string label;
  std::vector<std::string> controls;
  int channels = 1;
  bool dualMono = false;  // stereo through two instances of a one-input plug-in
  // With dualMono, a plug-in of two outputs: each side keeps its own of them (the left
  // the first, the right the second).
  bool ownSides = false;
};

Reference applyPlugin(const std::filesystem::path& work, const std::vector<int16_t>& samples,
                      const ReferenceRun& run);

}  // namespace processing_testing
