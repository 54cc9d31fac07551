// The processing arithmetic on a few hand-worked values: every expected sample below was
// computed by hand from the command's rule (truncation toward zero, the gain formula).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "processing/SampleKernels.h"
#include "support/PcmBytes.h"
#include "support/WaveFixtures.h"

namespace {

using processing::ChannelSelection;
using Samples = std::vector<int16_t>;

// Little-endian 16-bit PCM, the byte layout every kernel below reads and writes.
fixtures::Bytes le(const Samples& s) { return fixtures::pcm16(s, fixtures::Order::Little); }

// Normalise of one block as the thread does it over its passes.
Samples normalised(const Samples& in, ChannelSelection sel, int percent, bool centre) {
  const fixtures::Bytes bytes = le(in);
  const auto n = int64_t(bytes.size());
  processing::DcSum dc;
  // DC is summed only when centring; the same dc goes to both the peak and the block, so the peak
  // is measured around the mean that the block then takes off.
  if (centre) processing::addDcSum(bytes.data(), n, sel, dc);
  // The very low start value is passed by any real peak; with no samples it comes back unchanged,
  // as a later test shows.
  const double peak = processing::blockPeak(bytes.data(), n, sel, dc.mean(), -1000000.0);
  const double gain = processing::normaliseGain(percent, peak);
  fixtures::Bytes out(bytes.size());
  // The output goes to its own buffer, so the input bytes stay as read.
  processing::normaliseBlock(bytes.data(), out.data(), n, sel, dc.mean(), gain);
  return testing_support::pcmSamples(out);
}

TEST(SampleKernels, ChannelSelectionFollowsTheWholeDataRule) {
  struct Row {
    uint16_t channels;
    uint8_t first, last;
    bool linked, left, right;
    ChannelSelection want;
  };
  // Mono, and stereo spanning both channels, are Whole whatever the flags; unlinked stereo follows
  // first and last alone, while linked stereo follows the left and right flags, Whole when both
  // are set.
  const std::vector<Row> rows = {
      {1, 1, 1, false, false, false, ChannelSelection::Whole},
      {2, 1, 2, false, false, false, ChannelSelection::Whole},
      {2, 1, 1, true, true, true, ChannelSelection::Whole},
      {2, 1, 1, true, true, false, ChannelSelection::Left},
      {2, 2, 2, true, false, true, ChannelSelection::Right},
      {2, 2, 2, false, true, true, ChannelSelection::Right},
      {2, 1, 1, false, true, true, ChannelSelection::Left},
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    // Rows have no names, so the trace gives the index.
    SCOPED_TRACE("row " + std::to_string(i));
    const Row& r = rows[i];
    EXPECT_EQ(processing::selectChannels(r.channels, r.first, r.last, r.linked, r.left, r.right),
              r.want);
  }
}

TEST(SampleKernels, NormaliseTable) {
  struct Row {
    const char* what;
    Samples in;
    ChannelSelection sel;
    int percent;
    bool centre;
    Samples want;
  };
  // Results are truncated toward zero: at gain 1.99993896484375, 8192 gives 16383.5 and becomes
  // 16383, 3 gives 5.9998 and becomes 5, and -1 gives -1.9999 and becomes -1; in the 50 % row, 128
  // at half of 255.9921875 gives 16383.5 and becomes 16383.
  const std::vector<Row> rows = {
      // gain 32767 / 16384 = 1.99993896484375
      {"100 %, no centre", {-16384, 8192, 1, 3, -1, 16000}, ChannelSelection::Whole, 100, false,
       {-32767, 16383, 1, 5, -1, 31999}},
      // dc 128, gain 32767 / 128 = 255.9921875
      {"centred", {0, 256, 0, 256}, ChannelSelection::Whole, 100, true,
       {-32767, 32767, -32767, 32767}},
      {"centred 50 %", {0, 256, 0, 256}, ChannelSelection::Whole, 50, true,
       {-16383, 16383, -16383, 16383}},
      // right only: peak 256, gain 127.99609375; the left samples stay
      {"right channel", {1000, 128, -5, -256, 7, 64}, ChannelSelection::Right, 100, false,
       {1000, 16383, -5, -32767, 7, 8191}},
      // gain 2 * 32767 / 16384: the products leave the range and are clipped, not wrapped
      {"200 % clips", {-16384, 8192, 16000}, ChannelSelection::Whole, 200, false,
       {-32768, 32767, 32767}},
      {"0 % silences", {-16384, 8192, 3}, ChannelSelection::Whole, 0, false, {0, 0, 0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(normalised(r.in, r.sel, r.percent, r.centre), r.want);
  }
}

TEST(SampleKernels, GainOfTheHandWorkedCases) {
  // Both gains are 32767 over a power of two and so exact in a double, which lets the test compare
  // with exact equality.
  EXPECT_EQ(processing::normaliseGain(100, 16384.0), 1.99993896484375);
  EXPECT_EQ(processing::normaliseGain(100, 128.0), 255.9921875);
}

TEST(SampleKernels, DcSumIsExactAndCountsTheSelection) {
  const fixtures::Bytes bytes = le({32767, -3, 32767, 5, 32767, 1});
  processing::DcSum whole, left, right;
  processing::addDcSum(bytes.data(), int64_t(bytes.size()), ChannelSelection::Whole, whole);
  processing::addDcSum(bytes.data(), int64_t(bytes.size()), ChannelSelection::Left, left);
  processing::addDcSum(bytes.data(), int64_t(bytes.size()), ChannelSelection::Right, right);
  // Whole sums all six samples, 3 x 32767 plus -3, 5 and 1, which is 98304; Left takes the even
  // positions and Right the odd, three each, so Right's mean is 3 / 3 = 1.0.
  EXPECT_EQ(whole.sum, 98304);
  EXPECT_EQ(whole.count, 6);
  EXPECT_EQ(left.sum, 98301);
  EXPECT_EQ(left.count, 3);
  EXPECT_EQ(right.sum, 3);
  EXPECT_EQ(right.count, 3);
  EXPECT_EQ(right.mean(), 1.0);
}

TEST(SampleKernels, ConstantSampleHasZeroPeakAroundItsMean) {
  const fixtures::Bytes bytes = le({500, 500, 500});
  processing::DcSum dc;
  processing::addDcSum(bytes.data(), 6, ChannelSelection::Whole, dc);
  // Three samples of 500 make 6 bytes; their mean is 500, so each sample is 0 from it and the peak
  // is 0.
  EXPECT_EQ(processing::blockPeak(bytes.data(), 6, ChannelSelection::Whole, dc.mean(), -1e6), 0.0);
  // No sample at all leaves the start value.
  EXPECT_EQ(processing::blockPeak(bytes.data(), 0, ChannelSelection::Whole, 0.0, -1e6), -1e6);
}

TEST(SampleKernels, QuantiseAndInvertTable) {
  struct Row {
    const char* what;
    Samples in;
    int level;  // -1: invert
    ChannelSelection sel;
    Samples want;
  };
  // The rows show quantising as truncation toward zero to a multiple of 2 to the power 16 minus
  // the level: level 8 steps by 256, so 300 becomes 256 and 32767 becomes 32512, while -32768 is
  // already a multiple and stays; level 0 steps by 65536 and gives all zeros. Invert maps each v
  // to -1 - v, so 32767 and -32768 swap without overflow.
  const std::vector<Row> rows = {
      {"level 8", {-300, 300, 255, -255, 256, -32768, 32767}, 8, ChannelSelection::Whole,
       {-256, 256, 0, 0, 256, -32768, 32512}},
      {"level 4", {32767, -32768, -4097, 4095}, 4, ChannelSelection::Whole,
       {28672, -32768, -4096, 0}},
      {"level 0", {32767, -32768, -1, 1}, 0, ChannelSelection::Whole, {0, 0, 0, 0}},
      {"level 1 keeps only the lowest", {32767, -32768, -32767}, 1, ChannelSelection::Whole,
       {0, -32768, 0}},
      {"level 8 left only", {-300, -300, 300, 300}, 8, ChannelSelection::Left,
       {-256, -300, 256, 300}},
      {"invert", {0, 32767, -32768, 1, -1}, -1, ChannelSelection::Whole,
       {-1, -32768, 32767, -2, 0}},
      {"invert right only", {0, 0, 1, 1}, -1, ChannelSelection::Right, {0, -1, 1, -2}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const fixtures::Bytes in = le(r.in);
    fixtures::Bytes out(in.size());
    // A negative level marks the invert rows.
    if (r.level < 0)
      processing::invertBlock(in.data(), out.data(), int64_t(in.size()), r.sel);
    else
      processing::quantiseBlock(in.data(), out.data(), int64_t(in.size()), r.sel, r.level);
    EXPECT_EQ(testing_support::pcmSamples(out), r.want);
  }
}

TEST(SampleKernels, ChannelConversions) {
  const fixtures::Bytes mono = le({1, -2, 32767});
  fixtures::Bytes stereo(mono.size() * 2);
  // Mono to stereo writes each sample twice, so the output is twice the input's size.
  processing::monoToStereoBlock(mono.data(), stereo.data(), int64_t(mono.size()));
  EXPECT_EQ(testing_support::pcmSamples(stereo), (Samples{1, 1, -2, -2, 32767, 32767}));

  const fixtures::Bytes frames =
      le({-1, -1, 32767, 32767, -32768, -32768, 3, 0, -3, 0, 1, 1});
  struct Row {
    int index;
    Samples want;
  };
  // Index 0 gives the left sample of each frame and index 1 the right; index 2 gives a value from
  // both, such as 1 from the frame 3 and 0.
  const std::vector<Row> rows = {
      {2, {0, 32766, -32768, 1, -1, 0}},
      {0, {-1, 32767, -32768, 3, -3, 1}},
      {1, {-1, 32767, -32768, 0, 0, 1}},
      {7, {-1, 32767, -32768, 3, -3, 1}},  // any other index is Left
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("index " + std::to_string(r.index));
    // One output sample per two-sample frame, so half the input's bytes.
    fixtures::Bytes out(frames.size() / 2);
    processing::stereoToMonoBlock(frames.data(), out.data(), int64_t(frames.size()),
                                  processing::monoChoiceFromIndex(r.index));
    EXPECT_EQ(testing_support::pcmSamples(out), r.want);
  }
}

TEST(SampleKernels, InvertTwiceGivesEveryValueBack) {
  Samples all;
  // Every 16-bit value once, so both ends of the range are covered.
  for (int v = -32768; v <= 32767; ++v) all.push_back(int16_t(v));
  fixtures::Bytes bytes = le(all);
  const fixtures::Bytes before = bytes;
  // Input and output are the same buffer, so inversion must work in place.
  processing::invertBlock(bytes.data(), bytes.data(), int64_t(bytes.size()),
                          ChannelSelection::Whole);
  // The first pass must change the bytes, so the round trip cannot pass through a kernel that does
  // nothing.
  EXPECT_NE(bytes, before);
  processing::invertBlock(bytes.data(), bytes.data(), int64_t(bytes.size()),
                          ChannelSelection::Whole);
  EXPECT_EQ(bytes, before);
}

}  // namespace
