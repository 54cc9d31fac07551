// Long stereo files of drum hits through the window: loaded, analysed as after every
// load, with the two channels' points merged into one list. The points in use must be
// those of the same sound analysed as a mono file, however long the file is.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QSlider>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "analysis/Document.h"
#include "analysis/HitFinder.h"
#include "analysis/SampleView.h"
#include "analysis/Sensitivity.h"
#include "support/MainFormFixture.h"
#include "platform/MemoryStream.h"
#include "support/Settle.h"
#include "support/WaveFixtures.h"

namespace editor_testing {
namespace {

constexpr uint32_t kRate = 44100;
constexpr int64_t kTenMs = kRate / 100;  // frames

constexpr int64_t kKick = 4410;  // frames of each kick, the last ones all but silent

// A mono drum track: kicks (a low sine with a noisy attack, dying away within 50 ms) at
// known frames 200 ms to 1 s apart on digital silence. Most gaps are short: shorter than
// two pixels of a minute's whole-sample view in the window as it opens (some 520 pixels).
struct DrumTrack {
  int64_t frames = 0;
  std::vector<int64_t> hits;   // first frame of each kick
  std::vector<int16_t> kicks;  // the samples of each kick, one after the other
};

DrumTrack drumTrack(int64_t frames) {
  DrumTrack track;
  track.frames = frames;
  uint32_t state = 20261216;
  const auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  for (int64_t at = kRate / 2; at + kKick < frames;) {
    track.hits.push_back(at);
    for (int64_t k = 0; k < kKick; ++k) {
      const double noise = double(int32_t(next() % 4096) - 2048) * 3.0;
      const double tone = 12000.0 * std::sin(2 * std::numbers::pi * 120.0 * double(k) / kRate);
      track.kicks.push_back(int16_t(std::exp(-double(k) / 300.0) * (tone + noise)));
    }
    // 200 ms plus up to 800 ms, skewed towards the short gaps.
    const double u = double(next() % 10000) / 10000.0;
    at += 20 * kTenMs + int64_t(double(80 * kTenMs) * u * u * u);
  }
  return track;
}

// The track as little-endian bytes, each sample on every channel, and `padding` zero
// bytes after them. Only the kicks are written: the silence between them is zero already.
fixtures::Bytes pcmBytes(const DrumTrack& track, int channels, size_t padding = 0) {
  const size_t frameBytes = size_t(channels) * 2;
  fixtures::Bytes bytes(size_t(track.frames) * frameBytes + padding, 0);
  const int16_t* kick = track.kicks.data();
  for (const int64_t hit : track.hits) {
    uint8_t* out = bytes.data() + size_t(hit) * frameBytes;
    for (int64_t k = 0; k < kKick; ++k, ++kick)
      for (int c = 0; c < channels; ++c) {
        *out++ = uint8_t(uint16_t(*kick) & 0xFF);
        *out++ = uint8_t(uint16_t(*kick) >> 8);
      }
  }
  return bytes;
}

// The track as a stereo WAV: the header with the data's size, then the data, written
// as it is made rather than copied into one image.
void writeStereoWav(const std::string& path, const DrumTrack& track) {
  const fixtures::Bytes data = pcmBytes(track, 2);
  const uint32_t size = uint32_t(data.size());
  const fixtures::Bytes header = fixtures::riffImage(
      {fixtures::fmtChunk({.channels = 2}), fixtures::Chunk("data", {}, size)}, "WAVE",
      4 + (8 + 16) + 8 + size);
  fixtures::writeFile(path, header);
  std::ofstream file(path, std::ios::binary | std::ios::app);
  file.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
  ASSERT_TRUE(file) << "cannot write " << path;
}

// The frames of the points in use.
std::vector<int64_t> pointsInUse() {
  std::vector<int64_t> frames;
  const int64_t frameBytes = 2 * int64_t(doc::SampleChannels);
  for (int32_t i = 1; i <= doc::SegmentCount; ++i)
    frames.push_back(int64_t(doc::SegmentPoints[size_t(i)].Position) / frameBytes);
  return frames;
}

// The points in use of the mono file at the same threshold, by the hit finder itself.
std::vector<int64_t> monoPointsInUse(const DrumTrack& track) {
  const int64_t size = track.frames * 2;
  platform::MemoryStream stream;
  stream.assign(pcmBytes(track, 1, 64));  // with the pad the load leaves after the samples
  const analysis::SampleView view(stream, size, 1);
  auto found = std::make_unique<doc::PointTable>();
  auto used = std::make_unique<doc::PointTable>();
  const analysis::HitFinderResult result = analysis::findHits(
      view, kRate, doc::TAnalysisSettings{}, doc::PreEmphasis, false, *found, 0);
  const int32_t count =
      analysis::filterPoints(*found, result.count, doc::Threshold, true, size, *used);
  std::vector<int64_t> frames;
  for (int32_t i = 1; i <= count; ++i) frames.push_back(int64_t((*used)[size_t(i)].Position) / 2);
  return frames;
}

int64_t distanceToNearest(const std::vector<int64_t>& sorted, int64_t frame) {
  const auto after = std::lower_bound(sorted.begin(), sorted.end(), frame);
  int64_t best = INT64_MAX;
  if (after != sorted.end()) best = *after - frame;
  if (after != sorted.begin()) best = std::min(best, frame - *std::prev(after));
  return best;
}

// Every hit has exactly one point within 10 ms of it (the refining stages leave a kick's
// point on the silence just before it), and no point lies anywhere else.
void expectOnePointPerHit(const std::vector<int64_t>& points, const std::vector<int64_t>& hits) {
  EXPECT_EQ(points.size(), hits.size());
  size_t matched = 0;
  for (const int64_t hit : hits) {
    const auto first = std::lower_bound(points.begin(), points.end(), hit - kTenMs);
    const auto end = std::upper_bound(points.begin(), points.end(), hit + kTenMs);
    if (end - first == 1) ++matched;
  }
  EXPECT_EQ(matched, hits.size()) << "kicks with exactly one point";
}

struct Length {
  const char* name;
  int64_t seconds;
};
void PrintTo(const Length& length, std::ostream* out) { *out << length.name; }

// One process a length under ctest: the ten minutes take the longest by far.
class LongStereo : public editor_testing::LoadingFixture,
                   public testing::WithParamInterface<Length> {
 protected:
  // The track as a stereo file with the same samples on both channels, opened from the
  // command line and analysed.
  std::unique_ptr<TMainForm> openStereo(const DrumTrack& track) {
    const std::string path = fixtures::scratchPath("drums.wav");
    writeStereoWav(path, track);
    auto window = startWindow({"brackenloop", QString::fromStdString(path)});
    testing_support::settleLoadAndAnalysis();
    return window;
  }
  static void sliderToTheTop(TMainForm& window) {
    auto* slider = window.findChild<QSlider*>("TrackBar1");
    ASSERT_TRUE(slider);
    slider->setValue(analysis::kSliderMax);
    QApplication::processEvents();
    ASSERT_EQ(analysis::sensitivityPercent(doc::Threshold), 100);
  }
};

TEST_P(LongStereo, KeepsTheHitsOfTheSameSoundInMono) {
  const DrumTrack track = drumTrack(GetParam().seconds * kRate);
  ASSERT_LE(track.hits.size(), 3500u) << "both channels' points must fit the table";
  const auto window = openStereo(track);
  ASSERT_TRUE(doc::FileLoaded);
  ASSERT_EQ(doc::SampleChannels, 2);
  ASSERT_TRUE(doc::StereoLinked);
  ASSERT_FALSE(doc::FoundOverflow);
  ASSERT_NO_FATAL_FAILURE(sliderToTheTop(*window));

  const std::vector<int64_t> mono = monoPointsInUse(track);
  // The track is one the hit finder reads well: in mono, a point for every kick.
  expectOnePointPerHit(mono, track.hits);

  const std::vector<int64_t> stereo = pointsInUse();
  EXPECT_NEAR(double(stereo.size()), double(mono.size()), 0.01 * double(mono.size()));
  size_t near = 0;
  for (const int64_t frame : stereo) near += distanceToNearest(mono, frame) <= kTenMs;
  EXPECT_EQ(near, stereo.size()) << "points within 10 ms of a mono point";

  // Apart and linked again: one point per kick, as before.
  const int32_t linked = doc::FoundCount;
  window->action("LR2")->trigger();  // "L / R"
  ASSERT_FALSE(doc::StereoLinked);
  EXPECT_EQ(doc::FoundCount, 2 * linked);
  window->action("LR1")->trigger();  // "L + R"
  ASSERT_TRUE(doc::StereoLinked);
  QApplication::processEvents();
  expectOnePointPerHit(pointsInUse(), track.hits);
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongStereo,
                         testing::Values(Length{"OneMinute", 60}, Length{"TwoAndAHalfMinutes", 150},
                                         Length{"TenMinutes", 600}),
                         [](const testing::TestParamInfo<Length>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace editor_testing
