/*
 * Builds an Akai disk image from the samples a simulated sampler holds, and runs akaiextract on
 * it. Each sample becomes one file: its 192 header bytes are rebuilt from their nibble form and
 * cut to the first 150, then the sample data follows. The image is sized in 8192-byte blocks and
 * carries the block count, one volume entry, a FAT chain per file, and the file entries in block
 * 10. akaiExtract writes that image into a folder, runs the tool with "y" on its input, and
 * reports its exit code and output.
 */
#include "support/AkaiDiskImage.h"

#include <algorithm>
#include <fstream>

#include "support/Tools.h"

namespace testing_support {

namespace {

constexpr size_t kBlock = 8192;
constexpr size_t kVolumeEntry = 0xCA;
constexpr size_t kFat = 0x70A;
constexpr size_t kVolumeBlock = 10;
constexpr size_t kFileEntry = 24;
constexpr size_t kHeaderKept = 150;  // of the 192 header bytes
constexpr uint16_t kVolumeType = 3;
constexpr uint16_t kUsed = 0x4000;
constexpr uint16_t kLastBlock = 0x8000;

// Writes `width` bytes with the low byte first, and drops anything above them; 0x8000 at width 2
// becomes 00 80.
void putLE(std::vector<uint8_t>& image, size_t at, uint32_t value, size_t width) {
  for (size_t i = 0; i < width; ++i) image[at + i] = uint8_t(value >> (8 * i));
}

// The 192 data bytes of a stored header, out of its nibble form.
std::vector<uint8_t> headerData(const SimAkaiSampler::Sample& sample) {
  // Data byte d takes its low nibble from header byte 7+2d and its high nibble from 8+2d, so 0x0A
  // then 0x03 give 0x3A.
  std::vector<uint8_t> data;
  for (size_t d = 0; d < 192; ++d)
    data.push_back(uint8_t((sample.header[7 + 2 * d] & 0x0F) | (sample.header[8 + 2 * d] & 0x0F) << 4));
  return data;
}

}  // namespace

std::vector<uint8_t> akaiDiskImage(const SimAkaiSampler& sampler, const std::string& volumeName) {
  std::vector<std::vector<uint8_t>> files;
  for (const SimAkaiSampler::Sample& sample : sampler.samples()) {
    std::vector<uint8_t> file = headerData(sample);
    file.resize(kHeaderKept);
    file.insert(file.end(), sample.data.begin(), sample.data.end());
    files.push_back(std::move(file));
  }
  size_t blocks = kVolumeBlock + 1;
  // Block 0 through the volume block come first. Each file rounds up to whole blocks and takes at
  // least one even when empty, so 150+10000 bytes take (10150+8191)/8192 = 2 blocks, and one such
  // file makes 13 blocks in all.
  for (const auto& f : files) blocks += std::max<size_t>(1, (f.size() + kBlock - 1) / kBlock);
  std::vector<uint8_t> image(blocks * kBlock, 0);
  putLE(image, 0, uint32_t(blocks), 2);
  const std::vector<uint8_t> volume = SimAkaiSampler::codes(volumeName);
  std::copy(volume.begin(), volume.end(), image.begin() + kVolumeEntry);
  putLE(image, kVolumeEntry + 12, kVolumeType, 2);
  putLE(image, kVolumeEntry + 14, kVolumeBlock, 2);
  // Each FAT entry is 2 bytes per block, so this marks the volume block as used.
  putLE(image, kFat + 2 * kVolumeBlock, kUsed, 2);

  size_t next = kVolumeBlock + 1;
  for (size_t i = 0; i < files.size(); ++i) {
    const std::vector<uint8_t>& file = files[i];
    // File entries are 24 bytes apart from the start of the volume block. Each holds the sample's
    // name codes, a type byte at 16, a 3-byte size at 17 and a 2-byte first block at 20.
    const size_t entry = kVolumeBlock * kBlock + i * kFileEntry;
    const std::vector<uint8_t>& codes = sampler.samples()[i].codes;
    std::copy(codes.begin(), codes.end(), image.begin() + long(entry));
    image[entry + 16] = 's';
    putLE(image, entry + 17, uint32_t(file.size()), 3);
    putLE(image, entry + 20, uint32_t(next), 2);
    const size_t count = std::max<size_t>(1, (file.size() + kBlock - 1) / kBlock);
    // The chain links each block to the next and ends with kLastBlock. For the 2-block file
    // starting at block 11, FAT 11 holds 12 and FAT 12 holds 0x8000.
    for (size_t b = 0; b < count; ++b)
      putLE(image, kFat + 2 * (next + b), b + 1 < count ? uint32_t(next + b + 1) : kLastBlock, 2);
    std::copy(file.begin(), file.end(), image.begin() + long(next * kBlock));
    next += count;
  }
  return image;
}

AkaiExtract akaiExtract(const std::vector<uint8_t>& image, const std::filesystem::path& folder) {
  AkaiExtract result;
  const auto tool = findTool("akaiextract");
  // With no tool, only skip is set, and exitCode stays -1.
  if (!tool) {
    result.skip = "akaiextract is not installed (Debian package gigtools)";
    return result;
  }
  const std::filesystem::path path = folder / "akai.img";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), long(image.size()));
  result.out = folder / "out";
  const ToolRun run = runTool(*tool, {path.string(), result.out.string()}, "y\n");
  // A tool that never started reports -1, just as a missing one does.
  result.exitCode = run.started ? run.exitCode : -1;
  // The listing is standard output followed by standard error.
  result.listing = run.out + run.err;
  return result;
}

}  // namespace testing_support
