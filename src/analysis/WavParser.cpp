#include "analysis/WavParser.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/Bytes.h"
#include "platform/Rounding.h"

namespace analysis {

namespace {

constexpr int64_t kAiffFirstChunk = 12;
constexpr int kCommBytes = 18;
constexpr int kShortFormatBytes = 16;
constexpr uint32_t kMaxAiffRate = 0xFFFFFFFFu;
// A writer that cannot seek back (to a pipe) leaves a size from here up in the data
// chunk, and sometimes 0 in the RIFF chunk: "length unknown".
constexpr uint32_t kUnknownLengthFrom = 0x7FFFF000u;

// What the file holds from the chunk's data offset on, as a chunk size can say it.
uint32_t bytesToTheEnd(const ChunkInfo& chunk, int64_t fileSize) {
  return uint32_t(std::clamp<int64_t>(fileSize - chunk.dwDataOffset, 0, 0xFFFFFFFF));
}

[[noreturn]] void refuseFormat() { throw std::runtime_error(kInvalidWav); }

bool sameId(const uint8_t* bytes, uint32_t id) { return platform::readLE32(bytes) == id; }

// The AIFF rate as the format record holds it; a rate that no record can hold, or
// whose byte rate does not fit, is refused.
uint32_t aiffRate(const uint8_t* extended) {
  const double rate = platform::decodeExtendedBE(extended);
  if (!std::isfinite(rate)) refuseFormat();
  const int64_t rounded = platform::RoundHalfEven<int64_t>(rate);
  if (rounded < 1 || rounded > int64_t(kMaxAiffRate)) refuseFormat();
  return uint32_t(rounded);
}

TWaveFormatEx formatFromComm(const uint8_t* comm) {
  TWaveFormatEx format;
  format.wFormatTag = 1;
  format.nChannels = platform::readBE16(comm);
  format.wBitsPerSample = platform::readBE16(comm + 6);
  format.nSamplesPerSec = aiffRate(comm + 8);
  const uint64_t bytesPerSample = format.wBitsPerSample / 8;
  if (!byteRateFits(format.nChannels, format.nSamplesPerSec, format.wBitsPerSample))
    refuseFormat();
  const uint64_t byteRate = uint64_t(format.nChannels) * format.nSamplesPerSec * bytesPerSample;
  format.nAvgBytesPerSec = uint32_t(byteRate);
  // Read by nothing; kept as the 16-bit field would hold it.
  format.nBlockAlign = uint16_t(format.nChannels * bytesPerSample);
  return format;
}

}  // namespace

bool IsWavName(const std::string& fileName) {
  static const std::string ending = ".wav";
  if (fileName.size() < ending.size()) return false;
  const size_t start = fileName.size() - ending.size();
  for (size_t i = 0; i < ending.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(fileName[start + i])) != ending[i]) return false;
  }
  return true;
}

bool isOpenableFormat(const TWaveFormatEx& format) {
  return format.wFormatTag == 1 && format.wBitsPerSample == 16 &&
         (format.nChannels == 1 || format.nChannels == 2);
}

int64_t frameBytesOf(const TWaveFormatEx& format) {
  const int64_t sampleBytes = std::max<int64_t>(1, (int64_t(format.wBitsPerSample) + 7) / 8);
  return int64_t(format.nChannels) * sampleBytes;
}

SoundDataExtent soundDataExtent(const ChunkInfo& data, int64_t fileSize) {
  const int64_t past = std::max<int64_t>(0, fileSize - data.dwDataOffset);
  const int64_t declared = int64_t(data.cksize);
  return {std::min(declared, past), declared};
}

int64_t usableDataBytes(const ChunkInfo& data, int64_t fileSize, int64_t frameBytes) {
  const int64_t bytes = soundDataExtent(data, fileSize).present;
  if (frameBytes <= 0) return 0;
  return bytes / frameBytes * frameBytes;
}

// ---- TWavParser ------------------------------------------------------------------------

void TWavParser::Open(const std::string& fileName) {
  Close();
  if (fileName.empty()) return;
  if (!file_.open(fileName)) throw EWavParserError(kCannotChangePosition);
  fileName_ = fileName;
}

void TWavParser::Close() {
  file_.close();
  fileName_.clear();
}

void TWavParser::CheckOpen() const {
  if (!file_.isOpen()) throw EWavParserError(kNoFileToProcess);
}

void TWavParser::Seek(int64_t offset) {
  CheckOpen();
  if (!file_.seek(offset)) throw EWavParserError(kCannotChangePosition);
}

void TWavParser::Descend(ChunkInfo& chunk, const ChunkInfo* parent, RiffFile::Find find) {
  CheckOpen();
  if (!file_.descend(chunk, parent, find)) throw EChunkNotFound();
}

void TWavParser::DescendRiff(uint32_t formType, ChunkInfo& out) {
  Rewind();
  out = ChunkInfo{};
  out.fccType = formType;
  Descend(out, nullptr, RiffFile::Find::Riff);
  // A form that never had its size written holds the rest of the file.
  if (out.cksize == 0) out.cksize = bytesToTheEnd(out, FileSize());
}

void TWavParser::DescendChunk(uint32_t chunkId, const ChunkInfo& parent, ChunkInfo& out) {
  Seek(parent.dwDataOffset + 4);
  out = ChunkInfo{};
  out.ckid = chunkId;
  Descend(out, &parent, RiffFile::Find::Chunk);
  // A placeholder size past the end of the file: the chunk is the file's last, and it
  // runs to the end. A real size the file falls short of stays as declared.
  if (out.cksize >= kUnknownLengthFrom && out.end() > FileSize())
    out.cksize = bytesToTheEnd(out, FileSize());
}

int64_t TWavParser::ReadChunkData(const ChunkInfo& chunk, void* buffer, int64_t bufferSize) {
  Seek(chunk.dwDataOffset);
  return file_.read(buffer, std::min<int64_t>(int64_t(chunk.cksize), bufferSize));
}

bool TWavParser::readExactly(void* dst, int64_t n) {
  CheckOpen();
  return file_.read(dst, n) == n;
}

void TWavParser::CheckAiff() {
  Rewind();
  uint8_t header[kAiffFirstChunk];
  if (!readExactly(header, kAiffFirstChunk) || !sameId(header, fourCC("FORM")) ||
      !sameId(header + 8, fourCC("AIFF")))
    throw EChunkNotFound();
}

uint32_t TWavParser::FindAiffChunk(uint32_t chunkId) {
  CheckOpen();
  uint8_t header[8];
  // Each step moves forward by at least the header, and a read past the end of the
  // file comes back short, so the walk ends.
  while (readExactly(header, sizeof header)) {
    const uint32_t size = platform::readBE32(header + 4);
    if (sameId(header, chunkId)) return size;
    Seek(file_.position() + int64_t(size) + (size & 1));
  }
  return 0;
}

void TWavParser::ReadCOMM(TWaveFormatEx& out) {
  out = TWaveFormatEx{};
  Seek(kAiffFirstChunk);
  const uint32_t size = FindAiffChunk(fourCC("COMM"));
  if (size == 0) throw EChunkNotFound();
  if (size < kCommBytes) refuseFormat();
  const int64_t start = file_.position();
  uint8_t comm[kCommBytes];
  if (!readExactly(comm, kCommBytes)) refuseFormat();
  out = formatFromComm(comm);
  Seek(start + int64_t(size) + (size & 1));
}

void TWavParser::FindSSND(ChunkInfo& out) {
  out = ChunkInfo{};
  Seek(kAiffFirstChunk);
  const uint32_t size = FindAiffChunk(fourCC("SSND"));
  if (size == 0) throw EChunkNotFound();
  uint8_t fields[8];
  if (size < sizeof fields || !readExactly(fields, sizeof fields)) refuseFormat();
  const uint32_t offset = platform::readBE32(fields);
  if (offset > size - sizeof fields) refuseFormat();
  out.ckid = fourCC("SSND");
  out.dwDataOffset = file_.position() + int64_t(offset);
  out.cksize = size - uint32_t(sizeof fields) - offset;
}

// ---- Extractors ----------------------------------------------------------------------

TRiffChunkDataExtractor::TRiffChunkDataExtractor(const std::string& fileName, uint32_t chunkId,
                                                 uint32_t formType)
    : chunkId_(chunkId), formType_(formType) {
  parser_.Open(fileName);
  if (IsWavName(fileName)) {
    parser_.DescendRiff(formType_, formChunk_);
    parser_.DescendChunk(chunkId_, formChunk_, dataChunk_);
    return;
  }
  parser_.CheckAiff();
  parser_.FindSSND(dataChunk_);
}

int64_t TRiffChunkDataExtractor::ReadDataAt(int64_t from, void* buffer, int64_t bufferSize) {
  if (from < 0 || from >= int64_t(dataChunk_.cksize)) return 0;
  ChunkInfo rest = dataChunk_;
  rest.dwDataOffset += from;
  rest.cksize -= uint32_t(from);
  return parser_.ReadChunkData(rest, buffer, bufferSize);
}

TWaveDataExtractor::TWaveDataExtractor(const std::string& fileName)
    : TRiffChunkDataExtractor(fileName, fourCC("data"), fourCC("WAVE")) {}

// ---- The check's parse ---------------------------------------------------------------

namespace {

// The first step; a file of the wrong kind is the plain "Invalid WAV".
void enterForm(TWavParser& parser, bool isWav, ChunkInfo& riff) {
  try {
    if (isWav)
      parser.DescendRiff(fourCC("WAVE"), riff);
    else
      parser.CheckAiff();
  } catch (const EChunkNotFound&) {
    refuseFormat();
  }
}

void readWavFormat(TWavParser& parser, const ChunkInfo& riff, WaveFileInfo& info) {
  ChunkInfo chunk;
  parser.DescendChunk(fourCC("fmt "), riff, chunk);
  uint8_t record[kExtensibleRecordBytes] = {};
  const int64_t got = parser.ReadChunkData(chunk, record, sizeof record);
  if (got < kShortFormatBytes) refuseFormat();
  info.format = decodeFormatChunk(record, size_t(got));
  parser.DescendChunk(fourCC("data"), riff, chunk);
  info.dataOffset = chunk.dwDataOffset;
  info.dataSize = usableDataBytes(chunk, parser.FileSize(), frameBytesOf(info.format));
}

void readAiffFormat(TWavParser& parser, WaveFileInfo& info) {
  parser.ReadCOMM(info.format);
  ChunkInfo sound;
  parser.FindSSND(sound);
  info.dataOffset = sound.dwDataOffset;
  info.dataSize = usableDataBytes(sound, parser.FileSize(), frameBytesOf(info.format));
}

}  // namespace

WaveFileInfo ParseWaveFile(const std::string& fileName) {
  WaveFileInfo info;
  info.isWav = IsWavName(fileName);
  TWavParser parser;
  parser.Open(fileName);  // an empty name leaves it closed: "No File to Process" below
  ChunkInfo riff;
  enterForm(parser, info.isWav, riff);
  if (info.isWav)
    readWavFormat(parser, riff, info);
  else
    readAiffFormat(parser, info);
  // Frame arithmetic divides by the channel count and the rate.
  if (info.format.nChannels == 0 || info.format.nSamplesPerSec == 0) refuseFormat();
  // No device or buffer is sized from a rate whose byte rate the record cannot hold.
  if (!byteRateFits(info.format.nChannels, info.format.nSamplesPerSec, info.format.wBitsPerSample))
    refuseFormat();
  if (info.dataSize == 0) refuseFormat();
  return info;
}

}  // namespace analysis
