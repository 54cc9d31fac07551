// The smoother's passes, worked out by hand: plain copies, the peak search, the fade in
// one and two channels, byte orders, and what it reads.

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "analysis/WaveSmoother.h"
#include "platform/MemoryStream.h"
#include "support/PcmBytes.h"
#include "support/WaveFixtures.h"
#include "SmootherScenarios.h"

using analysis::TWaveSmoother;
using fixtures::Order;
using fixtures::pcm16;
using testing_support::Bytes;
using testing_support::pcmSamples;
using namespace smoother_scenarios;

namespace {

// Records every read, so tests can see what a pass touches.
class RecordingSource final : public platform::SampleSource {
 public:
  explicit RecordingSource(const Bytes& bytes) { stream_.writeAt(0, bytes.data(), int64_t(bytes.size())); }
  int64_t readAt(int64_t offset, void* dst, int64_t n) const override {
    reads.emplace_back(offset, n);
    return stream_.readAt(offset, dst, n);
  }
  int64_t size() const override { return stream_.size(); }
  mutable std::vector<std::pair<int64_t, int64_t>> reads;

 private:
  platform::MemoryStream stream_;
};

void configure(TWaveSmoother& s, const platform::SampleSource& source, const PassSetup& p) {
  s.SourceStream = &source;
  s.StartOffset = p.start;
  s.Length = p.length;
  s.OutChannels = uint8_t(p.outChannels);
  s.SourceStride = uint8_t(p.stride);
  s.SmoothPercent = uint8_t(p.percent);
  s.SmoothEnabled = p.percent > 0;
  s.SourceBigEndian = p.sourceBigEndian;
  s.BigEndian = p.bigEndian;
}

// Takes OutputLength bytes, block by block, as a caller does.
Bytes drain(TWaveSmoother& s, int blockSize) {
  s.BlockSize = blockSize;
  s.Prepare();
  const int64_t total = s.OutputLength();
  Bytes out;
  while (int64_t(out.size()) < total) {
    s.NextBlock();
    const int64_t n = std::min<int64_t>(s.OutBlockSize, total - int64_t(out.size()));
    out.insert(out.end(), s.OutputBuffer.begin(), s.OutputBuffer.begin() + n);
  }
  return out;
}

Bytes runPass(const Bytes& source, const PassSetup& p, int blockSize = 2048) {
  RecordingSource stream(source);
  TWaveSmoother s;
  configure(s, stream, p);
  return drain(s, blockSize);
}

// Block sizes that split samples' frames, straddle the switch into the fade, or hold
// the whole pass.
const int kBlockSizes[] = {2, 4, 6, 10, 2048, 0x20000};

}  // namespace

TEST(WaveSmoother, ScenariosAtEveryBlockSize) {
  for (const Scenario& sc : allScenarios()) {
    for (const int block : kBlockSizes) {
      SCOPED_TRACE(std::string(sc.name) + ", block " + std::to_string(block));
      EXPECT_EQ(pcmSamples(runPass(pcm16(sc.source, Order::Little), sc.setup, block)), sc.expected);
    }
  }
}

TEST(WaveSmoother, OutputLengthBeforeAndAfterPrepare) {
  const Scenario sc = twoChannels();
  RecordingSource stream(pcm16(sc.source, Order::Little));
  TWaveSmoother s;
  configure(s, stream, sc.setup);
  // Before Prepare, of Length as set: 80 − 16 + 24.
  EXPECT_EQ(s.OutputLength(), 88);
  s.Prepare();
  // After, of both channels together: 160 − 36 + 52.
  EXPECT_EQ(s.OutputLength(), 176);
}

// The fade's reach past the first sample of the range reads as silence; the loud audio
// before the range is never read.
TEST(WaveSmoother, FadeBeforeTheRangeIsSilent) {
  const Samples source = concat(Samples(1000, 32767), Samples(500, 1000));
  RecordingSource stream(pcm16(source, Order::Little));
  TWaveSmoother s;
  configure(s, stream, {2000, 1000, 1, 1, 60});
  const Samples out = pcmSamples(drain(s, 2048));

  ASSERT_EQ(out.size(), 800u);  // 1600 bytes
  EXPECT_EQ(Samples(out.begin(), out.begin() + 386), Samples(386, 1000));
  EXPECT_EQ(Samples(out.begin() + 386, out.begin() + 390), (Samples{1000, 998, 995, 993}));
  EXPECT_EQ(out[386 + 384], 72);
  EXPECT_EQ(out[386 + 385], 70);
  for (int k = 0; k < 386; ++k)
    EXPECT_EQ(out[386 + k], int(std::nearbyint((414.0 - k) / 414.0 * 1000.0))) << k;
  EXPECT_EQ(Samples(out.end() - 28, out.end()), Samples(28, 0));
  for (const auto& [offset, n] : stream.reads) {
    EXPECT_GE(offset, 2000);
    EXPECT_LE(offset + n, 3000);
  }
}

TEST(WaveSmoother, TwoChannelFadeBeforeTheRangeIsSilent) {
  // 250 frames of (1000, −1000) after 100 loud frames; both peaks at 0, so both
  // channels run back from frame 192 over 207 frames.
  const Samples loud = interleave(Samples(100, 32767), Samples(100, -32768));
  const Samples range = interleave(Samples(250, 1000), Samples(250, -1000));
  RecordingSource stream(pcm16(concat(loud, range), Order::Little));
  TWaveSmoother s;
  configure(s, stream, {400, 500, 2, 1, 60});
  const Samples out = pcmSamples(drain(s, 6));

  Samples expected(range.begin(), range.begin() + 2 * 193);
  for (int j = 0; j < 207; ++j) {
    const int v = j <= 192 ? int(std::nearbyint((207.0 - j) / 207.0 * 1000.0)) : 0;
    expected.push_back(int16_t(v));
    expected.push_back(int16_t(-v));
  }
  EXPECT_EQ(out, expected);
  for (const auto& [offset, n] : stream.reads) {
    EXPECT_GE(offset, 400);
    EXPECT_LE(offset + n, 1400);
  }
}

TEST(WaveSmoother, ByteOrders) {
  const Scenario sc = monoRamp();
  for (const bool sourceBE : {false, true}) {
    for (const bool outBE : {false, true}) {
      SCOPED_TRACE(std::to_string(sourceBE) + std::to_string(outBE));
      PassSetup setup = sc.setup;
      setup.sourceBigEndian = sourceBE;
      setup.bigEndian = outBE;
      const Bytes out = runPass(pcm16(sc.source, sourceBE ? Order::Big : Order::Little), setup);
      EXPECT_EQ(out, pcm16(sc.expected, outBE ? Order::Big : Order::Little));
    }
  }
  PassSetup big = sc.setup;
  big.bigEndian = true;
  const Bytes out = runPass(pcm16(sc.source, Order::Little), big);
  EXPECT_EQ(out[34], 0x04);  // 1167, the second sample of the fade
  EXPECT_EQ(out[35], 0x8F);
}

// Without smoothing the output is the range itself, however smoothing is switched off.
TEST(WaveSmoother, SmoothingOffCopiesTheRange) {
  Samples source;
  for (int i = 0; i < 600; ++i) source.push_back(int16_t(i * 7919 % 65536 - 32768));
  const Bytes bytes = pcm16(source, Order::Little);
  struct Case {
    PassSetup setup;
    Samples expected;
  };
  Samples right;
  for (int f = 50; f < 250; ++f) right.push_back(source[2 * f + 1]);
  const Case cases[] = {
      {{100, 600, 1, 1, 0}, Samples(source.begin() + 50, source.begin() + 350)},
      {{202, 400, 1, 2, 0}, right},
      {{200, 300, 2, 1, 0}, Samples(source.begin() + 100, source.begin() + 400)},
  };
  for (const Case& c : cases) {
    for (const bool enabled : {false, true}) {
      RecordingSource stream(bytes);
      TWaveSmoother s;
      configure(s, stream, c.setup);
      s.SmoothEnabled = enabled;
      s.SmoothPercent = enabled ? 0 : 30;
      EXPECT_EQ(pcmSamples(drain(s, 6)), c.expected);
      EXPECT_EQ(s.OutputLength(), int64_t(c.expected.size()) * 2);
    }
  }
}

// L 80 at 10 %: T 16, X 24; the search covers samples 32..35 only.
TEST(WaveSmoother, PeakIsTheFirstLargestMagnitude) {
  struct Case {
    Samples window;  // samples 32..36
    int plain;       // plain samples: (64 + p) / 2
  } cases[] = {
      {{32767, 0, -32768, 0, 0}, 34},   // −32768 is the louder; i 2, p 4
      {{500, 0, 500, 0, 0}, 32},        // ties go to the first
      {{-500, 0, 0, 500, 0}, 32},
      {{0, 0, 0, 7, 0}, 34},            // i 3: p 6 rounds down to 4
      {{0, 0, 0, 0, 32767}, 32},        // past the window: silent tail, i 0
  };
  for (const Case& c : cases) {
    Samples source = ramp(1, 40, 1);
    std::copy(c.window.begin(), c.window.end(), source.begin() + 32);
    const Samples out = pcmSamples(runPass(pcm16(source, Order::Little), {0, 80, 1, 1, 10}));
    ASSERT_EQ(out.size(), 44u);
    EXPECT_EQ(Samples(out.begin(), out.begin() + c.plain),
              Samples(source.begin(), source.begin() + c.plain));
    EXPECT_EQ(out[c.plain], source[c.plain - 1]);  // the fade repeats the last plain sample
  }
}

// A long tail has no fixed buffer: the peak at the last searched sample of a 230000-byte
// tail is found, and a louder one just after it is not.
TEST(WaveSmoother, LongTailIsSearchedToItsEnd) {
  Samples source;
  for (int j = 0; j < 500000; ++j) source.push_back(int16_t(j % 1000));
  // T 230000: the tail starts at sample 385000 and the search covers 57500 samples.
  source[385000 + 57499] = 30000;
  source[385000 + 57500] = 32000;
  const Samples out = pcmSamples(runPass(pcm16(source, Order::Little), {0, 1000000, 1, 1, 10}));
  // p = 2 × 57499 rounded down to 4 = 114996; B = (770000 + 114996) / 2; N = (330000 − 114996) / 2.
  const int B = 442498;
  const int N = 107502;
  ASSERT_EQ(out.size(), size_t(B + N));
  EXPECT_EQ(Samples(out.begin(), out.begin() + B), Samples(source.begin(), source.begin() + B));
  EXPECT_EQ(out[B], source[B - 1]);
  EXPECT_EQ(out[B + 1], int(std::nearbyint(double(N - 1) / N * source[B - 2])));
}

TEST(WaveSmoother, RangePastTheSourceEndReadsZeros) {
  // s(j) = j + 1 for 20 samples of a 40-sample range; at 10 % the tail is silent.
  const Samples source = ramp(1, 20, 1);
  EXPECT_EQ(pcmSamples(runPass(pcm16(source, Order::Little), {0, 80, 1, 1, 0})),
            concat(source, Samples(20, 0)));
  EXPECT_EQ(pcmSamples(runPass(pcm16(source, Order::Little), {0, 80, 1, 1, 10})),
            concat(source, Samples(24, 0)));
}

TEST(WaveSmoother, AfterTheEndGivesZerosAndReadsNothing) {
  const Scenario sc = monoRamp();
  RecordingSource stream(pcm16(sc.source, Order::Little));
  TWaveSmoother s;
  configure(s, stream, sc.setup);
  drain(s, 16);
  stream.reads.clear();
  for (int i = 0; i < 3; ++i) {
    s.NextBlock();
    EXPECT_EQ(s.OutputBuffer, Bytes(16, 0));
  }
  EXPECT_TRUE(stream.reads.empty());
}

TEST(WaveSmoother, AltStreamIsReadWhenChosen) {
  const Samples main = ramp(0, 20, 1);
  const Samples alt = ramp(500, 20, -3);
  RecordingSource mainStream(pcm16(main, Order::Little));
  RecordingSource altStream(pcm16(alt, Order::Little));
  TWaveSmoother s;
  configure(s, mainStream, {0, 40, 1, 1, 0});
  s.AltStream = &altStream;
  s.UseAltStream = 1;
  EXPECT_EQ(pcmSamples(drain(s, 2048)), alt);
  EXPECT_TRUE(mainStream.reads.empty());
  s.UseAltStream = 0;
  EXPECT_EQ(pcmSamples(drain(s, 2048)), main);
}

// The plain part of each hand-worked pass, which a writer takes from the source itself,
// and the rest as the smoother delivers it from there.
TEST(WaveSmoother, PlainLengthAndTheRestFromThere) {
  const std::pair<Scenario, int64_t> plains[] = {
      {monoRamp(), 32},    {monoPeakLate(), 176}, {silentTail(), 156},
      {rightOfStereo(), 32}, {twoChannels(), 124},  {twoChannelsMirrored(), 124}};
  for (const auto& [sc, plain] : plains) {
    SCOPED_TRACE(sc.name);
    RecordingSource stream(pcm16(sc.source, Order::Little));
    TWaveSmoother s;
    configure(s, stream, sc.setup);
    s.BlockSize = 6;
    s.Prepare();
    EXPECT_EQ(s.PlainLength(), plain);
    s.SkipTo(plain);
    Bytes rest;
    while (int64_t(rest.size()) < s.OutputLength() - plain) {
      s.NextBlock();
      rest.insert(rest.end(), s.OutputBuffer.begin(), s.OutputBuffer.end());
    }
    rest.resize(size_t(s.OutputLength() - plain));
    const Bytes all = pcm16(sc.expected, Order::Little);
    EXPECT_EQ(rest, Bytes(all.begin() + plain, all.end()));
  }
}

// Without smoothing the whole pass is plain, but for a sample cut at its end.
TEST(WaveSmoother, PlainLengthWithoutSmoothing) {
  RecordingSource stream(pcm16(ramp(0, 20, 1), Order::Little));
  TWaveSmoother s;
  configure(s, stream, {0, 31, 1, 1, 0});
  s.Prepare();
  EXPECT_EQ(s.OutputLength(), 31);
  EXPECT_EQ(s.PlainLength(), 30);
  configure(s, stream, {0, 10, 2, 1, 0});
  s.Prepare();
  EXPECT_EQ(s.PlainLength(), 20);
}
