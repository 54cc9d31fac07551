#pragma once
// WAV and AIFF files from a byte range of SampleStream, the audio taken as the shared
// smoother gives it. A file is written beside its target and renamed over it only when
// every byte is on disk, so a failed write leaves what was there before.
//
// The parameter forms read no process-wide state but SampleStream, so a worker thread
// can call them with its own snapshot; the wrappers keep the calls the save commands
// use and report through WriteFailed.

#include <cstdint>
#include <string>

class QIODevice;

namespace platform {
class AtomicSave;
}

namespace analysis {

// Where smoothed audio goes: a file, or a bank writer's own stream.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // True when all n bytes were taken.
  virtual bool write(const uint8_t* data, int64_t n) = 0;
};

// An open device as a sink; a write counts only when the device took every byte.
// With a buffered device, the caller must also check its final flush.
class DeviceSink final : public ByteSink {
 public:
  explicit DeviceSink(QIODevice& device) : device_(device) {}
  bool write(const uint8_t* data, int64_t n) override;

 private:
  QIODevice& device_;
};

// The shared atomic save of a file as a sink.
class SaveSink final : public ByteSink {
 public:
  explicit SaveSink(platform::AtomicSave& file) : file_(file) {}
  bool write(const uint8_t* data, int64_t n) override;

 private:
  platform::AtomicSave& file_;
};

// Rate, bits and channels of the source.
struct WaveFormat {
  uint32_t rate = 44100;
  uint16_t bits = 16;
  uint16_t channels = 1;
};

// The 32-bit size fields hold data + 46 at the most (AIFF's FORM size).
constexpr int64_t kMaxWaveDataBytes = 0xFFFFFFFFll - 46;

// The lower-cased name ends in ".aif" or ".aiff"; every other name is written as WAV.
bool isAiffName(const std::string& name);

// The level a write applies: SmoothPercent when "Smooth sample end points" is ticked.
uint8_t effectiveSmoothLevel();

int64_t SmoothedLength(int64_t length, uint8_t level);
int64_t SmoothedLength(int64_t length);  // at effectiveSmoothLevel()

// mode 3 writes both channels; any other mode one channel (for a stereo source, the one
// that start selects). A length that ends in part of a frame is cut to whole frames.
// True when the file was written; else `reason`, when given, gets the system's reason
// (empty when the file itself did not fail).
bool WriteWaveFile(const std::string& name, int64_t start, int64_t length, int mode,
                   const WaveFormat& format, uint8_t level, std::string* reason = nullptr);
// With the open document's format and level; WriteFailed := 0, then 1 on any failure.
void WriteWaveFile(const std::string& name, int64_t start, int64_t length, int mode);

// Puts SmoothedLength(length, level) bytes of audio into dest: the plain part straight
// from SampleStream, the faded end through the shared WaveSmoother (Busy while it runs).
// False when a write failed or another pass owns the smoother.
bool copySmoothedData(uint8_t level, ByteSink& dest, int64_t start, int stride,
                      int outChannels, bool bigEndian, int64_t length);
// The same, setting WriteFailed := 1 on failure. It never clears the flag, so a bank
// writer's series of calls keeps an earlier failure.
void WriteSmoothedData(uint8_t level, ByteSink& dest, int64_t start, int stride,
                       int outChannels, bool bigEndian, int64_t length);

}  // namespace analysis
