#pragma once
// A read-only view of 16-bit PCM for the hit finder: samples by byte offset, zero outside
// [0, size), read through the source's own offsets so it never shares a read position
// with the player. A source held in memory is read where it lies; any other is copied
// a few frames at a time.

#include <array>
#include <cstdint>

#include "platform/SampleSource.h"

namespace analysis {

class SampleView {
 public:
  SampleView(const platform::SampleSource& source, int64_t sampleSize, int channels);

  int64_t size() const { return size_; }
  int channels() const { return channels_; }
  int64_t frameBytes() const { return frameBytes_; }

  // The samples at first, first + frameBytes, ..., `frames` of them.
  void readChannel(int64_t first, int64_t frames, int16_t* out) const;

 private:
  void readThroughSource(int64_t first, int64_t frames, int16_t* out) const;

  const platform::SampleSource& source_;
  int64_t size_;
  int channels_;
  // The source's bytes and how many of them the view may read in place.
  const uint8_t* inPlace_;
  int64_t inPlaceSize_;
  int64_t frameBytes_;
};

// One channel's samples of a window, frame by frame, through a small buffer: sample(f)
// is the sample f frames after the window's first byte. A window that fits the buffer is
// read at once; a longer one in pieces that follow the direction of the reads.
class ChannelReader {
 public:
  ChannelReader(const SampleView& view, int64_t first, int64_t frames);
  int16_t sample(int64_t frame);

 private:
  static constexpr int64_t kChunk = 1024;
  void fill(int64_t from, int64_t count);

  const SampleView& view_;
  int64_t first_;
  int64_t chunkFrame_ = 0;
  int64_t chunkCount_ = 0;
  std::array<int16_t, kChunk> chunk_{};
};

// The largest minus the smallest sample of `frames` frames of one channel from first.
int32_t sampleRange(const SampleView& view, int64_t first, int64_t frames);
// The largest magnitude (32768 for -32768) of `frames` frames of one channel from first.
int32_t samplePeak(const SampleView& view, int64_t first, int64_t frames);

}  // namespace analysis
