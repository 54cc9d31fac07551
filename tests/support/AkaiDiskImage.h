#pragma once
// An Akai S3000 disk image of the samples a simulated Akai sampler holds, for outside
// readers (akaiextract): one partition, one volume, one file a sample. Numbers are
// little-endian; blocks are 8192 bytes.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/SimAkaiSampler.h"

namespace testing_support {

std::vector<uint8_t> akaiDiskImage(const SimAkaiSampler& sampler, const std::string& volumeName = "VOLUME 1");

// akaiextract on the image, answering its question with y: its listing and the WAV files
// it wrote into folder/out. skip says why it could not run.
struct AkaiExtract {
  std::string skip;
  int exitCode = -1;
  std::string listing;
  std::filesystem::path out;
};
AkaiExtract akaiExtract(const std::vector<uint8_t>& image, const std::filesystem::path& folder);

}  // namespace testing_support
