#pragma once
// Reading RIFF WAVE and AIFF files: the chunk parser, the data extractors, the format
// check every open command runs first, and the read of the open document's file into
// the sample store.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "analysis/FormatChunk.h"
#include "analysis/RiffFile.h"
#include "platform/RawBytes.h"

namespace analysis {

inline constexpr char kCannotChangePosition[] = "Cannot change file position";
inline constexpr char kNoFileToProcess[] = "No File to Process";
inline constexpr char kChunkNotFound[] = "Chunk Not Found";
// Raised in place of a failed first step: the file is no RIFF WAVE or FORM AIFF file,
// and by every refusal of a format that cannot be read.
inline constexpr char kInvalidWav[] = "Invalid WAV";

class EWavParserError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class EChunkNotFound : public EWavParserError {
 public:
  EChunkNotFound() : EWavParserError(kChunkNotFound) {}
};

// A name is read as WAV when its lower-cased form ends in ".wav"; any other as AIFF.
bool IsWavName(const std::string& fileName);

// 16-bit PCM, one or two channels: the only format a document holds.
bool isOpenableFormat(const TWaveFormatEx& format);

// Bytes per frame of a format: channels times whole bytes per sample.
int64_t frameBytesOf(const TWaveFormatEx& format);

class TWavParser {
 public:
  TWavParser() = default;
  TWavParser(const TWavParser&) = delete;
  TWavParser& operator=(const TWavParser&) = delete;

  // An empty name only closes.
  void Open(const std::string& fileName);
  void Close();
  void CheckOpen() const;
  void Seek(int64_t offset);
  void Rewind() { Seek(0); }

  void DescendRiff(uint32_t formType, ChunkInfo& out);
  void DescendChunk(uint32_t chunkId, const ChunkInfo& parent, ChunkInfo& out);
  void Descend(ChunkInfo& chunk, const ChunkInfo* parent, RiffFile::Find find);
  // Reads at most the chunk's size and never more than bufferSize; returns the count.
  int64_t ReadChunkData(const ChunkInfo& chunk, void* buffer, int64_t bufferSize);

  void CheckAiff();
  // From the position: the chunk's size, the file standing at its first data byte; or 0
  // when the file ends first.
  uint32_t FindAiffChunk(uint32_t chunkId);
  // Each searches its chunk from the first chunk after the header, in any order.
  void ReadCOMM(TWaveFormatEx& out);
  void FindSSND(ChunkInfo& out);

  const std::string& FileName() const { return fileName_; }
  int64_t FileSize() const { return file_.fileSize(); }

 private:
  bool readExactly(void* dst, int64_t n);

  std::string fileName_;
  RiffFile file_;
};

class TRiffChunkDataExtractor {
 public:
  // WAV: the chunk chunkId of the RIFF form formType. AIFF: the SSND sample data.
  TRiffChunkDataExtractor(const std::string& fileName, uint32_t chunkId, uint32_t formType);
  virtual ~TRiffChunkDataExtractor() = default;

  const ChunkInfo& FormChunk() const { return formChunk_; }
  const ChunkInfo& DataChunk() const { return dataChunk_; }
  int64_t FileSize() const { return parser_.FileSize(); }
  // Reads the located data, at most bufferSize bytes of it; returns the count.
  int64_t ReadData(void* buffer, int64_t bufferSize) { return ReadDataAt(0, buffer, bufferSize); }
  // The same from `from` bytes into the data; 0 at or past its end.
  int64_t ReadDataAt(int64_t from, void* buffer, int64_t bufferSize);

 private:
  TWavParser parser_;
  uint32_t chunkId_;
  uint32_t formType_;
  ChunkInfo formChunk_;
  ChunkInfo dataChunk_;
};

class TWaveDataExtractor : public TRiffChunkDataExtractor {
 public:
  explicit TWaveDataExtractor(const std::string& fileName);
};

// What the format check learns of a file it could parse.
struct WaveFileInfo {
  bool isWav = false;
  TWaveFormatEx format;
  // The sample data: its file offset and its size clamped to the bytes present and
  // trimmed to whole frames (never 0).
  int64_t dataOffset = 0;
  int64_t dataSize = 0;
};
// The check's parse; raises what the parser raises, kInvalidWav for a format it refuses.
WaveFileInfo ParseWaveFile(const std::string& fileName);

// The sound data a file declares and how much of it the file really holds.
struct SoundDataExtent {
  int64_t present = 0;
  int64_t declared = 0;
  bool incomplete() const { return present < declared; }
};
// The declared size, and that size clamped to the bytes the file holds past the offset.
SoundDataExtent soundDataExtent(const ChunkInfo& data, int64_t fileSize);

// The declared size clamped to the bytes the file holds past the data offset, then
// trimmed to whole frames.
int64_t usableDataBytes(const ChunkInfo& data, int64_t fileSize, int64_t frameBytes);

// ---- The format check ----------------------------------------------------------------

struct WaveCheckReport {
  std::string fileName;
  uint32_t rate = 0;
  uint16_t bits = 0;
  uint16_t channels = 0;
  int64_t dataSize = 0;
  int64_t dataOffset = 0;
  std::string formatLabel;  // "44100hz / 16 bit / stereo"
  std::string sizeLabel;    // "172 kb"
};
using WaveCheckObserver = std::function<void(const WaveCheckReport&)>;

// Keeps an observer registered for as long as it lives.
class WaveCheckObservation {
 public:
  WaveCheckObservation() = default;
  explicit WaveCheckObservation(int id) : id_(id) {}
  WaveCheckObservation(WaveCheckObservation&& other) noexcept : id_(other.id_) { other.id_ = 0; }
  WaveCheckObservation& operator=(WaveCheckObservation&& other) noexcept;
  WaveCheckObservation(const WaveCheckObservation&) = delete;
  WaveCheckObservation& operator=(const WaveCheckObservation&) = delete;
  ~WaveCheckObservation();

 private:
  int id_ = 0;
};

// The windows that show what the check found (the open dialog, the transfer windows).
[[nodiscard]] WaveCheckObservation addWaveCheckObserver(WaveCheckObserver observer);

std::string formatLabelText(uint32_t rate, uint16_t bits, uint16_t channels);
std::string sizeLabelText(int64_t dataSize);

// 0: 16-bit PCM with one or two channels; 1: a readable format we do not open;
// 2: no file, or not one we can parse. Never raises; sets FileReadOnly.
int CheckWaveFile(const std::string& fileName);

// Reads the document's CurrentFile into SampleStream and its format; nothing when no
// file is named (an empty extent). The document changes only when the whole read
// succeeded; otherwise this raises and leaves it as it was. The extent says how much of
// the declared sound data the file held.
SoundDataExtent ReadSampleFile();

// Reads up to n bytes of sample data from `from` into dst; returns the count read, fewer
// only where the data ends (or below 0 on an error).
using SampleDataReader = std::function<int64_t(int64_t from, void* dst, int64_t n)>;
// The bytes after the sample data in the store, always zero.
inline constexpr int64_t kSamplePadBytes = 64;
// The first size bytes of sample data in a fresh buffer, kSamplePadBytes zeros after
// them; big-endian samples come out little-endian. Each byte is written once: read in
// blocks, swapped while the block is still in cache. Raises EWavParserError when the
// data ends early, so a byte that was not read is never taken for audio.
platform::RawBytes readSampleData(const SampleDataReader& read, int64_t size, bool bigEndian);

}  // namespace analysis
