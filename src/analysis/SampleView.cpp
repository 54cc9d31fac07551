/*
 * Reads one channel of interleaved 16-bit little-endian samples by byte offset, with zero for any
 * byte outside [0, size). Each readChannel call either reads the source's bytes where they lie or
 * copies them through readAt. ChannelReader keeps a 1024-frame buffer over readChannel.
 * sampleRange and samplePeak stream a range through eachSample in 2048-sample pieces.
 */
#include "analysis/SampleView.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/Bytes.h"

namespace analysis {

// A channel count below 1 still steps 2 bytes per frame. With no bytes in place, inPlaceSize_ is
// 0, so every read goes through the source.
SampleView::SampleView(const platform::SampleSource& source, int64_t sampleSize, int channels)
    : source_(source),
      size_(std::max<int64_t>(sampleSize, 0)),
      channels_(channels),
      inPlace_(source.bytesInPlace()),
      inPlaceSize_(inPlace_ != nullptr ? std::min(size_, source.size()) : 0),
      frameBytes_(2 * int64_t(std::max(channels, 1))) {}

void SampleView::readChannel(int64_t first, int64_t frames, int16_t* out) const {
  if (frames <= 0) return;
  // Windows at the sample's edges take the checked road, which reads zeros outside.
  const int64_t lastByte = first + (frames - 1) * frameBytes_ + 2;
  if (first < 0 || lastByte > inPlaceSize_) {
    readThroughSource(first, frames, out);
    return;
  }
  const uint8_t* at = inPlace_ + first;
  for (int64_t f = 0; f < frames; ++f, at += frameBytes_) out[f] = int16_t(platform::readLE16(at));
}

void SampleView::readThroughSource(int64_t first, int64_t frames, int16_t* out) const {
  // Bytes are fetched in pieces so a long range needs no buffer of its own size.
  constexpr int64_t kPieceBytes = 4096;
  uint8_t piece[kPieceBytes];
  // The number of frames whose samples fit the piece: stereo gives 4094 / 4 + 1 = 1024 frames
  // spanning 4094 bytes, and mono gives 2048 frames spanning all 4096.
  const int64_t perPiece = (kPieceBytes - 2) / frameBytes_ + 1;
  for (int64_t done = 0; done < frames;) {
    const int64_t count = std::min(perPiece, frames - done);
    const int64_t begin = first + done * frameBytes_;
    // Up to this piece's last sample, and no frame beyond.
    const int64_t bytes = (count - 1) * frameBytes_ + 2;
    // Zeroing first makes every byte outside [0, size_) a zero sample. Only the clipped range
    // from..to is fetched, into its own place in the piece.
    std::memset(piece, 0, size_t(bytes));
    const int64_t from = std::max<int64_t>(begin, 0);
    const int64_t to = std::min(begin + bytes, size_);
    if (from < to) source_.readAt(from, piece + (from - begin), to - from);
    for (int64_t f = 0; f < count; ++f)
      out[done + f] = int16_t(platform::readLE16(piece + f * frameBytes_));
    done += count;
  }
}

ChannelReader::ChannelReader(const SampleView& view, int64_t first, int64_t frames)
    : view_(view), first_(first) {
  // A longer window leaves chunkCount_ at 0, so the first sample() call does the fill.
  if (frames > 0 && frames <= kChunk) fill(0, frames);
}

void ChannelReader::fill(int64_t from, int64_t count) {
  view_.readChannel(first_ + from * view_.frameBytes(), count, chunk_.data());
  chunkFrame_ = from;
  chunkCount_ = count;
}

int16_t ChannelReader::sample(int64_t frame) {
  if (frame < chunkFrame_ || frame >= chunkFrame_ + chunkCount_)
    fill(frame < chunkFrame_ ? frame - kChunk + 1 : frame, kChunk);
  return chunk_[size_t(frame - chunkFrame_)];
}

namespace {

// Visits the samples of a range piece by piece.
template <typename Visit>
void eachSample(const SampleView& view, int64_t first, int64_t frames, Visit visit) {
  constexpr int64_t kPiece = 2048;
  int16_t piece[kPiece];
  for (int64_t done = 0; done < frames;) {
    const int64_t count = std::min(kPiece, frames - done);
    view.readChannel(first + done * view.frameBytes(), count, piece);
    for (int64_t i = 0; i < count; ++i) visit(piece[i]);
    done += count;
  }
}

}  // namespace

int32_t sampleRange(const SampleView& view, int64_t first, int64_t frames) {
  // Without this, an empty range would return INT16_MIN - INT16_MAX, a negative range.
  if (frames <= 0) return 0;
  int32_t lo = INT16_MAX;
  int32_t hi = INT16_MIN;
  eachSample(view, first, frames, [&](int16_t s) {
    lo = std::min<int32_t>(lo, s);
    hi = std::max<int32_t>(hi, s);
  });
  return hi - lo;
}

int32_t samplePeak(const SampleView& view, int64_t first, int64_t frames) {
  int32_t peak = 0;
  eachSample(view, first, frames,
             [&](int16_t s) { peak = std::max(peak, std::abs(int32_t(s))); });
  return peak;
}

}  // namespace analysis
