// Reads the open document's file into the sample store.

#include <algorithm>
#include <cstring>
#include <utility>

#include "analysis/Document.h"
#include "analysis/WavParser.h"
#include "platform/Bytes.h"

namespace analysis {

namespace {

// Small enough that a block is still in cache when its samples are swapped.
constexpr int64_t kReadBlockBytes = 256 * 1024;

// AIFF samples are big-endian; the store holds little-endian. Whole 16-bit words in
// and out (a lone last byte stays), which the compiler turns into vector shuffles: the
// byte-by-byte form swapped a sample at a time, at a third of the speed.
void swapSamples(uint8_t* bytes, int64_t size) {
  const int64_t words = size / 2;
  for (int64_t i = 0; i < words; ++i) {
    uint16_t word;
    std::memcpy(&word, bytes + 2 * i, 2);
    word = platform::SwapWord(word);
    std::memcpy(bytes + 2 * i, &word, 2);
  }
}

}  // namespace

platform::RawBytes readSampleData(const SampleDataReader& read, int64_t size, bool bigEndian) {
  // Left as allocated: below size every byte is read next, or the buffer is dropped.
  platform::RawBytes bytes(size_t(size + kSamplePadBytes));
  for (int64_t from = 0; from < size; from += kReadBlockBytes) {
    const int64_t n = std::min(kReadBlockBytes, size - from);
    uint8_t* block = bytes.data() + from;
    if (read(from, block, n) != n) throw EWavParserError(kCannotChangePosition);
    if (bigEndian) swapSamples(block, n);
  }
  std::fill(bytes.begin() + size, bytes.end(), uint8_t(0));
  return bytes;
}

SoundDataExtent ReadSampleFile() {
  const std::string& fileName = doc::CurrentFile;
  if (fileName.empty()) return {};

  const WaveFileInfo info = ParseWaveFile(fileName);
  // Only what the check accepts: the file may have changed since.
  if (!isOpenableFormat(info.format)) throw std::runtime_error(kInvalidWav);

  TWaveDataExtractor extractor(fileName);
  const SoundDataExtent extent = soundDataExtent(extractor.DataChunk(), extractor.FileSize());
  const int64_t size =
      usableDataBytes(extractor.DataChunk(), extractor.FileSize(), frameBytesOf(info.format));
  if (size == 0) throw std::runtime_error(kInvalidWav);

  // Built aside; the document changes only once every byte is in.
  platform::RawBytes bytes = readSampleData(
      [&extractor](int64_t from, void* dst, int64_t n) { return extractor.ReadDataAt(from, dst, n); },
      size, !info.isWav);

  doc::SampleRate = info.format.nSamplesPerSec;
  doc::SampleByteRate = info.format.nAvgBytesPerSec;
  doc::SampleBits = info.format.wBitsPerSample;
  doc::SampleChannels = info.format.nChannels;
  doc::SampleSize = size;
  doc::SampleStream.assign(std::move(bytes));
  return extent;
}

}  // namespace analysis
