// Every writer's audio, byte for byte, on a table of cases: WAV and AIFF files, the Save
// of the whole sample and a bank's audio chunk, at smoothing levels from 0 to 60, for
// mono, both channels and each channel of stereo, short and long ranges, ranges past the
// sample's end. The expected bytes come from a plain reference of the smoother worked
// sample by sample from its rules, and that reference is checked against the smoother
// read in 2048-byte blocks, the way the writers read all of their audio before.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "SaveFixture.h"
#include "analysis/Document.h"
#include "analysis/WaveSmoother.h"
#include "analysis/WaveWriter.h"
#include "export/RiffWriter.h"
#include "export/SaveBody.h"
#include "export/SaveJob.h"
#include "support/WaveFixtures.h"

namespace {

using save_fixture::Bytes;
using save_fixture::readFile;
using Samples = std::vector<int16_t>;

// The source: noise under an envelope that rises on even samples and falls on odd ones,
// so the two channels of stereo peak at different places of their tails. One sample of
// each channel is −32768.
Samples makeSource(int64_t count) {
  Samples s(static_cast<size_t>(count));
  uint32_t x = 2463534242u;
  for (int64_t i = 0; i < count; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    const double noise = double(int32_t(x % 65535) - 32767);
    const double rise = double(i) / double(count);
    s[size_t(i)] = int16_t(noise * (i % 2 == 0 ? rise : 1.0 - rise));
  }
  s[size_t(count * 9 / 10) & ~size_t(1)] = -32768;
  s[size_t(count / 3) | 1] = -32768;
  return s;
}

// One writer call's audio: `length` bytes from `start` as the writer is given them.
struct Pass {
  int64_t start = 0;
  int64_t length = 0;
  int outChannels = 1;
  int stride = 1;
  int level = 0;
  bool bigEndian = false;
  auto key() const { return std::tie(start, length, outChannels, stride, level, bigEndian); }
  bool operator<(const Pass& o) const { return key() < o.key(); }
};

// The smoother's rules, one sample at a time: the plain copy, then for one channel the
// fade running backwards from the last plain sample, for two channels the part where the
// channel with the longer fade goes on and the other turns back, then both fading.
// Outside the source is silence; a count that splits the last sample or frame is padded
// with zeros.
Bytes reference(const Samples& source, const Pass& p) {
  const bool two = p.outChannels == 2;
  const int64_t unit = two ? 4 : 2;
  const int64_t step = two ? 4 : 2 * p.stride;
  const int64_t L = two ? p.length / 2 * 2 : p.length;
  auto sample = [&](int64_t u, int c) -> int32_t {
    const int64_t at = p.start + u * step + 2 * c;
    if (u < 0 || at < 0 || at / 2 >= int64_t(source.size())) return 0;
    return source[size_t(at / 2)];
  };
  auto faded = [&](int64_t u, int c, int64_t k, int64_t n) {
    return int16_t(std::nearbyint(double(n - k) / double(n) * double(sample(u, c))));
  };
  Samples out;
  int64_t total = L;
  if (p.level == 0) {
    for (int64_t u = 0; u < L / unit; ++u)
      for (int c = 0; c < (two ? 2 : 1); ++c) out.push_back(int16_t(sample(u, c)));
  } else {
    const int64_t T = 4 * (int64_t(std::nearbyint(0.23 * double(L))) / 4);
    const int64_t X = 4 * (int64_t(std::nearbyint(double(p.level + 23) / 100 * double(L))) / 4);
    total = L - T + X;
    auto peak = [&](int c) {
      const int64_t first = (L - T) / unit;
      int64_t best = 0;
      int magnitude = -1;
      for (int64_t i = 0; i < T / 4; ++i) {
        const int m = std::abs(sample(first + i, c));
        if (m > magnitude) {
          magnitude = m;
          best = i;
        }
      }
      return (2 * best) & ~int64_t(3);
    };
    if (!two) {
      const int64_t pk = peak(0);
      const int64_t plain = (L - T + pk) / 2;
      const int64_t n = (X - pk) / 2;
      for (int64_t u = 0; u < plain; ++u) out.push_back(int16_t(sample(u, 0)));
      for (int64_t k = 0; k < n; ++k) out.push_back(faded(plain - 1 - k, 0, k, n));
    } else {
      const int64_t pl = peak(0), pr = peak(1);
      const int64_t fl = X - pl, fr = X - pr;
      const int64_t plain = (L - T + std::min(pl, pr)) / 4;
      const int64_t cross = std::abs(fl - fr) / 4;
      const int64_t fade = std::min(fl, fr) / 4;
      const int on = fr >= fl ? 1 : 0;
      Samples frame(2);
      for (int64_t u = 0; u < plain; ++u)
        for (int c = 0; c < 2; ++c) out.push_back(int16_t(sample(u, c)));
      for (int64_t j = 0; j < cross; ++j) {
        frame[size_t(on)] = int16_t(sample(plain + j, on));
        frame[size_t(1 - on)] = int16_t(sample(plain - 1 - j, 1 - on));
        out.insert(out.end(), frame.begin(), frame.end());
      }
      for (int64_t j = 0; j < fade; ++j) {
        frame[size_t(on)] = faded(plain + cross - 1 - j, on, j, fade);
        frame[size_t(1 - on)] = faded(plain - cross - 1 - j, 1 - on, j, fade);
        out.insert(out.end(), frame.begin(), frame.end());
      }
    }
  }
  Bytes bytes;
  for (const int16_t v : out) {
    const uint8_t lo = uint8_t(uint16_t(v) & 0xFF), hi = uint8_t(uint16_t(v) >> 8);
    bytes.push_back(p.bigEndian ? hi : lo);
    bytes.push_back(p.bigEndian ? lo : hi);
  }
  bytes.resize(size_t(total), 0);
  return bytes;
}

// The audio as the writers took it before: the shared smoother's blocks of 2048 bytes.
Bytes blockByBlock(const Pass& p) {
  analysis::TWaveSmoother& s = analysis::WaveSmoother;
  s.BlockSize = s.OutBlockSize = 2048;
  s.SmoothEnabled = p.level != 0;
  s.SmoothPercent = uint8_t(p.level);
  s.SourceStream = &doc::SampleStream;
  s.UseAltStream = 0;
  s.SourceBigEndian = 0;
  s.BigEndian = p.bigEndian;
  s.StartOffset = p.start;
  s.OutChannels = uint8_t(p.outChannels);
  s.SourceStride = uint8_t(p.stride);
  s.Length = p.length / p.outChannels;
  s.Prepare();
  const int64_t total = s.OutputLength();
  if (total < 2048) s.BlockSize = s.OutBlockSize = int32_t(total);
  Bytes out;
  while (int64_t(out.size()) < total) {
    s.NextBlock();
    const int64_t n = std::min<int64_t>(2048, total - int64_t(out.size()));
    out.insert(out.end(), s.OutputBuffer.begin(), s.OutputBuffer.begin() + n);
  }
  return out;
}

// The headers as the fixtures build them, 44100 Hz, 16 bits.
Bytes wavFile(int channels, const Bytes& audio) {
  return fixtures::wavFile({.channels = uint16_t(channels)}, audio);
}

Bytes aiffFile(int channels, const Bytes& audio) {
  return fixtures::aiffFile(uint16_t(channels), 16, 44100, audio);
}

// A RIFF form holding the audio as its one chunk, padded to an even size.
Bytes bankFile(const Bytes& audio) { return fixtures::riffImage({{"data", audio}}, "TEST"); }

// Where two byte strings first differ; -1 when they are equal.
int64_t firstDifference(const Bytes& a, const Bytes& b) {
  const size_t n = std::min(a.size(), b.size());
  if (n > 0 && std::memcmp(a.data(), b.data(), n) == 0) return a.size() == b.size() ? -1 : int64_t(n);
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return int64_t(i);
  return a.size() == b.size() ? -1 : int64_t(n);
}

enum class Kind { Wav, Aiff, Bank, Save };

struct Layout {
  const char* name;
  int channels;  // of the source
  int outChannels;
  int64_t start;  // an offset into the sample; two channels from an odd sample swap them
};

struct Row {
  std::string label;
  Kind kind;
  Layout layout;
  int level;
  int64_t start;
  int64_t length;
};

class WriterBytesTable : public save_fixture::SaveTest {
 protected:
  static constexpr int64_t kSampleBytes = 1200000;

  void SetUp() override {
    SaveTest::SetUp();
    source_ = makeSource(kSampleBytes / 2);
    setSample(1, kSampleBytes);
    doc::SampleStream.writeAt(0, source_.data(), kSampleBytes);
  }
  // The source read as `channels` channels.
  static void useSource(int channels) {
    doc::SampleChannels = uint16_t(channels);
    doc::LastChannel = uint8_t(channels);
  }
  // The row's file as the writer wrote it, and as it must be.
  std::pair<Bytes, Bytes> writeRow(const Row& row) {
    const Layout& l = row.layout;
    useSource(l.channels);
    Pass p;
    p.start = row.start;
    p.outChannels = l.outChannels;
    p.stride = l.channels == 2 && l.outChannels == 1 ? 2 : 1;
    p.level = row.level;
    p.bigEndian = row.kind == Kind::Aiff;
    // WAV and AIFF files hold whole frames; a bank takes the length as it is.
    p.length = row.kind == Kind::Bank ? row.length
                                      : row.length - row.length % (2 * l.outChannels);
    const Bytes& audio = expectedAudio(p);
    const analysis::WaveFormat format{44100, 16, uint16_t(l.channels)};
    const int mode = l.outChannels == 2 ? 3 : 1;
    const uint8_t level = uint8_t(row.level);
    std::string name = path("out");
    switch (row.kind) {
      case Kind::Wav:
        name += ".wav";
        EXPECT_TRUE(analysis::WriteWaveFile(name, row.start, row.length, mode, format, level));
        return {readFile(name), wavFile(l.outChannels, audio)};
      case Kind::Aiff:
        name += ".aif";
        EXPECT_TRUE(analysis::WriteWaveFile(name, row.start, row.length, mode, format, level));
        return {readFile(name), aiffFile(l.outChannels, audio)};
      case Kind::Bank: {
        name += ".riff";
        const auto status = exporting::saveRiffFile(name, [&](exporting::RiffWriter& w) {
          w.beginList("RIFF", "TEST");
          w.beginChunk("data");
          w.audio(level, row.start, p.stride, l.outChannels, row.length);
          w.end();
          w.end();
        });
        EXPECT_TRUE(status.saved) << status.reason;
        return {readFile(name), bankFile(audio)};
      }
      case Kind::Save: {
        name += ".wav";
        const exporting::SaveJob job =
            exporting::makeSaveJob(exporting::SaveKind::Sample, name, level);
        EXPECT_FALSE(exporting::runSave(job).failed());
        return {readFile(name), wavFile(l.outChannels, audio)};
      }
    }
    return {};
  }

 private:
  // The reference for the pass, once checked against the block-by-block smoother.
  const Bytes& expectedAudio(const Pass& p) {
    auto found = expected_.find(p);
    if (found != expected_.end()) return found->second;
    Bytes audio = reference(source_, p);
    EXPECT_EQ(firstDifference(blockByBlock(p), audio), -1) << "the reference strays";
    return expected_.emplace(p, std::move(audio)).first->second;
  }

  Samples source_;
  std::map<Pass, Bytes> expected_;
};

TEST_F(WriterBytesTable, EveryKindLevelAndLayout) {
  const Layout layouts[] = {{"mono", 1, 1, 3998},
                            {"stereo", 2, 2, 4000},
                            {"stereo from a right sample", 2, 2, 4002},
                            {"left of stereo", 2, 1, 4000},
                            {"right of stereo", 2, 1, 4002}};
  const int levels[] = {0, 1, 10, 30, 55, 60};
  const char* kinds[] = {"wav", "aiff", "bank", "save"};
  std::vector<Row> rows;
  auto add = [&](Kind kind, const Layout& l, int level, int64_t start, int64_t length) {
    rows.push_back({std::string(kinds[int(kind)]) + ", " + l.name + ", level " +
                        std::to_string(level) + ", " + std::to_string(length) + " bytes from " +
                        std::to_string(start),
                    kind, l, level, start, length});
  };
  for (const Layout& l : layouts) {
    for (const int level : levels) {
      // Short, and at some levels longer than the writers' conversion blocks (256 KiB)
      // twice over.
      for (const Kind kind : {Kind::Wav, Kind::Aiff, Kind::Bank}) {
        add(kind, l, level, l.start, 2052);
        if (level % 30 == 0) add(kind, l, level, l.start, 600004);
      }
      // Past the end of the sample: silence from there.
      for (const Kind kind : {Kind::Wav, Kind::Aiff, Kind::Bank})
        add(kind, l, level, kSampleBytes - 1000 - l.start % 4, 40000);
    }
    for (const int level : {0, 30}) {
      add(Kind::Wav, l, level, l.start, 0);
      add(Kind::Wav, l, level, l.start, 6);
      // A bank's length in part of a frame or sample.
      add(Kind::Bank, l, level, l.start, 2054);
      add(Kind::Bank, l, level, l.start, 2053);
    }
  }
  for (const int level : {0, 30, 60}) {
    add(Kind::Save, {"mono", 1, 1, 0}, level, 0, kSampleBytes);
    add(Kind::Save, {"stereo", 2, 2, 0}, level, 0, kSampleBytes);
  }

  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const auto [written, expected] = writeRow(row);
    ASSERT_EQ(written.size(), expected.size());
    EXPECT_EQ(firstDifference(written, expected), -1);
  }
}

}  // namespace
