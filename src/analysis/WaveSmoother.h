#pragma once
// The block reader behind every WAV/AIFF file and every sample sent to a sampler: reads
// a byte range of 16-bit PCM block by block, can take one channel of interleaved stereo,
// converts the byte order and can smooth the loop end (play up to the loudest point of
// the last 23 %, then run backwards from there while fading out).
//
// The output is a function of the pass's fields alone, never of the block size. A pass
// works in whole samples (whole frames for two channels); a byte count that splits one
// is padded with zeros, as is everything after the end of the pass. Reads go through
// SampleSource::readAt, so nothing else shares a read position with a pass.

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/Bytes.h"
#include "platform/SampleSource.h"

namespace analysis {

// Output bytes of a range of `length` bytes smoothed at `level` percent (0 = none):
// length − T + X, with T and X the tail and the fade's span rounded down to 4 bytes.
int64_t smoothedBytes(int64_t length, int level);

class TWaveSmoother {
 public:
  // ---- Set by the caller before Prepare ----
  const platform::SampleSource* SourceStream = nullptr;
  const platform::SampleSource* AltStream = nullptr;
  uint8_t UseAltStream = 0;
  int64_t StartOffset = 0;  // for one channel of stereo, 4k (left) or 4k + 2 (right)
  int64_t Length = 0;       // output bytes per output channel before smoothing
  uint8_t OutChannels = 1;
  uint8_t SourceStride = 1;  // 2 takes every second 16-bit sample
  uint8_t BigEndian = 0;
  uint8_t SourceBigEndian = 0;
  uint8_t SmoothPercent = 0;
  uint8_t SmoothEnabled = 0;
  int32_t BlockSize = 2048;
  int32_t OutBlockSize = 2048;  // bytes the next NextBlock delivers
  std::atomic<bool> Busy{false};

  // The block NextBlock fills, in the output byte order.
  std::vector<uint8_t> OutputBuffer;

  // Starts a pass from scratch: takes a snapshot of the fields above, finds the
  // loop-end point when smoothing is on and rewinds to StartOffset. OutBlockSize
  // becomes BlockSize, or the whole output when that is shorter. Two output channels
  // read frames only with SourceStride 1; with 2 the pass reads one channel.
  void Prepare();
  // Fills OutputBuffer with the next OutBlockSize bytes of the pass.
  void NextBlock();
  // Output bytes of the pass; before the first Prepare, of Length as it stands.
  int64_t OutputLength() const;
  // After Prepare: the output bytes from the start of the pass that are the source's
  // samples in order, only taken apart and put in the output's byte order, so a caller
  // may take them from the source itself.
  int64_t PlainLength() const;
  // Moves the pass on to output byte `at`: the next NextBlock delivers from there.
  void SkipTo(int64_t at);

 private:
  // The pass as Prepare planned it, in output units: samples, or frames for two channels.
  struct Plan {
    const platform::SampleSource* source = nullptr;
    int64_t start = 0;
    int64_t unitBytes = 2;  // source bytes from one unit to the next
    bool twoChannels = false;
    bool sourceBigEndian = false;
    bool bigEndian = false;
    int64_t outputBytes = 0;
    int64_t plainUnits = 0;  // copied forwards
    int64_t crossUnits = 0;  // two channels: one goes on forwards, one runs backwards
    int64_t fadeUnits = 0;   // running backwards under the falling gain
    int forwardChannel = 1;  // two channels: the one that goes on forwards (0 left)
  };
  // One channel's samples over consecutive output units: source unit `from`, then
  // onwards by `dir` (+1 or -1); with fadeTotal > 0 the k-th is scaled by
  // (fadeTotal − fadeIndex − k) / fadeTotal.
  struct Run {
    int channel = 0;
    int64_t from = 0;
    int dir = 1;
    int64_t fadeTotal = 0;
    int64_t fadeIndex = 0;
  };

  void planOneChannel(int64_t L, int64_t T, int64_t X);
  void planTwoChannels(int64_t L, int64_t T, int64_t X);
  // Index of the first sample of largest magnitude among `count` units from `first`.
  int64_t findPeak(int channel, int64_t first, int64_t count);
  // out[0 .. count × channels) := output units first.. of the pass.
  void render(int64_t first, int64_t count, int16_t* out);
  void renderOneChannel(int64_t first, int64_t count, int16_t* out);
  void renderTwoChannels(int64_t first, int64_t count, int16_t* out);
  // Writes `count` samples of `run` to out, out + step, ...
  void copyRun(const Run& run, int64_t count, int16_t* out, int step);
  int16_t sourceSample(const uint8_t* bytes) const {
    return int16_t(plan_.sourceBigEndian ? platform::readBE16(bytes) : platform::readLE16(bytes));
  }

  Plan plan_;
  bool prepared_ = false;
  int64_t position_ = 0;  // output bytes delivered so far
  std::vector<uint8_t> scratch_;
  std::vector<int16_t> samples_;
  std::vector<uint8_t> encoded_;
};

// The one smoother of the program, shared by the file writer and the sampler drivers;
// one pass at a time, marked by its Busy.
extern TWaveSmoother WaveSmoother;

}  // namespace analysis
