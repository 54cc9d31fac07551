// Every file of a table of writes, read back by outside readers (soxi, sox and Python's
// wave and aifc modules) and by our own reader: all must see the format and the samples
// we meant.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <string>
#include <vector>

#include "SmootherScenarios.h"
#include "analysis/Document.h"
#include "analysis/WavParser.h"
#include "analysis/WaveWriter.h"
#include "support/OutsideTools.h"
#include "support/PcmBytes.h"
#include "support/WaveFixtures.h"

using analysis::WaveFormat;
using smoother_scenarios::Samples;
using fixtures::Order;
using fixtures::pcm16;
using testing_support::Bytes;

namespace {

// The formula by hand, halves to even.
int64_t expectedTail(int64_t length) {
  // Rounds 0.23 × length with std::nearbyint, which halves to even in the default rounding mode,
  // then truncates down to a multiple of 4. For example, length 2048 gives 471.04, which rounds to
  // 471 and truncates to 468.
  return 4 * (int64_t(std::nearbyint(0.23 * double(length))) / 4);
}
// Level 0 leaves the length unchanged, and length 0 gives 0 at any level. Otherwise the tail is
// replaced by a span of (level + 23) % of the length, also cut to a multiple of 4. For example,
// 1000 at level 10 gives 1000 − 228 + 328 = 1100.
int64_t expectedDataBytes(int64_t length, int level) {
  if (level == 0) return length;
  const int64_t span = 4 * (int64_t(std::nearbyint((level + 23) / 100.0 * double(length))) / 4);
  return length - expectedTail(length) + span;
}

// What one written file must look like to every reader. It holds the expected audio byte count and
// the bytes the audio must start with. Those bytes are little-endian for both kinds, so AIFF
// readers' output is swapped before comparing.
struct Written {
  std::string label;
  std::string path;
  bool aiff = false;
  int channels = 1;
  uint32_t rate = 0;
  int64_t dataBytes = 0;
  Bytes plain;  // the bytes the file must begin with, little-endian
};

// An empty prefix always matches. A buffer shorter than the prefix never does, so std::equal
// cannot read past its end.
bool startsWith(const Bytes& all, const Bytes& prefix) {
  return all.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), all.begin());
}

// sox takes an AIFF's empty SSND chunk for a missing one; python3 checks those files.
bool soxReads(const Written& w) { return !(w.aiff && w.dataBytes == 0); }

// The files sox can read checked with soxi and sox, then all with one run of python3.
void checkWithOutsideReaders(const std::vector<Written>& files) {
  // An empty string means sox is present. Otherwise the string is the reason given in the skip
  // message at the end.
  const std::string soxMissing = testing_support::soxMissing();
  // Indexed like files. Only the files sox reads get an entry; the rest stay empty and are never
  // compared.
  std::vector<Bytes> soxData(files.size());
  if (soxMissing.empty()) {
    // Maps each position in the sox results back to its index in files.
    std::vector<size_t> readable;
    std::vector<std::string> soxPaths;
    for (size_t i = 0; i < files.size(); ++i) {
      if (!soxReads(files[i])) continue;
      readable.push_back(i);
      soxPaths.push_back(files[i].path);
    }
    // Reads every path in one call; its results are indexed by position in soxPaths. Any
    // unreadable file fails the whole check.
    const auto infos = testing_support::soxInfo(soxPaths);
    ASSERT_TRUE(infos.has_value()) << "soxi could not read every file";
    const auto samples = testing_support::soxSamples(soxPaths);
    for (size_t k = 0; k < readable.size(); ++k) {
      const Written& w = files[readable[k]];
      SCOPED_TRACE(w.label);
      const auto& info = (*infos)[k];
      EXPECT_EQ(info.rate, w.rate);
      EXPECT_EQ(info.channels, w.channels);
      EXPECT_EQ(info.bits, 16);
      // A 16-bit sample is 2 bytes, so the frame count is the data bytes divided by 2 × channels.
      EXPECT_EQ(info.samples, w.dataBytes / (2 * w.channels));
      ASSERT_TRUE(samples[k].has_value());
      Bytes& data = soxData[readable[k]];
      data = testing_support::toBytes(*samples[k]);
      EXPECT_EQ(int64_t(data.size()), w.dataBytes);
      EXPECT_TRUE(startsWith(data, w.plain));
    }
  }

  std::vector<std::string> paths;
  for (const Written& w : files) paths.push_back(w.path);
  // One python3 run covers every file, including the AIFFs that sox is not given.
  const auto python = testing_support::pythonWaveInfo(paths);
  // An error fails the test. A skip reason only means python3 could not check, and the test is
  // skipped at the end.
  ASSERT_TRUE(python.error.empty()) << python.error;
  if (python.skipReason.empty()) {
    ASSERT_EQ(python.files.size(), files.size());
    for (size_t i = 0; i < files.size(); ++i) {
      const Written& w = files[i];
      const auto& p = python.files[i];
      SCOPED_TRACE(w.label);
      EXPECT_EQ(p.nchannels, w.channels);
      EXPECT_EQ(p.sampwidth, 2);
      EXPECT_EQ(p.framerate, int(w.rate));
      EXPECT_EQ(p.nframes, w.dataBytes / (2 * w.channels));
      // AIFF frames are swapped so they compare with the little-endian plain bytes and with the
      // sox data.
      const Bytes frames = w.aiff ? fixtures::swapped16(testing_support::toBytes(p.frames))
                                  : testing_support::toBytes(p.frames);
      EXPECT_EQ(int64_t(frames.size()), w.dataBytes);
      EXPECT_TRUE(startsWith(frames, w.plain));
      // Uses the same condition that filled soxData, so an empty entry is never compared.
      if (soxMissing.empty() && soxReads(w)) {
        EXPECT_EQ(frames, soxData[i]);  // the two readers agree
      }
    }
  }
  // The skip comes last so that whichever reader is present has already checked every file.
  if (!soxMissing.empty() || !python.skipReason.empty())
    GTEST_SKIP() << soxMissing << " " << python.skipReason;
}

// Our own reader loads each file back sample-exact; with no whole frame it refuses it.
void checkWithReader(const std::vector<Written>& files) {
  for (const Written& w : files) {
    SCOPED_TRACE(w.label);
    // The code treats 0 as loadable; a file with no whole frame must come back as 2.
    const int checked = analysis::CheckWaveFile(w.path);
    if (w.dataBytes == 0) {
      EXPECT_EQ(checked, 2);
      continue;
    }
    ASSERT_EQ(checked, 0);
    // ReadSampleFile takes no path and loads the file named by doc::CurrentFile into the
    // document's globals.
    doc::CurrentFile = w.path;
    ASSERT_NO_THROW(analysis::ReadSampleFile());
    const Bytes file = fixtures::readWholeFile(w.path);
    // As this writer lays files out, the audio follows a 44-byte WAV header or a 54-byte AIFF
    // header.
    const Bytes audio(file.begin() + (w.aiff ? 54 : 44), file.end());
    // The loaded stream is little-endian for both kinds, so the AIFF file's big-endian bytes are
    // swapped before comparing.
    const Bytes loaded(doc::SampleStream.data(), doc::SampleStream.data() + doc::SampleSize);
    EXPECT_EQ(loaded, w.aiff ? fixtures::swapped16(audio) : audio);
    EXPECT_TRUE(startsWith(loaded, w.plain));
    EXPECT_EQ(doc::SampleRate, w.rate);
    EXPECT_EQ(doc::SampleChannels, w.channels);
  }
}

class WaveWriterOutsideTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  // The doc globals outlive each test, so the values the reader set are put back for the next
  // test.
  void TearDown() override {
    doc::SampleStream.clear();
    doc::SampleSize = 0;
    doc::SampleRate = 44100;
    doc::SampleChannels = 1;
    doc::CurrentFile.clear();
  }
  std::string path(const std::string& name) const {
    return (dir_.path() + "/" + QString::fromStdString(name)).toStdString();
  }
  // Sets only the stream and its size. Rate and channels come from the WaveFormat passed to each
  // write.
  static void setSample(const Samples& samples) {
    const Bytes bytes = pcm16(samples, Order::Little);
    doc::SampleStream.clear();
    doc::SampleStream.writeAt(0, bytes.data(), int64_t(bytes.size()));
    doc::SampleSize = int64_t(bytes.size());
  }

 private:
  QTemporaryDir dir_;
};

// One way to take audio from the source. Mode 3 writes two channels and mode 1 writes one. start
// is a byte offset: "right" begins at byte 2, the first right sample, and takes every second
// sample.
struct Pick {
  const char* name;
  uint16_t sourceChannels;
  int mode;
  int64_t start;
  int every;  // take every n-th source sample from start
};

TEST_F(WaveWriterOutsideTest, TableOfWrites) {
  Samples source;
  // Pseudo-random samples, enough for the longest pick. "right" at length 600000 reads up to index
  // 1 + 2 × 299999 = 599999.
  for (uint32_t i = 0; i < 600002; ++i) source.push_back(int16_t((i * 2654435761u) >> 16));
  setSample(source);

  const Pick picks[] = {{"mono", 1, 1, 0, 1},
                        {"stereo", 2, 3, 0, 1},
                        {"left", 2, 1, 0, 2},
                        {"right", 2, 1, 2, 2}};
  // Picked by files.size() % 5, so the rates rotate through the table.
  const uint32_t rates[] = {8000, 22050, 44100, 48000, 96000};
  const int levels[] = {0, 10, 30, 60};
  // The last one, at levels 0 and 30, longer than the writer's conversion blocks
  // (256 KiB) twice over.
  const int64_t lengths[] = {0, 40, 2044, 2048, 2052, 100000, 600000};

  std::vector<Written> files;
  for (const Pick& pick : picks) {
    for (const bool aiff : {false, true}) {
      for (const int level : levels) {
        for (const int64_t length : lengths) {
          // Lengths over 100000 are written only at levels 0 and 30, which keeps the table's file
          // count down.
          if (length > 100000 && level % 30 != 0) continue;
          Written w;
          w.aiff = aiff;
          w.rate = rates[files.size() % 5];
          w.channels = pick.mode == 3 ? 2 : 1;
          w.dataBytes = expectedDataBytes(length, level);
          w.label = std::string(pick.name) + (aiff ? " aiff" : " wav") + " level " +
                    std::to_string(level) + " length " + std::to_string(length) + " rate " +
                    std::to_string(w.rate);
          // A running index keeps every file name distinct.
          w.path = path("t" + std::to_string(files.size()) + (aiff ? ".aif" : ".wav"));
          // Only the part before the smoothed tail is unchanged source. For example, 2048 at level
          // 10 keeps 2048 − 468 = 1580 bytes, or 790 samples.
          const int64_t plainBytes = level == 0 ? length : length - expectedTail(length);
          Samples plain;
          for (int64_t n = 0; n < plainBytes / 2; ++n)
            plain.push_back(source[size_t(pick.start / 2 + n * pick.every)]);
          w.plain = pcm16(plain, Order::Little);

          const WaveFormat format{w.rate, 16, pick.sourceChannels};
          // The format and level are given explicitly, so the write does not depend on doc's rate,
          // channels or smoothing settings.
          ASSERT_TRUE(analysis::WriteWaveFile(w.path, pick.start, length, pick.mode, format,
                                              uint8_t(level)))
              << w.label;
          files.push_back(std::move(w));
        }
      }
    }
  }
  checkWithOutsideReaders(files);
  checkWithReader(files);
}

// The hand-worked smoother scenarios, through the writer and back out of outside readers.
TEST_F(WaveWriterOutsideTest, SmoothedScenarios) {
  std::vector<Written> files;
  for (const auto& sc : smoother_scenarios::allScenarios()) {
    const auto& s = sc.setup;
    setSample(sc.source);
    // The source has two channels when the output is stereo or when one channel is taken at stride
    // 2.
    const uint16_t sourceChannels = s.outChannels == 2 || s.stride == 2 ? 2 : 1;
    for (const bool aiff : {false, true}) {
      Written w;
      w.aiff = aiff;
      w.rate = 22050;
      w.channels = s.outChannels;
      w.plain = pcm16(sc.expected, Order::Little);
      // The whole expected output is the plain prefix, so every byte of each file is checked.
      w.dataBytes = int64_t(w.plain.size());
      w.label = std::string(sc.name) + (aiff ? " aiff" : " wav");
      // Every scenario gets its own file: the outside readers run once at the end.
      w.path = path("s" + std::to_string(files.size()) + (aiff ? ".aiff" : ".wav"));
      const WaveFormat format{w.rate, 16, sourceChannels};
      // The length passed scales with the output channels, and stereo output uses mode 3.
      ASSERT_TRUE(analysis::WriteWaveFile(w.path, s.start, s.length * s.outChannels,
                                          s.outChannels == 2 ? 3 : 1, format,
                                          uint8_t(s.percent)))
          << w.label;
      files.push_back(std::move(w));
    }
  }
  checkWithOutsideReaders(files);
  checkWithReader(files);
}

}  // namespace
