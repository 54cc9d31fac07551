/*
 * Per-block arithmetic on signed 16-bit little-endian samples. forEachSelected turns a channel
 * selection into byte offsets. mapSelected copies the block, then rewrites those offsets through a
 * per-sample function. Normalise, quantise and invert go through both, the DC and peak passes use
 * only forEachSelected, and the mono/stereo conversions walk frames themselves and change the
 * block length.
 */
#include "processing/SampleKernels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/Bytes.h"

namespace processing {
namespace {

int16_t sampleAt(const uint8_t* p) { return int16_t(platform::readLE16(p)); }
void putSample(uint8_t* p, int v) { platform::writeLE16(p, uint16_t(int16_t(v))); }

// Calls fn(offset) for the byte offset of every selected sample of the block.
template <typename Fn>
void forEachSelected(int64_t bytes, ChannelSelection selection, Fn fn) {
  if (selection == ChannelSelection::Whole) {
    // Whole steps 2 bytes at a time, so a trailing odd byte is never visited.
    for (int64_t at = 0; at + 2 <= bytes; at += 2) fn(at);
    return;
  }
  // One sample per 4-byte frame, at offset 0 for Left or 2 for Right; with bytes = 10 and Right
  // the offsets are 2 and 6, and the half frame at 8..9 is skipped.
  const int64_t lane = selection == ChannelSelection::Left ? 0 : 2;
  for (int64_t at = 0; at + 4 <= bytes; at += 4) fn(at + lane);
}

// Copies the block through, then rewrites each selected sample with fn(x).
template <typename Fn>
void mapSelected(const uint8_t* in, uint8_t* out, int64_t bytes, ChannelSelection selection,
                 Fn fn) {
  if (bytes <= 0) return;
  // Skipped when working in place; the copy carries unselected samples and any trailing partial
  // frame over to out.
  if (in != out) std::memmove(out, in, size_t(bytes));
  forEachSelected(bytes, selection, [&](int64_t at) { putSample(out + at, fn(sampleAt(in + at))); });
}

}  // namespace

ChannelSelection selectChannels(uint16_t sampleChannels, uint8_t firstChannel,
                                uint8_t lastChannel, bool stereoLinked, bool leftTicked,
                                bool rightTicked) {
  if (sampleChannels == 1 || (firstChannel == 1 && lastChannel == 2) ||
      (stereoLinked && leftTicked && rightTicked))
    return ChannelSelection::Whole;
  return firstChannel == 2 ? ChannelSelection::Right : ChannelSelection::Left;
}

void addDcSum(const uint8_t* block, int64_t bytes, ChannelSelection selection, DcSum& dc) {
  forEachSelected(bytes, selection, [&](int64_t at) {
    dc.sum += sampleAt(block + at);
    ++dc.count;
  });
}

double blockPeak(const uint8_t* block, int64_t bytes, ChannelSelection selection, double dc,
                 double peak) {
  forEachSelected(bytes, selection, [&](int64_t at) {
    const double v = std::fabs(double(sampleAt(block + at)) - dc);
    if (v > peak) peak = v;
  });
  return peak;
}

double normaliseGain(int64_t percent, double peak) {
  // Example: 100 percent and a peak of 16384 give a gain of about 2.0, which lifts that peak to
  // 32767.
  return (double(percent) / 100.0) * (32767.0 / peak);
}

void normaliseBlock(const uint8_t* in, uint8_t* out, int64_t bytes, ChannelSelection selection,
                    double dc, double gain) {
  mapSelected(in, out, bytes, selection, [&](int x) {
    // Clipped before the conversion: above 100 % the product leaves the 16-bit range.
    const double v = std::clamp((double(x) - dc) * gain, -32768.0, 32767.0);
    return int(std::trunc(v));
  });
}

void quantiseBlock(const uint8_t* in, uint8_t* out, int64_t bytes, ChannelSelection selection,
                   int level) {
  // Level 8 gives step 256, so -1000 becomes -1000 / 256 * 256 = -768; level 16 gives step 1 and
  // leaves samples unchanged, and level 0 gives 65536, which sends every sample to 0.
  const int step = 1 << (16 - std::clamp(level, 0, 16));
  mapSelected(in, out, bytes, selection, [&](int x) { return x / step * step; });
}

void invertBlock(const uint8_t* in, uint8_t* out, int64_t bytes, ChannelSelection selection) {
  // Stays in range at both ends: -32768 maps to 32767 and 32767 to -32768.
  mapSelected(in, out, bytes, selection, [](int x) { return -x - 1; });
}

void monoToStereoBlock(const uint8_t* in, uint8_t* out, int64_t bytes) {
  // out is written at twice the input offset, so 6 input bytes fill 12 output bytes.
  for (int64_t at = 0; at + 2 <= bytes; at += 2) {
    const int x = sampleAt(in + at);
    putSample(out + 2 * at, x);
    putSample(out + 2 * at + 2, x);
  }
}

MonoChoice monoChoiceFromIndex(int index) {
  if (index == 1) return MonoChoice::Right;
  if (index == 2) return MonoChoice::Merge;
  return MonoChoice::Left;
}

void stereoToMonoBlock(const uint8_t* in, uint8_t* out, int64_t bytes, MonoChoice choice) {
  for (int64_t at = 0; at + 4 <= bytes; at += 4) {
    const int l = sampleAt(in + at);
    const int r = sampleAt(in + at + 2);
    int v = l;
    if (choice == MonoChoice::Right) v = r;
    // Each half is truncated before adding, so L = R = 3 gives 1 + 1 = 2, and the sum cannot leave
    // the 16-bit range.
    if (choice == MonoChoice::Merge) v = l / 2 + r / 2;
    putSample(out + at / 2, v);
  }
}

}  // namespace processing
