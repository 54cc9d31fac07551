#pragma once
// The sample arithmetic of the processing commands: plain functions over one block of
// interleaved signed 16-bit little-endian samples. No stream, thread or global state, so
// the frame can feed them from any source and tests can call them on a few values.

#include <cstdint>

namespace processing {

// Which samples of a block a command changes: all of them, or one sample of each
// 4-byte stereo frame (the other is copied through).
enum class ChannelSelection : uint8_t { Whole, Left, Right };

// Whole data for mono, for both channels chosen, or for linked stereo with both channel
// items ticked; otherwise the channel FirstChannel names.
ChannelSelection selectChannels(uint16_t sampleChannels, uint8_t firstChannel,
                                uint8_t lastChannel, bool stereoLinked, bool leftTicked,
                                bool rightTicked);

// The exact sum of the selected samples and how many there were.
struct DcSum {
  int64_t sum = 0;
  int64_t count = 0;
  double mean() const { return count > 0 ? double(sum) / double(count) : 0.0; }
};

void addDcSum(const uint8_t* block, int64_t bytes, ChannelSelection selection, DcSum& dc);

// The largest |x - dc| of the selected samples, or `peak` when none is larger.
double blockPeak(const uint8_t* block, int64_t bytes, ChannelSelection selection, double dc,
                 double peak);

// (pct / 100) * (32767 / peak); the caller refuses a peak of 0 or below first.
double normaliseGain(int64_t percent, double peak);

// Every kernel below writes `bytes` bytes to out (which may be in); samples outside the
// selection, and a trailing odd byte, are copied.

// (x - dc) * gain clipped to the 16-bit range, then truncated toward zero.
void normaliseBlock(const uint8_t* in, uint8_t* out, int64_t bytes, ChannelSelection selection,
                    double dc, double gain);
// (x div 2^(16 - level)) * 2^(16 - level), truncating toward zero; level 0 gives 0.
void quantiseBlock(const uint8_t* in, uint8_t* out, int64_t bytes, ChannelSelection selection,
                   int level);
// -x - 1, the 16-bit complement.
void invertBlock(const uint8_t* in, uint8_t* out, int64_t bytes, ChannelSelection selection);

// Each sample x becomes the frame (x, x): out takes 2 * bytes bytes.
void monoToStereoBlock(const uint8_t* in, uint8_t* out, int64_t bytes);

// The list index of the stereo-to-mono choice.
enum class MonoChoice : int { Left = 0, Right = 1, Merge = 2 };
MonoChoice monoChoiceFromIndex(int index);
// Each frame (L, R) gives L, R, or (L div 2) + (R div 2): out takes bytes / 2 bytes (whole
// frames only).
void stereoToMonoBlock(const uint8_t* in, uint8_t* out, int64_t bytes, MonoChoice choice);

}  // namespace processing
