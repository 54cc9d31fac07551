// Reads the open document's file into the sample store.

#include <utility>
#include <vector>

#include "analysis/Document.h"
#include "analysis/WavParser.h"
#include "platform/Bytes.h"

namespace analysis {

namespace {

constexpr int64_t kTrailingZeros = 64;

// AIFF samples are big-endian; the store holds little-endian.
void swapSamples(std::vector<uint8_t>& bytes, int64_t size) {
  for (int64_t at = 0; at + 1 < size; at += 2) {
    uint8_t* sample = bytes.data() + at;
    platform::writeLE16(sample, platform::SwapWord(platform::readLE16(sample)));
  }
}

}  // namespace

void ReadSampleFile() {
  const std::string& fileName = doc::CurrentFile;
  if (fileName.empty()) return;

  const WaveFileInfo info = ParseWaveFile(fileName);
  // Only what the check accepts: the file may have changed since.
  if (!isOpenableFormat(info.format)) throw std::runtime_error(kInvalidWav);

  TWaveDataExtractor extractor(fileName);
  const int64_t size =
      usableDataBytes(extractor.DataChunk(), extractor.FileSize(), frameBytesOf(info.format));
  if (size == 0) throw std::runtime_error(kInvalidWav);

  // Built aside; the document changes only once every byte is in.
  std::vector<uint8_t> bytes(size_t(size + kTrailingZeros), 0);
  if (extractor.ReadData(bytes.data(), size) != size)
    throw EWavParserError(kCannotChangePosition);
  if (!info.isWav) swapSamples(bytes, size);

  doc::SampleRate = info.format.nSamplesPerSec;
  doc::SampleByteRate = info.format.nAvgBytesPerSec;
  doc::SampleBits = info.format.wBitsPerSample;
  doc::SampleChannels = info.format.nChannels;
  doc::SampleSize = size;
  doc::SampleStream.assign(std::move(bytes));
}

}  // namespace analysis
