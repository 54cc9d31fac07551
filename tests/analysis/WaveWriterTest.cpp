// WAV and AIFF files as the writer leaves them: headers byte for byte, the channel
// choice, smoothed lengths, names, and failures that must leave the old file alone.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "analysis/Document.h"
#include "analysis/WaveSmoother.h"
#include "analysis/WaveWriter.h"
#include "support/PcmBytes.h"
#include "support/WaveFixtures.h"

namespace fs = std::filesystem;
using analysis::WaveFormat;
using fixtures::Order;
using fixtures::pcm16;
using fixtures::readWholeFile;
using testing_support::Bytes;
using testing_support::pcmSamples;
using Samples = std::vector<int16_t>;

namespace {

// Collects every written byte and records the smoother's Busy flag at each write. Tests can then
// check the smoother was held for the whole pass.
class VectorSink final : public analysis::ByteSink {
 public:
  bool write(const uint8_t* data, int64_t n) override {
    bytes.insert(bytes.end(), data, data + n);
    busySeen.insert(analysis::WaveSmoother.Busy.load());
    return true;
  }
  Bytes bytes;
  std::set<bool> busySeen;
};

// A range running past the end gives an empty result, so a short file fails the comparison instead
// of reading out of bounds.
Bytes slice(const Bytes& b, size_t offset, size_t n) {
  if (offset + n > b.size()) return {};
  return Bytes(b.begin() + long(offset), b.begin() + long(offset + n));
}

Bytes join(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Lists only the names directly in the folder; it does not recurse.
std::set<std::string> listing(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// Each value from + step × i is truncated to int16_t.
Samples rampSamples(int count, int from, int step) {
  Samples s;
  for (int i = 0; i < count; ++i) s.push_back(int16_t(from + step * i));
  return s;
}

class WaveWriterTest : public ::testing::Test {
 protected:
  // Smoothing is ticked but at 0 %, so writes that take their level from doc come out unsmoothed
  // unless a test changes it.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    doc::SmoothEndPoints = true;
    doc::SmoothPercent = 0;
    doc::WriteFailed = false;
  }
  void TearDown() override {
    doc::SampleStream.clear();
    doc::SampleRate = 44100;
    doc::SampleBits = 16;
    doc::SampleChannels = 1;
    doc::SmoothEndPoints = true;
    doc::SmoothPercent = 0;
    doc::WriteFailed = false;
  }
  std::string path(const std::string& name) const { return (folder() / name).string(); }
  fs::path folder() const { return fs::path(dir_.path().toStdString()); }

  // Unlike the outside test's helper, this also sets the document's channels, rate and bits, which
  // writes without a WaveFormat read.
  void setSample(const Samples& samples, uint16_t channels, uint32_t rate = 44100) {
    const Bytes bytes = pcm16(samples, Order::Little);
    doc::SampleStream.clear();
    doc::SampleStream.writeAt(0, bytes.data(), int64_t(bytes.size()));
    doc::SampleSize = int64_t(bytes.size());
    doc::SampleChannels = channels;
    doc::SampleRate = rate;
    doc::SampleBits = 16;
  }

 private:
  QTemporaryDir dir_;
};

// The exact header the writer must put before the 1000 data bytes of MonoHeadersAndData.
// HeaderAndAudioShareTheLevel reuses it for its unsmoothed file.
const Bytes kMonoWavHeader = {
    0x52, 0x49, 0x46, 0x46, 0x0C, 0x04, 0x00, 0x00, 0x57, 0x41, 0x56, 0x45, 0x66, 0x6D, 0x74,
    0x20, 0x10, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x44, 0xAC, 0x00, 0x00, 0x88, 0x58,
    0x01, 0x00, 0x02, 0x00, 0x10, 0x00, 0x64, 0x61, 0x74, 0x61, 0xE8, 0x03, 0x00, 0x00};
const Bytes kMonoAiffHeader = {
    0x46, 0x4F, 0x52, 0x4D, 0x00, 0x00, 0x04, 0x16, 0x41, 0x49, 0x46, 0x46, 0x43, 0x4F,
    0x4D, 0x4D, 0x00, 0x00, 0x00, 0x12, 0x00, 0x01, 0x00, 0x00, 0x01, 0xF4, 0x00, 0x10,
    0x40, 0x0E, 0xAC, 0x44, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x53, 0x53, 0x4E, 0x44,
    0x00, 0x00, 0x03, 0xF0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

// With no format argument the write uses doc's rate and channels. The AIFF file must carry the
// same samples big-endian.
TEST_F(WaveWriterTest, MonoHeadersAndData) {
  const Samples samples = rampSamples(500, -9000, 37);
  setSample(samples, 1);
  analysis::WriteWaveFile(path("m.wav"), 0, 1000, 1);
  EXPECT_FALSE(doc::WriteFailed);
  EXPECT_EQ(readWholeFile(path("m.wav")), join(kMonoWavHeader, pcm16(samples, Order::Little)));
  analysis::WriteWaveFile(path("m.aif"), 0, 1000, 1);
  EXPECT_FALSE(doc::WriteFailed);
  EXPECT_EQ(readWholeFile(path("m.aif")), join(kMonoAiffHeader, pcm16(samples, Order::Big)));
}

// 2000 samples make 1000 stereo frames: 4044 = 44 + 4000 bytes for WAV and 4054 = 54 + 4000 for
// AIFF. The slices pin single header fields at fixed offsets.
TEST_F(WaveWriterTest, StereoHeaderFields) {
  setSample(rampSamples(2000, 0, 3), 2);
  analysis::WriteWaveFile(path("s.wav"), 0, 4000, 3);
  const Bytes wav = readWholeFile(path("s.wav"));
  ASSERT_EQ(wav.size(), 4044u);
  EXPECT_EQ(slice(wav, 4, 4), (Bytes{0xC4, 0x0F, 0x00, 0x00}));
  EXPECT_EQ(slice(wav, 22, 2), (Bytes{0x02, 0x00}));
  EXPECT_EQ(slice(wav, 28, 4), (Bytes{0x10, 0xB1, 0x02, 0x00}));
  EXPECT_EQ(slice(wav, 32, 2), (Bytes{0x04, 0x00}));
  EXPECT_EQ(slice(wav, 40, 4), (Bytes{0xA0, 0x0F, 0x00, 0x00}));

  // Changed before the AIFF write, so its rate field shows the rate is read at write time.
  doc::SampleRate = 48000;
  analysis::WriteWaveFile(path("s.aif"), 0, 4000, 3);
  const Bytes aif = readWholeFile(path("s.aif"));
  ASSERT_EQ(aif.size(), 4054u);
  EXPECT_EQ(slice(aif, 4, 4), (Bytes{0x00, 0x00, 0x0F, 0xCE}));
  EXPECT_EQ(slice(aif, 20, 2), (Bytes{0x00, 0x02}));
  EXPECT_EQ(slice(aif, 22, 4), (Bytes{0x00, 0x00, 0x03, 0xE8}));
  EXPECT_EQ(slice(aif, 28, 10), (Bytes{0x40, 0x0E, 0xBB, 0x80, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(slice(aif, 42, 4), (Bytes{0x00, 0x00, 0x0F, 0xA8}));
}

// Frames are (f, −f). Starting at byte 2 with mode 1 takes only the right channel, giving 1000
// one-channel samples 0, −1, −2, … in 2044 bytes.
TEST_F(WaveWriterTest, OneChannelOfStereo) {
  Samples frames;
  for (int f = 0; f < 1000; ++f) {
    frames.push_back(int16_t(f));
    frames.push_back(int16_t(-f));
  }
  setSample(frames, 2);
  analysis::WriteWaveFile(path("r.wav"), 2, 2000, 1);
  const Bytes wav = readWholeFile(path("r.wav"));
  ASSERT_EQ(wav.size(), 2044u);
  EXPECT_EQ(slice(wav, 22, 2), (Bytes{0x01, 0x00}));
  EXPECT_EQ(slice(wav, 40, 4), (Bytes{0xD0, 0x07, 0x00, 0x00}));
  EXPECT_EQ(pcmSamples(slice(wav, 44, 2000)), rampSamples(1000, 0, -1));

  analysis::WriteWaveFile(path("r.aif"), 2, 2000, 1);
  EXPECT_EQ(slice(readWholeFile(path("r.aif")), 54, 6),
            (Bytes{0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFE}));
}

// A worked case is 88200 at 30: the tail 20286 becomes 20284, the span 46746 becomes 46744, and
// 88200 − 20284 + 46744 = 114660. Short lengths can come out unchanged: 20 at 10 drops 4 and adds
// 4. Each case checks both the doc::SmoothPercent form and the explicit-level form.
TEST_F(WaveWriterTest, SmoothedLengths) {
  struct Case {
    int64_t length;
    uint8_t level;
    int64_t result;
  } cases[] = {
      {1000, 10, 1100}, {1000, 30, 1300}, {1000, 60, 1600}, {88200, 30, 114660},
      {40, 10, 44},     {200, 10, 220},   {20, 10, 20},     {8, 10, 8},
      {0, 30, 0},
      // 0.23 × 150 and 0.53 × 150 are exactly 34.5 and 79.5 in IEEE double: halves to even.
      {150, 30, 198},
  };
  for (const Case& c : cases) {
    doc::SmoothPercent = c.level;
    EXPECT_EQ(analysis::SmoothedLength(c.length), c.result) << c.length << " at " << int(c.level);
    EXPECT_EQ(analysis::SmoothedLength(c.length, c.level), c.result);
  }
}

// Header and audio take the one level the write uses, ticked or not.
TEST_F(WaveWriterTest, HeaderAndAudioShareTheLevel) {
  const Samples samples = rampSamples(500, 100, 11);
  setSample(samples, 1);
  doc::SmoothPercent = 10;
  // 1000 at 10 % gives 1100 data bytes, so the file is 1144 bytes.
  analysis::WriteWaveFile(path("on.wav"), 0, 1000, 1);
  const Bytes on = readWholeFile(path("on.wav"));
  EXPECT_EQ(on.size(), 1144u);
  EXPECT_EQ(slice(on, 4, 4), (Bytes{0x70, 0x04, 0x00, 0x00}));
  EXPECT_EQ(slice(on, 40, 4), (Bytes{0x4C, 0x04, 0x00, 0x00}));

  // Unticking smoothing overrides SmoothPercent 10 in both SmoothedLength and the written file.
  doc::SmoothEndPoints = false;
  EXPECT_EQ(analysis::SmoothedLength(1000), 1000);
  analysis::WriteWaveFile(path("off.wav"), 0, 1000, 1);
  EXPECT_EQ(readWholeFile(path("off.wav")), join(kMonoWavHeader, pcm16(samples, Order::Little)));
}

// Only the last extension counts, and it counts in any case. A folder named like an AIFF does not
// change the kind of a .wav inside it.
TEST_F(WaveWriterTest, NamesChooseTheKind) {
  setSample(rampSamples(20, 0, 1), 1);
  fs::create_directory(folder() / "beats.aif");
  struct Case {
    const char* name;
    const char* magic;
  } cases[] = {
      {"A.AIF", "FORM"},           {"a.aiff", "FORM"},          {"x.aif.wav", "RIFF"},
      {"beats.aif/x.aif", "FORM"}, {"beats.aif/x.wav", "RIFF"},
  };
  for (const Case& c : cases) {
    analysis::WriteWaveFile(path(c.name), 0, 40, 1);
    EXPECT_FALSE(doc::WriteFailed) << c.name;
    const Bytes file = readWholeFile(path(c.name));
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), c.magic) << c.name;
  }
  EXPECT_TRUE(analysis::isAiffName("/t/beats.aif/x.aif"));
  EXPECT_FALSE(analysis::isAiffName("/t/beats.aif/x.wav"));
  EXPECT_FALSE(analysis::isAiffName("/t/x.aiff.bak"));
}

// Under a file-size limit the write fails part way; the file that was there stays byte
// for byte and no temporary file is left. The child only writes and exits.
TEST_F(WaveWriterTest, FailedWriteLeavesTheOldFile) {
  // A file that must survive both failed writes unchanged.
  const fs::path box = folder() / "box";
  fs::create_directory(box);
  const std::string keep = (box / "keep.wav").string();
  Samples samples;
  for (int i = 0; i < 50000; ++i) samples.push_back(int16_t(i * 31));
  setSample(samples, 1);
  analysis::WriteWaveFile(keep, 0, 1000, 1);
  ASSERT_FALSE(doc::WriteFailed);
  const Bytes before = readWholeFile(keep);
  ASSERT_EQ(before.size(), 1044u);

  struct Case {
    rlim_t limit;
    int64_t length;
  } cases[] = {
      {20000, 100000},  // a write fails part way
      {5000, 10000},    // every write fits the buffer; only the final flush fails
  };
  for (const Case& c : cases) {
    // Flushes stdio first, so buffered output is not written twice by parent and child.
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The limit is set in a child, so the test runner's own file size limit is untouched.
      const rlimit limit{c.limit, c.limit};
      setrlimit(RLIMIT_FSIZE, &limit);
      // With SIGXFSZ ignored, a write past the limit returns an error instead of killing the
      // child.
      signal(SIGXFSZ, SIG_IGN);
      analysis::WriteWaveFile(keep, 0, c.length, 1);
      // _exit skips the child's destructors and exit handlers. The status reports whether
      // WriteFailed was set.
      _exit(doc::WriteFailed ? 10 : 11);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 10) << "WriteFailed was not set, limit " << c.limit;
    EXPECT_EQ(readWholeFile(keep), before);
    // Only keep.wav remains, so no temporary file was left behind.
    EXPECT_EQ(listing(box), std::set<std::string>{"keep.wav"});
  }
}

TEST_F(WaveWriterTest, RefusedTargetsAreLeftAlone) {
  setSample(rampSamples(100, 0, 1), 1);
  // A directory and a FIFO that both carry a .wav name.
  fs::create_directory(folder() / "d.wav");
  std::ofstream(folder() / "d.wav" / "inside.txt") << "x";
  ASSERT_EQ(mkfifo(path("p.wav").c_str(), 0600), 0);

  for (const char* name : {"d.wav", "p.wav"}) {
    analysis::WriteWaveFile(path(name), 0, 200, 1);
    EXPECT_TRUE(doc::WriteFailed) << name;
  }
  EXPECT_TRUE(fs::is_directory(folder() / "d.wav"));
  EXPECT_EQ(listing(folder() / "d.wav"), std::set<std::string>{"inside.txt"});
  EXPECT_TRUE(fs::is_fifo(folder() / "p.wav"));
  EXPECT_EQ(listing(folder()), (std::set<std::string>{"d.wav", "p.wav"}));

  // A path under a folder that does not exist must fail without creating that folder.
  analysis::WriteWaveFile("/nonexistent/dir/x.wav", 0, 200, 1);
  EXPECT_TRUE(doc::WriteFailed);
  EXPECT_FALSE(fs::exists("/nonexistent"));
}

// A length that ends in part of a frame is cut to whole frames: the header then counts
// exactly the audio that follows it.
TEST_F(WaveWriterTest, PartFramesAreCut) {
  setSample(rampSamples(400, 1, 1), 2);
  struct Case {
    int64_t length;
    int mode;
    uint8_t level;
    int64_t dataBytes;
  } cases[] = {
      {41, 1, 0, 40},  {43, 1, 10, 46},   // 42 at 10 %: 42 − 4 × (10 div 4) + 4 × (14 div 4)
      {162, 3, 0, 160}, {163, 3, 10, 176},  // 160 at 10 %: 160 − 36 + 52
  };
  for (const Case& c : cases) {
    doc::SmoothPercent = c.level;
    analysis::WriteWaveFile(path("part.wav"), 0, c.length, c.mode);
    const Bytes file = readWholeFile(path("part.wav"));
    ASSERT_EQ(int64_t(file.size()), 44 + c.dataBytes) << c.length;
    // The expected size field is dataBytes as two little-endian int16_t, the low half then 0. This
    // holds because every case is below 65536.
    EXPECT_EQ(slice(file, 40, 4), slice(pcm16({int16_t(c.dataBytes), 0}, Order::Little), 0, 4));
  }
}

// The 32-bit size fields would wrap; the length is refused before any file exists.
TEST_F(WaveWriterTest, DataTooLongForTheHeaderIsRefused) {
  struct Case {
    int64_t length;
    uint8_t level;
  } cases[] = {
      {0xFFFFFFFFll - 45, 0},
      {0xFFFFFFFFll - 46 - 1000, 30},  // the range fits, its smoothed output does not
  };
  // Each length is tried as both WAV and AIFF. Neither may leave a file.
  for (const Case& c : cases) {
    for (const char* name : {"big.wav", "big.aif"}) {
      doc::SmoothPercent = c.level;
      analysis::WriteWaveFile(path(name), 0, c.length, 1);
      EXPECT_TRUE(doc::WriteFailed) << c.length;
      EXPECT_FALSE(fs::exists(path(name)));
    }
  }
}

TEST_F(WaveWriterTest, FailedAudioWriteThenGoodWrite) {
  setSample(rampSamples(4000, 0, 5), 1);
  // On Linux, /dev/full opens for writing but every write fails for lack of space.
  QFile full("/dev/full");
  ASSERT_TRUE(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
  analysis::DeviceSink sink(full);
  analysis::WriteSmoothedData(0, sink, 0, 1, 1, false, 8000);
  EXPECT_TRUE(doc::WriteFailed);
  // The failed pass still releases the smoother, so the next write can take it.
  EXPECT_FALSE(analysis::WaveSmoother.Busy);

  analysis::WriteWaveFile(path("good.aif"), 0, 8000, 1);
  // A new WriteWaveFile starts with WriteFailed cleared, so the earlier failure does not carry
  // over.
  EXPECT_FALSE(doc::WriteFailed);
  EXPECT_EQ(readWholeFile(path("good.aif")).size(), 8054u);
}

// A bank writer puts several segments through one flag: a good segment after a failed
// one must not hide the failure.
TEST_F(WaveWriterTest, SmoothedDataKeepsAnEarlierFailure) {
  const Samples samples = rampSamples(100, 7, 7);
  setSample(samples, 1);
  doc::WriteFailed = true;
  VectorSink sink;
  analysis::WriteSmoothedData(0, sink, 0, 1, 1, false, 200);
  EXPECT_TRUE(doc::WriteFailed);
  EXPECT_EQ(sink.bytes, pcm16(samples, Order::Little));
  // The smoother was held during every write.
  EXPECT_EQ(sink.busySeen, std::set<bool>{true});
  EXPECT_FALSE(analysis::WaveSmoother.Busy);
}

// A second pass must not run over the smoother while another owns it.
TEST_F(WaveWriterTest, BusySmootherIsNotShared) {
  setSample(rampSamples(100, 0, 1), 1);
  analysis::WaveSmoother.Busy = true;
  VectorSink sink;
  // A pass that finds Busy already set writes nothing, returns false, and leaves the flag to its
  // owner.
  EXPECT_FALSE(analysis::copySmoothedData(0, sink, 0, 1, 1, false, 200));
  EXPECT_TRUE(sink.bytes.empty());
  EXPECT_TRUE(analysis::WaveSmoother.Busy);  // still the owner's
  analysis::WaveSmoother.Busy = false;

  analysis::WriteWaveFile(path("later.wav"), 0, 200, 1);
  EXPECT_FALSE(doc::WriteFailed);
}

}  // namespace
