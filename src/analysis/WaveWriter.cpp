/*
 * Writes 16-bit WAV and AIFF files and streams smoothed audio into any ByteSink. WriteWaveFile
 * checks the format, cuts the length to whole frames and sizes the data with SmoothedLength. It
 * then writes a header through FieldWriter and the audio through copySmoothedData before it
 * commits the atomic save. copySmoothedData claims the shared WaveSmoother through Busy, copies
 * the plain part with copyPlainSamples and renders only the rest, block by block; BusyGuard
 * releases the claim on each return once it is held.
 */
#include "analysis/WaveWriter.h"

#include <QIODevice>

#include <algorithm>
#include <array>
#include <vector>

#include "analysis/Document.h"
#include "analysis/PlainSamples.h"
#include "analysis/WaveSmoother.h"
#include "platform/AtomicFile.h"
#include "platform/Bytes.h"

namespace analysis {

namespace {

// The faded end is rendered in blocks this large; the bytes do not depend on it.
constexpr int64_t kBlockBytes = 256 * 1024;
// WAV uses 44 bytes: RIFF, WAVE, a 16-byte fmt chunk and the data chunk's 8-byte head. AIFF uses
// 54: FORM, AIFF, the 18-byte COMM chunk and SSND's head with its offset and block-size fields.
constexpr int kWavHeaderBytes = 44;
constexpr int kAiffHeaderBytes = 54;

// Fields one after another, each in its own byte order.
class FieldWriter {
 public:
  // The buffer must hold every field written; each header builder writes exactly its array's size.
  explicit FieldWriter(uint8_t* out) : p_(out) {}
  void tag(const char (&id)[5]) {
    std::copy(id, id + 4, p_);
    p_ += 4;
  }
  void le16(uint16_t v) { platform::writeLE16(advance(2), v); }
  void le32(uint32_t v) { platform::writeLE32(advance(4), v); }
  void be16(uint16_t v) { platform::writeBE16(advance(2), v); }
  void be32(uint32_t v) { platform::writeBE32(advance(4), v); }
  // AIFF's COMM chunk stores the rate as an 80-bit big-endian extended float.
  void extended(double v) {
    const platform::Extended bytes = platform::encodeExtendedBE(v);
    std::copy(bytes.begin(), bytes.end(), advance(10));
  }

 private:
  uint8_t* advance(int n) {
    uint8_t* at = p_;
    p_ += n;
    return at;
  }
  uint8_t* p_;
};

std::array<uint8_t, kWavHeaderBytes> wavHeader(uint16_t channels, const WaveFormat& format,
                                               uint32_t dataBytes) {
  std::array<uint8_t, kWavHeaderBytes> header{};
  const uint16_t sampleBytes = format.bits / 8;
  FieldWriter w(header.data());
  w.tag("RIFF");
  // The RIFF size counts everything after its own 8 bytes: 44 − 8 = 36, plus the data.
  w.le32(dataBytes + 36);
  w.tag("WAVE");
  w.tag("fmt ");
  w.le32(16);
  w.le16(1);  // PCM
  w.le16(channels);
  w.le32(format.rate);
  // The byte rate for 2 channels at 44100 Hz with 2-byte samples is 176400.
  w.le32(channels * format.rate * sampleBytes);
  w.le16(uint16_t(channels * sampleBytes));
  w.le16(format.bits);
  w.tag("data");
  w.le32(dataBytes);
  return header;
}

std::array<uint8_t, kAiffHeaderBytes> aiffHeader(uint16_t channels, const WaveFormat& format,
                                                 uint32_t dataBytes) {
  std::array<uint8_t, kAiffHeaderBytes> header{};
  FieldWriter w(header.data());
  w.tag("FORM");
  // The FORM size is 54 − 8 = 46 header bytes plus the data.
  w.be32(dataBytes + 46);
  w.tag("AIFF");
  w.tag("COMM");
  w.be32(18);
  w.be16(channels);
  // This takes 2-byte samples, which WriteWaveFile requires: 1000 data bytes in stereo are 250
  // frames.
  w.be32(dataBytes / (channels * 2u));  // sample frames
  w.be16(format.bits);
  w.extended(format.rate);
  w.tag("SSND");
  // The SSND size includes its 8 bytes of offset and block-size fields.
  w.be32(dataBytes + 8);
  w.be32(0);  // offset
  w.be32(0);  // block size
  return header;
}

std::vector<uint8_t> fileHeader(bool aiff, uint16_t channels, const WaveFormat& format,
                                int64_t dataBytes) {
  // The value fits 32 bits with room for AIFF's + 46, because WriteWaveFile rejects dataBytes
  // above kMaxWaveDataBytes before calling this.
  const uint32_t data = uint32_t(dataBytes);
  if (aiff) {
    const auto header = aiffHeader(channels, format, data);
    return {header.begin(), header.end()};
  }
  const auto header = wavHeader(channels, format, data);
  return {header.begin(), header.end()};
}

struct BusyGuard {
  explicit BusyGuard(TWaveSmoother& s) : smoother(s) {}
  // Releases the smoother on every return from copySmoothedData once it is claimed, failed writes
  // included.
  ~BusyGuard() { smoother.Busy = false; }
  TWaveSmoother& smoother;
};

}  // namespace

bool SaveSink::write(const uint8_t* data, int64_t n) { return file_.write(data, n); }

bool DeviceSink::write(const uint8_t* data, int64_t n) {
  return device_.write(reinterpret_cast<const char*>(data), n) == n;
}

bool isAiffName(const std::string& name) {
  std::string lower = name;
  // Lower-cases ASCII letters only, so "Loop.AIFF" counts as AIFF.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : char(c); });
  return lower.ends_with(".aif") || lower.ends_with(".aiff");
}

uint8_t effectiveSmoothLevel() { return doc::SmoothEndPoints ? doc::SmoothPercent : 0; }

int64_t SmoothedLength(int64_t length, uint8_t level) { return smoothedBytes(length, level); }

int64_t SmoothedLength(int64_t length) { return SmoothedLength(length, effectiveSmoothLevel()); }

bool copySmoothedData(uint8_t level, ByteSink& dest, int64_t start, int stride,
                      int outChannels, bool bigEndian, int64_t length) {
  TWaveSmoother& s = WaveSmoother;
  // exchange both tests and claims. When another pass already holds Busy, this returns before the
  // guard exists, so that pass's flag stays set.
  if (s.Busy.exchange(true)) return false;
  const BusyGuard guard(s);

  // The block size only bounds each render: Prepare clamps OutBlockSize to the output, and the
  // loop below resets it for each block.
  s.BlockSize = s.OutBlockSize = kBlockBytes;
  s.SmoothEnabled = level != 0;
  s.SmoothPercent = level;
  s.SourceStream = &doc::SampleStream;
  s.UseAltStream = 0;
  s.SourceBigEndian = 0;
  s.BigEndian = bigEndian;
  s.StartOffset = start;
  s.OutChannels = outChannels == 2 ? 2 : 1;
  s.SourceStride = stride == 2 ? 2 : 1;
  // Length is per output channel; the whole-frame length from WriteWaveFile divides exactly.
  s.Length = length / s.OutChannels;
  s.Prepare();

  // The plain part straight from the sample; the smoother renders only the faded end.
  const int64_t total = s.OutputLength();
  const int64_t plain = s.PlainLength();
  // Two channels are copied as consecutive frames, while one channel keeps the source stride and
  // so takes every second sample of stereo.
  const int plainStride = s.OutChannels == 2 ? 1 : s.SourceStride;
  if (!copyPlainSamples(doc::SampleStream, dest, start, plainStride, bigEndian, plain))
    return false;
  // The smoother resumes at the first byte copyPlainSamples did not deliver, so the two parts join
  // without overlap.
  s.SkipTo(plain);
  for (int64_t done = plain; done < total;) {
    const int64_t n = std::min(kBlockBytes, total - done);
    // Each block asks for exactly the bytes still owed, so the last write is no longer than the
    // pass.
    s.OutBlockSize = int32_t(n);
    s.NextBlock();
    if (!dest.write(s.OutputBuffer.data(), n)) return false;
    done += n;
  }
  return true;
}

void WriteSmoothedData(uint8_t level, ByteSink& dest, int64_t start, int stride,
                       int outChannels, bool bigEndian, int64_t length) {
  if (!copySmoothedData(level, dest, start, stride, outChannels, bigEndian, length))
    doc::WriteFailed = true;
}

bool WriteWaveFile(const std::string& name, int64_t start, int64_t length, int mode,
                   const WaveFormat& format, uint8_t level, std::string* reason) {
  if (start < 0 || length < 0 || format.bits != 16) return false;
  if (format.channels != 1 && format.channels != 2) return false;
  const uint16_t outChannels = mode == 3 ? 2 : 1;
  // A stereo source written to one channel takes every second sample, and start picks which one.
  const int stride = format.channels == 2 && outChannels == 1 ? 2 : 1;
  // Whole frames only, so the header counts exactly what the smoother delivers and a
  // chunk never ends in half a sample.
  const int64_t frameBytes = 2 * outChannels;
  // In stereo (4-byte frames) 10 bytes become 8; in mono 7 bytes become 6.
  const int64_t whole = length - length % frameBytes;
  // This matches what copySmoothedData delivers for whole, so the header counts the data exactly.
  const int64_t dataBytes = SmoothedLength(whole, level);
  if (dataBytes > kMaxWaveDataBytes) return false;
  platform::AtomicSave file(name);
  if (!file.open()) {
    if (reason) *reason = file.reason();
    return false;
  }

  const bool aiff = isAiffName(name);
  SaveSink sink(file);
  const std::vector<uint8_t> header = fileHeader(aiff, outChannels, format, dataBytes);
  // Short-circuits: the data is written only after the header, and the commit happens only after
  // all the data. AIFF data goes out big-endian, WAV data little-endian.
  const bool written = sink.write(header.data(), int64_t(header.size())) &&
                       copySmoothedData(level, sink, start, stride, outChannels, aiff, whole) &&
                       file.commit();
  // When the failure came from a busy smoother rather than the file, the reason may be empty.
  if (!written && reason) *reason = file.reason();
  return written;
}

void WriteWaveFile(const std::string& name, int64_t start, int64_t length, int mode) {
  // Cleared first, so the flag shows only this call's outcome.
  doc::WriteFailed = false;
  const WaveFormat format{doc::SampleRate, doc::SampleBits, doc::SampleChannels};
  if (!WriteWaveFile(name, start, length, mode, format, effectiveSmoothLevel()))
    doc::WriteFailed = true;
}

}  // namespace analysis
