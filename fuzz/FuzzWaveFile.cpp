// The format check and the load on any bytes, as the open commands run them: the input
// as a file named ".wav", then as one named ".aiff", each time into a document that
// holds a known small sample. A refusal must leave that document as it was; an
// acceptance must load whole frames of the bytes the file really holds, and say how much
// of the declared data those are.

#include <cstdint>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "analysis/Document.h"
#include "analysis/WavParser.h"

using fuzzing::require;

namespace {

constexpr int64_t kTrailingZeros = 64;
// The least a file the check accepts holds before its data: RIFF (12), "fmt " (8 + 16)
// and "data" (8); FORM (12), COMM (8 + 18) and SSND (8 + 8). Its chunks never overlap.
constexpr int64_t kLeastWavHeader = 44;
constexpr int64_t kLeastAiffHeader = 54;

// Everything of the document that a load may replace, and its points.
struct DocumentState {
  std::vector<uint8_t> stream;
  int64_t size = 0;
  uint32_t rate = 0;
  uint32_t byteRate = 0;
  uint16_t bits = 0;
  uint16_t channels = 0;
  doc::PointTable found{};
  int32_t foundCount = 0;
  doc::PointTable segments{};
  int32_t segmentCount = 0;

  bool operator==(const DocumentState& other) const {
    return stream == other.stream && size == other.size && rate == other.rate &&
           byteRate == other.byteRate && bits == other.bits && channels == other.channels &&
           std::memcmp(&found, &other.found, sizeof found) == 0 &&
           foundCount == other.foundCount &&
           std::memcmp(&segments, &other.segments, sizeof segments) == 0 &&
           segmentCount == other.segmentCount;
  }
};

DocumentState capture() {
  DocumentState state;
  const uint8_t* bytes = doc::SampleStream.data();
  state.stream.assign(bytes, bytes + doc::SampleStream.size());
  state.size = doc::SampleSize;
  state.rate = doc::SampleRate;
  state.byteRate = doc::SampleByteRate;
  state.bits = doc::SampleBits;
  state.channels = doc::SampleChannels;
  state.found = doc::FoundPoints;
  state.foundCount = doc::FoundCount;
  state.segments = doc::SegmentPoints;
  state.segmentCount = doc::SegmentCount;
  return state;
}

// Six stereo frames at 22050 Hz with two found points, one of them in use.
void holdKnownSample() {
  std::vector<uint8_t> bytes(24 + kTrailingZeros, 0);
  for (int i = 0; i < 24; ++i) bytes[size_t(i)] = uint8_t(0x11 * (i + 1));
  doc::SampleStream.assign(std::move(bytes));
  doc::SampleSize = 24;
  doc::SampleRate = 22050;
  doc::SampleByteRate = 88200;
  doc::SampleBits = 16;
  doc::SampleChannels = 2;
  doc::FoundPoints = {};
  doc::FoundPoints[1] = {8, 900, 1, 0, 2, 0};
  doc::FoundPoints[2] = {16, 300, 1, 1, 2, 0};
  doc::FoundPoints[3].Position = 24;
  doc::FoundCount = 2;
  doc::SegmentPoints = {};
  doc::SegmentPoints[1] = doc::FoundPoints[1];
  doc::SegmentPoints[2].Position = 24;
  doc::SegmentCount = 1;
}

// What the check tells the windows: never more data than the file holds past the data.
void checkReport(const analysis::WaveCheckReport& report, int64_t fileSize) {
  require(report.dataOffset >= 12 && report.dataOffset <= fileSize,
          "the check put the data outside the file");
  require(report.dataSize > 0, "the check accepted a file without data");
  require(report.dataSize <= fileSize - report.dataOffset,
          "the check reported more data than the file holds");
}

// The size a WAV file's data chunk declares, from the four bytes before its data.
int64_t declaredWavDataSize(const uint8_t* data, int64_t dataOffset) {
  const uint8_t* size = data + dataOffset - 4;
  return int64_t(size[0]) | int64_t(size[1]) << 8 | int64_t(size[2]) << 16 | int64_t(size[3]) << 24;
}

// What the load says of the declared data: never more present than declared or than the
// file holds, never less than was loaded, and incomplete only when the file ends first.
// A WAV data chunk's "length unknown" placeholder (0x7FFFF000 or more) that runs past the
// file's end declares the rest of the file: never incomplete.
void checkExtent(const analysis::SoundDataExtent& extent, const analysis::WaveCheckReport& report,
                 const uint8_t* data, int64_t fileSize, bool isWav) {
  require(extent.present <= extent.declared, "more data present than declared");
  require(extent.present <= fileSize - report.dataOffset, "more data present than the file holds");
  require(extent.present >= doc::SampleSize, "less data present than was loaded");
  require(extent.incomplete() == (report.dataOffset + extent.declared > fileSize),
          "incomplete is not the file ending inside its data");
  if (!isWav) return;
  const int64_t declared = declaredWavDataSize(data, report.dataOffset);
  const bool placeholder = declared >= 0x7FFFF000 && report.dataOffset + declared > fileSize;
  if (!placeholder) {
    require(extent.declared == declared, "the declared size is not the data chunk's");
    return;
  }
  require(extent.declared == fileSize - report.dataOffset && !extent.incomplete(),
          "a placeholder size is not the rest of the file");
  require(doc::SampleSize == extent.present / (2 * doc::SampleChannels) * (2 * doc::SampleChannels),
          "a placeholder size did not load every whole frame");
}

void checkLoaded(const analysis::WaveCheckReport& report, const uint8_t* data, int64_t fileSize,
                 bool isWav) {
  require(doc::SampleBits == 16, "a load left other than 16 bits");
  require(doc::SampleChannels == 1 || doc::SampleChannels == 2,
          "a load left other than one or two channels");
  require(doc::SampleChannels == report.channels && doc::SampleRate == report.rate,
          "the load and the check disagree on the format");
  require(uint64_t(doc::SampleRate) * 2 * doc::SampleChannels <= 0xFFFFFFFFu,
          "a load took a rate whose byte rate does not fit 32 bits");
  const int64_t size = doc::SampleSize;
  require(size > 0 && size % (2 * doc::SampleChannels) == 0,
          "SampleSize is no whole number of frames");
  require(size <= fileSize - (isWav ? kLeastWavHeader : kLeastAiffHeader),
          "SampleSize is more than the file can hold");
  require(size <= fileSize - report.dataOffset, "SampleSize is more than the data present");
  require(size == report.dataSize, "the load and the check disagree on the data size");

  require(doc::SampleStream.size() == size + kTrailingZeros,
          "the stream is not the sample and 64 bytes after it");
  const uint8_t* stream = doc::SampleStream.data();
  for (int64_t i = 0; i < kTrailingZeros; ++i)
    require(stream[size + i] == 0, "the 64 bytes after the sample are not zero");
  // AIFF's big-endian samples arrive swapped.
  const uint8_t* source = data + report.dataOffset;
  for (int64_t i = 0; i < size; ++i)
    require(stream[i] == source[isWav ? i : i ^ 1], "the sample is not the file's data");
}

void openAs(const char* name, const uint8_t* data, size_t size) {
  const std::filesystem::path file = fuzzing::scratchFolder() / name;
  fuzzing::writeFile(file, data, size);
  holdKnownSample();
  const DocumentState before = capture();

  std::optional<analysis::WaveCheckReport> report;
  const analysis::WaveCheckObservation watching = analysis::addWaveCheckObserver(
      [&](const analysis::WaveCheckReport& r) { report = r; });
  const int result = analysis::CheckWaveFile(file.string());
  require(result >= 0 && result <= 2, "the check answered other than 0, 1 or 2");
  require((result == 2) == !report, "the check reported a file it refused, or not one it took");
  if (report) checkReport(*report, int64_t(size));

  bool loaded = false;
  analysis::SoundDataExtent extent;
  if (result == 0) {
    doc::CurrentFile = file.string();
    try {
      extent = analysis::ReadSampleFile();
      loaded = true;
    } catch (const std::exception&) {
    }
    doc::CurrentFile.clear();
  }
  if (!loaded) {
    require(capture() == before, "a refused file changed the document");
    return;
  }
  const bool isWav = analysis::IsWavName(file.string());
  checkLoaded(*report, data, int64_t(size), isWav);
  checkExtent(extent, *report, data, int64_t(size), isWav);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  openAs("input.wav", data, size);
  openAs("input.aiff", data, size);
  return 0;
}
