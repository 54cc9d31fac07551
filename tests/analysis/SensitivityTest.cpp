/*
 * Drives the sensitivity slider, the point filter and the sensitivity dialog against the recording
 * host. A slider position becomes doc::Threshold and a percentage label. filterPoints copies the
 * points that pass into a 1-based segment table closed by the end position. The dialog's text is
 * parsed to a percentage that moves the slider. The burst case runs the whole chain, from
 * analyseDocument through TrackBar1Change to rebuildSegmentPoints.
 */
#include <gtest/gtest.h>

#include "HostFixture.h"
#include "SampleFixture.h"
#include "analysis/Document.h"
#include "analysis/HitFinder.h"
#include "analysis/Sensitivity.h"

namespace {

using Sensitivity = testing_support::HostTest;

TEST_F(Sensitivity, SliderSetsThresholdAndPercentage) {
  // In every case the threshold is 65534 minus the position: 327 gives 65207, and 65535 gives -1.
  struct Case {
    int position;
    int32_t threshold;
    const char* label;
  } cases[] = {{0, 65534, "0%"},       {326, 65208, "0%"},   {327, 65207, "1%"},
               {32767, 32767, "50%"}, {65535, -1, "100%"}};
  doc::SegmentCount = 0;
  for (const Case& c : cases) {
    host.calls().clear();
    host.sliderPosition_ = c.position;
    analysis::TrackBar1Change();
    EXPECT_EQ(doc::Threshold, c.threshold) << c.position;
    EXPECT_EQ(host.calls(), (std::vector<std::string>{
                                std::string("setSensitivityLabel(") + c.label + ")",
                                "paintWaveform()"}));
  }
  // With a segment in the table, a slider change also enables the PopUpZts command.
  doc::SegmentCount = 1;
  analysis::TrackBar1Change();
  EXPECT_TRUE(host.recorded("setCommandEnabled(PopUpZts,1)"));
  // After a load no point passes; the share is a hair below zero and still reads 0.
  EXPECT_EQ(analysis::sensitivityPercent(65536), 0);
}

TEST_F(Sensitivity, FilterUsesStrongerEnabledAndLockedPoints) {
  doc::PointTable found{};
  // Besides Position, only the second field and Reserved are read by name here; the others act
  // through the cases below.
  const doc::TPointRecord points[] = {
      {10, 65534, 1, 0, 1, 7}, {20, 0, 1, 0, 1, 0}, {30, -5, 1, 0, 2, 0},
      {40, 100, 0, 1, 1, 9},   {50, 70000, 0, 0, 1, 0}};
  for (int n = 0; n < 5; ++n) found[size_t(n + 1)] = points[n];
  // A record passes when its second field is above the threshold: the one at 10, with 65534,
  // passes at 65533 but not at 65534. The record at 40 is taken in every case and the one at 50 in
  // none, whatever the threshold.
  struct Case {
    int32_t threshold;
    std::vector<uint32_t> used;
  } cases[] = {{65534, {40}}, {-1, {10, 20, 40}}, {65536, {40}}, {65533, {10, 40}}};
  for (const Case& c : cases) {
    doc::PointTable segments{};
    segments[5].Position = 123;
    const int32_t count = analysis::filterPoints(found, 5, c.threshold, true, 6000, segments);
    ASSERT_EQ(count, int32_t(c.used.size())) << c.threshold;
    for (int32_t n = 1; n <= count; ++n) EXPECT_EQ(segments[size_t(n)].Position, c.used[size_t(n - 1)]);
    // The entry after the last point holds the end position 6000, and entry 0 holds 0.
    EXPECT_EQ(segments[size_t(count) + 1].Position, 6000u);
    EXPECT_EQ(segments[0].Position, 0u);
  }
  // Whole records are copied, the reserved byte too.
  doc::PointTable segments{};
  analysis::filterPoints(found, 5, -1, true, 6000, segments);
  EXPECT_EQ(segments[1].Reserved, 7);
  EXPECT_EQ(segments[3].Reserved, 9);
  // With that flag false, no point is taken.
  EXPECT_EQ(analysis::filterPoints(found, 5, -1, false, 6000, segments), 0);
}

TEST_F(Sensitivity, AnalysedBurstsNeedTheSliderPastOne) {
  testing_support::Pcm pcm(1, 44100);
  pcm.burst(10250);
  pcm.burst(30750);
  testing_support::openDocument(pcm, 44100);
  analysis::analyseDocument();
  // Slider position 1 leaves both bursts out; at 2 both become segments.
  for (auto [position, used] : {std::pair{1, 0}, std::pair{2, 2}}) {
    host.sliderPosition_ = position;
    analysis::TrackBar1Change();
    analysis::rebuildSegmentPoints();
    EXPECT_EQ(doc::SegmentCount, used) << position;
  }
}

TEST_F(Sensitivity, DialogFieldAcceptsWholePercentages) {
  struct Case {
    const char* text;
    std::optional<int> value;
  } cases[] = {{"0", 0},          {"100", 100},       {"1", 1},           {"050", 50},
               {"101", {}},       {"-1", {}},         {"+5", {}},         {" 5", {}},
               {"5x", {}},        {"", {}},           {"-", {}},          {"99999999999", {}}};
  // Only plain digits from 0 to 100 pass. Leading zeros are allowed; signs, spaces, empty text and
  // overflow are not.
  for (const Case& c : cases) EXPECT_EQ(analysis::sensitivityFieldValue(c.text), c.value) << c.text;
}

TEST_F(Sensitivity, DialogMovesTheSlider) {
  // The positions match percent × 655.35 rounded to nearest: 1 gives 655.35, so 655, and 50 gives
  // 32767.5, so 32768. The threshold is again 65534 minus the position.
  struct Case {
    int percent;
    int position;
    int32_t threshold;
    const char* label;
  } cases[] = {{1, 655, 64879, "setSensitivityLabel(1%)"},
               {50, 32768, 32766, "setSensitivityLabel(50%)"},
               {100, 65535, -1, "setSensitivityLabel(100%)"}};
  for (const Case& c : cases) {
    analysis::applySensitivity(c.percent);
    EXPECT_EQ(host.sliderPosition_, c.position);
    EXPECT_EQ(doc::Threshold, c.threshold);
    EXPECT_TRUE(host.recorded(c.label)) << c.percent;
  }
}

}  // namespace
