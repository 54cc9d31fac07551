/*
 * Tests hit finding on generated PCM, both stage by stage and through analyseDocument. Stages runs
 * the steps in the order a run uses them: detection, three refining steps where the level from the
 * pair-and-walk step feeds the zero-crossing step, then sort, sentinels, strength and noise
 * scaling. Positions are byte offsets, and slots 0 and count+1 receive disabled sentinels at 0 and
 * at the sample size in bytes. Other tests cover the table limit of 8192 points and the overflow
 * flag, 16-bit wrap in pre-emphasis, window sizes at very low rates, clamping at the sample end,
 * and whether a source read in place gives the same points as one read by copying.
 */
#include <gtest/gtest.h>

#include <vector>

#include "SampleFixture.h"
#include "analysis/Document.h"
#include "analysis/HitFinder.h"
#include "analysis/HitFinderStages.h"
#include "analysis/PointSort.h"

namespace {

using analysis::SampleView;
using testing_support::Pcm;

// Slots 1..count only, leaving out both sentinels.
std::vector<uint32_t> positions(const doc::PointTable& points, int32_t count) {
  std::vector<uint32_t> out;
  for (int32_t n = 1; n <= count; ++n) out.push_back(points[size_t(n)].Position);
  return out;
}

// The stages one by one, as the run does them.
struct Stages {
  // stream is declared before view, so it is built first and the view can refer to it; that
  // declaration order must be kept.
  Stages(const Pcm& pcm, uint32_t rate)
      : stream(pcm.stream()), view(stream, pcm.bytes(), pcm.channels), rate(rate) {}

  int32_t detect() {
    // 0.63 is the pre-emphasis factor, as in x - 0.63 x'.
    count = analysis::detectHits(view, settings, 0.63, points).count;
    return count;
  }
  void refine() {
    analysis::quietStep(view, rate, points, count);
    const int32_t level = analysis::quietPairsAndWalks(view, rate, points, count);
    analysis::zeroCrossing(view, rate, points, count, level);
  }
  void finish() {
    analysis::SortFoundPoints(points, count);
    analysis::writeSentinels(points, count, view.size());
    analysis::hitStrength(view, points, count);
    analysis::noiseAndScaling(view, points, count);
  }

  platform::MemoryStream stream;
  SampleView view;
  uint32_t rate;
  doc::TAnalysisSettings settings;
  doc::PointTable points{};
  int32_t count = 0;
};

// Each stage moves both points by a set amount, shown after every call. After finish they have
// strength 65533 and are enabled and unlocked, with sentinels at 0 and 88200 (44100 frames of 2
// bytes).
TEST(HitFinder, MonoBurstsStageByStage) {
  Pcm pcm(1, 44100);
  pcm.burst(10250);
  pcm.burst(30750);
  Stages s(pcm, 44100);

  ASSERT_EQ(s.detect(), 2);
  EXPECT_EQ(positions(s.points, 2), (std::vector<uint32_t>{20920, 61920}));
  analysis::quietStep(s.view, 44100, s.points, 2);
  EXPECT_EQ(positions(s.points, 2), (std::vector<uint32_t>{20440, 61440}));
  const int32_t level = analysis::quietPairsAndWalks(s.view, 44100, s.points, 2);
  EXPECT_EQ(positions(s.points, 2), (std::vector<uint32_t>{20436, 61440}));
  analysis::zeroCrossing(s.view, 44100, s.points, 2, level);
  EXPECT_EQ(positions(s.points, 2), (std::vector<uint32_t>{20498, 61498}));

  s.finish();
  for (int n : {1, 2}) {
    const doc::TPointRecord& p = s.points[size_t(n)];
    EXPECT_EQ(p.Strength, 65533) << n;
    EXPECT_EQ(p.Enabled, 1);
    EXPECT_EQ(p.Locked, 0);
    EXPECT_EQ(p.Channel, 1);
  }
  EXPECT_EQ(s.points[0].Position, 0u);
  EXPECT_EQ(s.points[0].Enabled, 0);
  EXPECT_EQ(s.points[3].Position, 88200u);
  EXPECT_EQ(s.points[3].Enabled, 0);
}

TEST(HitFinder, UnlinkedStereoKeepsEachChannelsSamples) {
  Pcm pcm(2, 44100);
  pcm.burst(10250, 0);
  pcm.burst(30750, 1);
  Stages s(pcm, 44100);

  ASSERT_EQ(s.detect(), 2);
  // Detection does not order points by position; sorting in finish puts them in order, and the
  // channel tags move with their points.
  EXPECT_EQ(positions(s.points, 2), (std::vector<uint32_t>{123842, 41840}));
  EXPECT_EQ(s.points[1].Channel, 1);
  EXPECT_EQ(s.points[2].Channel, 2);
  s.refine();
  s.finish();
  EXPECT_EQ(positions(s.points, 2), (std::vector<uint32_t>{40996, 122998}));
  EXPECT_EQ(s.points[1].Channel, 2);
  EXPECT_EQ(s.points[2].Channel, 1);
  EXPECT_EQ(s.points[1].Strength, 65533);
  EXPECT_EQ(s.points[2].Strength, 65533);
  // The end sentinel is 44100 frames of 4 bytes.
  EXPECT_EQ(s.points[3].Position, 176400u);
}

// Every point must stay inside the 16000-byte sample and on its own channel's bytes: position mod
// 4 is 2 for channel tag 1 and 0 for the other channel.
TEST(HitFinder, StereoPointsNearBothEndsStayOnTheirChannel) {
  // Hits in block 1 refine to before byte 0; the last ones walk past the end.
  Pcm pcm(2, 4000);
  for (int channel : {0, 1}) {
    pcm.burst(0, channel, 30);
    pcm.burst(205, channel, 30);
    pcm.burst(3690, channel, 30);
  }
  testing_support::openDocument(pcm, 44100);
  analysis::analyseDocument();
  const int32_t count = doc::FoundCount;
  ASSERT_GT(count, 2);
  for (int32_t n = 1; n <= count; ++n) {
    const doc::TPointRecord& p = doc::FoundPoints[size_t(n)];
    EXPECT_LT(int64_t(p.Position), doc::SampleSize) << n;
    EXPECT_EQ(p.Position % 4, p.Channel == 1 ? 2u : 0u) << n << " at " << p.Position;
  }
}

TEST(HitFinder, ShortSampleGivesOnlySentinels) {
  Pcm pcm(1, 307);  // 614 bytes: no whole pair of blocks
  testing_support::openDocument(pcm, 44100);
  // Slot 1 is set enabled first, so the test shows the run overwrites it as the disabled end
  // sentinel.
  doc::FoundPoints[1].Enabled = 1;
  analysis::analyseDocument();
  EXPECT_EQ(doc::FoundCount, 0);
  EXPECT_EQ(doc::FoundPoints[0].Position, 0u);
  EXPECT_EQ(doc::FoundPoints[1].Position, 614u);
  EXPECT_EQ(doc::FoundPoints[0].Enabled, 0);
  EXPECT_EQ(doc::FoundPoints[1].Enabled, 0);
}

// Three channels give no hits, only the end sentinel at the byte size.
TEST(HitFinder, NeitherMonoNorStereoGivesOnlySentinels) {
  Pcm pcm(3, 44100);
  for (int channel : {0, 1, 2}) pcm.burst(10250, channel);
  testing_support::openDocument(pcm, 44100);
  analysis::analyseDocument();
  EXPECT_EQ(doc::FoundCount, 0);
  EXPECT_EQ(doc::FoundPoints[1].Position, uint32_t(pcm.bytes()));
}

// Ties end up as a selection sort from the top leaves them. For example, top slot 4 (1,40) is
// swapped with slot 3 (5,30), the first strictly larger position found going down; next, slot 3
// (1,40) is swapped with slot 1 (5,10), which gives 1/40, 1/20, 5/10, 5/30.
TEST(HitFinder, SortTakesTheHighestSlotAmongEqualPositions) {
  doc::PointTable points{};
  const uint32_t pos[] = {5, 1, 5, 1};
  const int32_t strength[] = {10, 20, 30, 40};
  for (int n = 0; n < 4; ++n) {
    points[size_t(n + 1)].Position = pos[n];
    points[size_t(n + 1)].Strength = strength[n];
  }
  analysis::SortFoundPoints(points, 4);
  const std::pair<uint32_t, int32_t> expected[] = {{1, 40}, {1, 20}, {5, 10}, {5, 30}};
  for (int n = 0; n < 4; ++n) {
    EXPECT_EQ(points[size_t(n + 1)].Position, expected[n].first) << n;
    EXPECT_EQ(points[size_t(n + 1)].Strength, expected[n].second) << n;
  }
}

// Strength holds each point's starting slot, so the comparison checks the exact order of tied
// points, not just the positions.
TEST(HitFinder, SortMatchesTheSelectionSortOnManyTies) {
  // The selection sort written out, on positions with many ties.
  doc::PointTable points{};
  const int32_t count = 700;
  uint32_t state = 7;
  for (int32_t n = 1; n <= count; ++n) {
    // A linear congruential step gives the same 700 positions in 0..39 on every run.
    state = state * 1103515245u + 12345u;
    points[size_t(n)].Position = (state >> 16) % 40;
    points[size_t(n)].Strength = n;
  }
  doc::PointTable expected = points;
  for (int32_t top = count; top >= 1; --top) {
    int32_t taken = top;
    for (int32_t i = top - 1; i >= 1; --i)
      if (expected[size_t(i)].Position > expected[size_t(taken)].Position) taken = i;
    std::swap(expected[size_t(taken)], expected[size_t(top)]);
  }
  analysis::SortFoundPoints(points, count);
  for (int32_t n = 1; n <= count; ++n) ASSERT_EQ(points[size_t(n)].Strength, expected[size_t(n)].Strength) << n;
}

// Bursts every second 205-frame block from block 2 to 16400 give 8200 hits. The table keeps 8192
// and drops 8, and the last kept one is at 6717450.
TEST(HitFinder, OverflowIsReportedAndClearedByTheNextFullRun) {
  Pcm big(1, 6724206 / 2);
  for (int64_t block = 2; block <= 16400; block += 2) big.burst((block - 1) * 205);
  {
    Stages s(big, 44100);
    const analysis::Detection d = analysis::detectHits(s.view, s.settings, 0.63, s.points);
    EXPECT_EQ(d.count, 8192);
    EXPECT_EQ(d.dropped, 8);
    EXPECT_EQ(s.points[8192].Position, 6717450u);
  }

  doc::clearFoundOverflow();
  const uint32_t raises = doc::FoundOverflowRaises;
  testing_support::openDocument(big, 44100);
  analysis::analyseDocument();
  EXPECT_EQ(doc::FoundCount, 8192);
  EXPECT_TRUE(doc::FoundOverflow);
  EXPECT_EQ(doc::FoundOverflowRaises, raises + 1);
  EXPECT_EQ(doc::FoundPoints[8193].Position, uint32_t(big.bytes()));

  // A second run over the same sample raises it again: the display warns once more.
  analysis::analyseDocument();
  EXPECT_EQ(doc::FoundOverflowRaises, raises + 2);

  // A refining run keeps the flag as it was.
  doc::RefineOnly = true;
  analysis::analyseDocument();
  EXPECT_TRUE(doc::FoundOverflow);
  EXPECT_FALSE(doc::RefineOnly);

  Pcm small(1, 44100);
  small.burst(10250);
  small.burst(30750);
  testing_support::openDocument(small, 44100);
  analysis::analyseDocument();
  EXPECT_EQ(doc::FoundCount, 2);
  // A full run that fits clears the flag.
  EXPECT_FALSE(doc::FoundOverflow);
}

TEST(HitFinder, PreEmphasisWrapsAtSixteenBits) {
  // A full-scale square: x - 0.63 x' leaves 16 bits and wraps, so the block's range stays
  // well below what the same square would give unwrapped, and no hit is seen.
  Pcm pcm(1, 400);  // one detection block
  // Full-scale alternating samples across the first 205 frames, one detection block.
  for (int64_t f = 0; f < 205; ++f) pcm.at(f) = f % 2 == 0 ? -32768 : 32767;
  Stages s(pcm, 44100);
  EXPECT_EQ(s.detect(), 0);
  // A quieter square does not wrap and is a hit.
  for (int64_t f = 0; f < 205; ++f) pcm.at(f) = f % 2 == 0 ? -20000 : 20000;
  Stages quieter(pcm, 44100);
  EXPECT_EQ(quieter.detect(), 1);
}

TEST(HitFinder, NoiseLouderThanTheHitGivesANegativeStrength) {
  Pcm pcm(1, 2000);
  pcm.burst(400);  // inside frames -700..-201 of the point at frame 1000
  Stages s(pcm, 44100);
  s.points[1].Position = 2000;
  s.points[1].Strength = 1000;
  s.points[2].Position = 2100;
  s.points[2].Strength = 0;  // counts as 1; its noise window holds the burst too
  // Only the noise step runs here, on two points set by hand.
  analysis::noiseAndScaling(s.view, s.points, 2);
  EXPECT_EQ(s.points[1].Strength, -2553312);     // Round(-39000 / 1001 * 65535)
  EXPECT_EQ(s.points[2].Strength, -1310667232);  // Round(-39999 / 2 * 65535), half to even
}

// Window sizes keep a floor: the quiet step is at least 1 frame and stage windows at least 4, even
// at rate 0, while 48000 Hz gives 261.
TEST(HitFinder, VeryLowRatesKeepWindowsUsable) {
  EXPECT_EQ(analysis::quietStepFrames(1102), 1);
  EXPECT_EQ(analysis::quietStepFrames(0), 1);
  EXPECT_EQ(analysis::stageFrames(192, 804), 4);
  EXPECT_EQ(analysis::stageFrames(192, 803), 4);
  EXPECT_EQ(analysis::stageFrames(192, 0), 4);
  EXPECT_EQ(analysis::stageFrames(240, 48000), 261);

  Pcm pcm(1, 4410);
  pcm.burst(1025);
  for (uint32_t rate : {1102u, 0u}) {
    testing_support::openDocument(pcm, rate);
    analysis::analyseDocument();
    if (rate == 0) continue;  // only that it runs
    ASSERT_EQ(doc::FoundCount, 1);
    EXPECT_EQ(doc::FoundPoints[1].Position, 2480u);
    EXPECT_EQ(doc::FoundPoints[1].Strength, 0);
  }
  Stages s(pcm, 1102);
  ASSERT_EQ(s.detect(), 1);
  EXPECT_EQ(s.points[1].Position, 2470u);
}

// On silence, zeroCrossing with level 0 walks 448 frames forward and is clamped to the last frame
// of the point's channel. For example, 10 + 448 × 2 = 906 stays inside the mono 2000-byte sample,
// while 1960 would pass the end and becomes 1998.
TEST(HitFinder, PositionsPastTheEndStayOnTheLastFrameOfTheirChannel) {
  // Over silence stage 4 walks forward 448 frames, here past the end.
  struct Case {
    int channels;
    uint32_t position;
    uint32_t expected;
  } cases[] = {{1, 1960, 1998}, {2, 3922, 3998}, {2, 3920, 3996}, {1, 10, 906}};
  for (const Case& c : cases) {
    Pcm pcm(c.channels, 1000);
    Stages s(pcm, 44100);
    s.points[1].Position = c.position;
    analysis::zeroCrossing(s.view, 44100, s.points, 1, 0);
    EXPECT_EQ(s.points[1].Position, c.expected) << c.channels << " " << c.position;
  }
  const platform::MemoryStream stereo = Pcm(2, 1000).stream();
  const SampleView view(stereo, 4000, 2);
  // keepInSample keeps the byte's place within its 4-byte frame: -6 becomes 2, -8 becomes 0, and
  // 4006 becomes 3996 + 2 = 3998.
  EXPECT_EQ(analysis::keepInSample(view, -6), 2);
  EXPECT_EQ(analysis::keepInSample(view, -8), 0);
  EXPECT_EQ(analysis::keepInSample(view, 4006), 3998);
}

// The same bytes, reachable only through readAt: what the view does with a source it
// cannot read in place.
class CopyingSource final : public platform::SampleSource {
 public:
  explicit CopyingSource(const platform::MemoryStream& stream) : stream_(stream) {}
  int64_t readAt(int64_t offset, void* dst, int64_t n) const override {
    return stream_.readAt(offset, dst, n);
  }
  int64_t size() const override { return stream_.size(); }

 private:
  const platform::MemoryStream& stream_;
};

TEST(HitFinder, InPlaceReadingFindsWhatCopyingFinds) {
  // Loops with hits at both edges, noise throughout, a view shorter than its stream and an
  // odd length: every window near an edge leaves the in-place road.
  struct Case {
    const char* name;
    int channels;
    int64_t frames;
    int64_t viewTrim;  // bytes of the stream the view leaves out at the end
    uint32_t seed;     // 0: bursts on silence
  } cases[] = {{"mono bursts", 1, 30000, 0, 0},    {"stereo bursts", 2, 30000, 0, 0},
               {"mono noise", 1, 50001, 0, 7},     {"stereo noise", 2, 40000, 0, 11},
               {"stereo, view cut", 2, 30000, 1000, 0}, {"mono, odd cut", 1, 20000, 3, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pcm pcm(c.channels, c.frames);
    if (c.seed != 0) pcm.noise(c.seed);
    // Bursts near the start, in the middle and near the end, 37 frames later on each further
    // channel, so windows reach both edges.
    for (int64_t f : {int64_t(5), int64_t(4100), int64_t(12000), c.frames - 150})
      for (int ch = 0; ch < c.channels; ++ch) pcm.burst(f + 37 * ch, ch);
    const platform::MemoryStream stream = pcm.stream();
    ASSERT_NE(stream.bytesInPlace(), nullptr);
    const CopyingSource copying(stream);
    ASSERT_EQ(copying.bytesInPlace(), nullptr);
    const int64_t size = pcm.bytes() - c.viewTrim;

    doc::PointTable inPlace{};
    doc::PointTable copied{};
    const doc::TAnalysisSettings settings;
    const auto a = analysis::findHits(SampleView(stream, size, c.channels), 44100, settings,
                                      0.63, false, inPlace, 0);
    const auto b = analysis::findHits(SampleView(copying, size, c.channels), 44100, settings,
                                      0.63, false, copied, 0);
    ASSERT_EQ(a.count, b.count);
    ASSERT_GT(a.count, 0);
    // Slots 0 to count+1 are compared, so both sentinels must match as well.
    for (int32_t n = 0; n <= a.count + 1; ++n) {
      SCOPED_TRACE(n);
      EXPECT_EQ(inPlace[size_t(n)].Position, copied[size_t(n)].Position);
      EXPECT_EQ(inPlace[size_t(n)].Channel, copied[size_t(n)].Channel);
      EXPECT_EQ(inPlace[size_t(n)].Strength, copied[size_t(n)].Strength);
      EXPECT_EQ(inPlace[size_t(n)].Enabled, copied[size_t(n)].Enabled);
    }
  }
}

}  // namespace
