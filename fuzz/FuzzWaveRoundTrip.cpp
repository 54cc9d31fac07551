// The writer, then the reader, as a save and the next open run them. The input picks
// the format, the name, the smoothing level and a range of a sample made from the rest
// of its bytes. A range of at least one whole frame must give a file the check accepts,
// whose header lengths count exactly the bytes that follow, and without smoothing the
// same frames come back; an empty range gives the header alone, which the check refuses;
// a format the writer refuses leaves no file.

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "FuzzSupport.h"
#include "analysis/Document.h"
#include "analysis/WavParser.h"
#include "analysis/WaveWriter.h"

using fuzzing::require;

namespace {

namespace fs = std::filesystem;

constexpr size_t kChoiceBytes = 14;
constexpr int64_t kTrailingZeros = 64;
constexpr int64_t kWavHeader = 44;
constexpr int64_t kAiffHeader = 54;

// Takes the fields of the input one after another; past its end they read as zero.
class Fields {
 public:
  Fields(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint32_t le32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(byte()) << (8 * i);
    return v;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

uint32_t le32At(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
         uint32_t(b[at + 3]) << 24;
}
uint32_t be32At(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 |
         uint32_t(b[at + 3]);
}

// length − 4 × (Round(0.23 × length) div 4) + 4 × (Round((level + 23) / 100 × length) div 4),
// halves to even.
int64_t smoothedLength(int64_t length, int level) {
  if (level == 0) return length;
  const int64_t tail = int64_t(std::nearbyint(0.23 * double(length))) / 4 * 4;
  const int64_t span = int64_t(std::nearbyint((level + 23) / 100.0 * double(length))) / 4 * 4;
  return length - tail + span;
}

struct Choice {
  uint16_t channels = 1;
  uint16_t bits = 16;
  bool refused = false;  // a format no file is written for
  int mode = 1;
  int outChannels = 1;
  std::string name;
  uint32_t rate = 1;
  int level = 0;
  int64_t start = 0;
  int64_t length = 0;
};

// The sample is the input past the choices, cut to whole frames of the source.
Choice choose(Fields& fields, int64_t sampleBytes) {
  Choice c;
  const uint8_t flags = fields.byte();
  c.channels = flags & 1 ? 2 : 1;
  c.mode = c.channels == 2 && flags & 2 ? 3 : 1;
  c.outChannels = c.mode == 3 ? 2 : 1;
  static const char* const kNames[] = {"out.wav", "OUT.WAV", "out.aiff", "out.aif"};
  c.name = kNames[(flags >> 2) & 3];
  const bool rightChannel = flags & 16;
  if ((flags >> 5) == 7) {
    c.refused = true;
    c.bits = flags & 16 ? 8 : 16;
    c.channels = flags & 16 ? c.channels : 3;
  }

  const uint32_t largestRate = 0xFFFFFFFFu / uint32_t(2 * c.outChannels);
  c.rate = 1 + fields.le32() % largestRate;
  c.level = fields.byte() % 101;

  const int64_t frame = 2 * int64_t(c.channels);
  const int64_t frames = sampleBytes / frame;
  c.start = int64_t(fields.le32() % uint32_t(frames + 1)) * frame;
  const uint32_t rawLength = fields.le32();
  if (c.channels == 2 && c.mode != 3) {
    // One channel of stereo: half the bytes of the range, the start picking the channel.
    const int64_t channelBytes = (frames * frame - c.start) / 2;
    c.length = rawLength % uint32_t(channelBytes + 1);
    if (rightChannel) c.start += 2;
  } else {
    c.length = rawLength % uint32_t(frames * frame - c.start + 1);
  }
  return c;
}

// The frames the file must hold without smoothing, as the reader returns them.
std::vector<uint8_t> expectedFrames(const Choice& c, const uint8_t* sample, int64_t whole) {
  if (c.channels == 1 || c.mode == 3) return {sample + c.start, sample + c.start + whole};
  std::vector<uint8_t> out;
  for (int64_t at = c.start; int64_t(out.size()) < whole; at += 4) {
    out.push_back(sample[at]);
    out.push_back(sample[at + 1]);
  }
  return out;
}

bool folderIsEmpty(const fs::path& folder) { return fs::directory_iterator(folder) == fs::directory_iterator(); }

void checkHeader(const std::vector<uint8_t>& file, bool aiff, int outChannels, int64_t dataBytes) {
  const int64_t size = int64_t(file.size());
  require(size == (aiff ? kAiffHeader : kWavHeader) + dataBytes,
          "the file is not its header and the smoothed data");
  if (aiff) {
    require(be32At(file, 4) == size - 8, "the FORM size is not the bytes after it");
    require(be32At(file, 42) == size - 46, "the SSND size is not the bytes after it");
    require(be32At(file, 22) == uint32_t(dataBytes / (2 * outChannels)),
            "COMM's frames are not the frames written");
  } else {
    require(le32At(file, 4) == size - 8, "the RIFF size is not the bytes after it");
    require(le32At(file, 40) == size - kWavHeader, "the data size is not the bytes after it");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fields fields(data, size);
  const size_t rest = size > kChoiceBytes ? size - kChoiceBytes : 0;
  const uint8_t* sample = data + (size - rest);
  // Whole frames of a stereo source at most; choose() cuts to the source's own frames.
  const int64_t sampleBytes = int64_t(rest) / 4 * 4;
  const Choice c = choose(fields, sampleBytes);

  std::vector<uint8_t> stream(sample, sample + sampleBytes);
  stream.resize(size_t(sampleBytes + kTrailingZeros), 0);
  doc::SampleStream.assign(std::move(stream));
  doc::SampleSize = sampleBytes;
  doc::SampleRate = c.rate;
  doc::SampleBits = c.bits;
  doc::SampleChannels = c.channels;
  doc::SmoothEndPoints = true;
  doc::SmoothPercent = uint8_t(c.level);

  const fs::path folder = fuzzing::scratchFolder() / "save";
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  fs::create_directories(folder);
  const fs::path file = folder / c.name;

  analysis::WriteWaveFile(file.string(), c.start, c.length, c.mode);
  if (c.refused) {
    require(doc::WriteFailed, "a refused format did not set WriteFailed");
    require(folderIsEmpty(folder), "a refused format left a file");
    return 0;
  }
  require(!doc::WriteFailed, "a good range of a good format failed to write");

  const int64_t frameBytes = 2 * c.outChannels;
  const int64_t whole = c.length / frameBytes * frameBytes;
  const bool aiff = analysis::isAiffName(c.name);
  const int64_t dataBytes = smoothedLength(whole, c.level);
  const std::vector<uint8_t> written = fuzzing::readFile(file);
  checkHeader(written, aiff, c.outChannels, dataBytes);

  const int result = analysis::CheckWaveFile(file.string());
  if (whole == 0) {
    require(result == 2, "the check took a file of no frames");
    return 0;
  }
  require(result == 0, "the check refused a file the writer wrote");
  const std::vector<uint8_t> frames = expectedFrames(c, sample, whole);
  doc::CurrentFile = file.string();
  analysis::ReadSampleFile();
  doc::CurrentFile.clear();
  require(doc::SampleSize == dataBytes, "the file read back to another size");
  require(doc::SampleChannels == c.outChannels && doc::SampleRate == c.rate &&
              doc::SampleByteRate == c.rate * uint32_t(frameBytes),
          "the file read back in another format");
  if (c.level == 0) {
    const uint8_t* loaded = doc::SampleStream.data();
    require(std::vector<uint8_t>(loaded, loaded + whole) == frames,
            "without smoothing, other frames came back");
  }
  return 0;
}
