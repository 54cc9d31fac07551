#include <gtest/gtest.h>

#include <limits>

#include "WaveFixture.h"
#include "analysis/Document.h"
#include "editor/RenderWave.h"
#include "editor/WaveMarkers.h"
#include "support/ScriptedDialogs.h"

namespace editor_testing {
namespace {

// A silent mono sample of 1200 frames shown whole in a 600 x 263 box: x(p) = p / 4.
class WaveMarkers : public WaveTest {
 protected:
  void SetUp() override {
    WaveTest::SetUp();
    makeSample(1, 1200, [](int64_t, int) { return int16_t(0); });
    viewWhole();
    sizeBox(600, 263);
  }
};

TEST_F(WaveMarkers, CutLinesAndIconsOfPointsInUse) {
  addPoint(1, 10, 1);  // x = Round(2.5) = 2
  addPoint(2, 14, 1);  // x = Round(3.5) = 4
  EXPECT_FALSE(render());
  const QImage& image = display.WaveImage;
  EXPECT_EQ(doc::SegmentCount, 2);
  for (int x : {2, 4})
    for (int y = 2; y <= 246; ++y) EXPECT_EQ(image.pixel(x, y), kCutLine) << x << "," << y;
  EXPECT_TRUE(rowsWith(image, 3, kCutLine).empty());
  // Image1 rests on the lane's bottom: corners (2, 247) and (4, 247).
  EXPECT_EQ(image.pixel(3, 250), kSampleIcon);
  EXPECT_EQ(image.pixel(18, 250), kSampleIcon);
  EXPECT_NE(image.pixel(19, 250), kSampleIcon);
  EXPECT_EQ(image.pixel(5, 247), kSampleIcon);
  EXPECT_NE(image.pixel(5, 246), kSampleIcon);
  EXPECT_EQ(image.pixel(5, 261), kSampleIcon);
  // The cut line runs from row 1 to H - 3, over its icon.
  EXPECT_EQ(rowsWith(image, 4, kCutLine), span(1, 260));
  EXPECT_EQ(image.pixel(4, 261), kSampleIcon);
}

TEST_F(WaveMarkers, PointsOnTheEndsOfTheViewDrawNothing) {
  addPoint(1, 0, 1);
  addPoint(2, 2400, 1);
  (void)render();
  EXPECT_EQ(doc::SegmentCount, 2);
  EXPECT_TRUE(columnsWith(display.WaveImage, 100, kCutLine).empty());
  EXPECT_TRUE(columnsWith(display.WaveImage, 250, kSampleIcon).empty());
}

TEST_F(WaveMarkers, IconKindsFollowTheirSwitches) {
  addPoint(1, 400, 1);              // in use, x = 100
  addPoint(2, 800, 1, 1, 1);        // locked, x = 200
  addPoint(3, 1200, 1, 0);          // disabled, x = 300, one row lower
  addPoint(4, 1600, 1, 1, 0, -10);  // enabled but too weak: not drawn at all
  struct Case {
    bool sample, lock, disabled;
  } cases[] = {{true, true, true}, {false, true, false}, {true, false, true}, {false, false, false}};
  for (const Case& c : cases) {
    display.ShowSampleIcons = c.sample;
    display.ShowLockIcons = c.lock;
    display.ShowDisabledIcons = c.disabled;
    (void)render();
    const QImage& image = display.WaveImage;
    EXPECT_EQ(image.pixel(101, 247) == kSampleIcon, c.sample);
    EXPECT_EQ(image.pixel(201, 247) == kLockIcon, c.lock);
    EXPECT_EQ(image.pixel(301, 248) == kDisabledIcon, c.disabled);
    EXPECT_NE(image.pixel(301, 247), kDisabledIcon);
    // Cut lines regardless of the icons; none for the disabled or the weak point.
    EXPECT_EQ(columnsWith(image, 100, kCutLine), (std::vector<int>{100, 200}));
    EXPECT_TRUE(rowsWith(image, 401, kSampleIcon).empty());
  }
  EXPECT_EQ(doc::SegmentCount, 2);
}

TEST_F(WaveMarkers, DroppedDisabledPointOutsideTheViewStillShowsItsIcon) {
  view(400, 2000);  // x(p) = (p - 400) / 1600 * 600
  addPoint(1, 384, 1, 0);  // x = -6: the icon reaches columns 0 .. 8
  addPoint(2, 4000, 1, 0);  // far right, outside the picture
  (void)render();
  EXPECT_EQ(columnsWith(display.WaveImage, 250, kDisabledIcon), span(0, 8));
}

TEST_F(WaveMarkers, DeepZoomDoesNotWrapPositions) {
  // Two bytes in view: x(p) for the far points runs past 32 bits.
  view(1000, 1002);
  addPoint(1, 2, 1, 0);
  addPoint(2, std::numeric_limits<uint32_t>::max() - 1, 1, 0);
  addPoint(3, 1001, 1);  // x = 300
  (void)render();
  EXPECT_TRUE(columnsWith(display.WaveImage, 250, kDisabledIcon).empty());
  EXPECT_EQ(columnsWith(display.WaveImage, 100, kCutLine), span(300, 300));
}

TEST_F(WaveMarkers, OnlyPointsInUseAreRebuiltAndAnalysisPendingIsCleared) {
  doc::Threshold = 500;
  addPoint(1, 400, 1, 1, 0, 501);
  addPoint(2, 800, 1, 1, 0, 500);
  addPoint(3, 1200, 1, 0, 1, 0);
  doc::AnalysisPending = true;
  doc::PointsReplaced = true;
  (void)render();
  ASSERT_EQ(doc::SegmentCount, 2);
  EXPECT_EQ(doc::SegmentPoints[1].Position, 400u);
  EXPECT_EQ(doc::SegmentPoints[2].Position, 1200u);
  EXPECT_EQ(doc::SegmentPoints[3].Position, 2400u);
  EXPECT_FALSE(doc::AnalysisPending);
  EXPECT_FALSE(doc::PointsReplaced);
}

// A stereo sample edited as two channels: tag 2 marks the top lane, any other tag the
// bottom one.
TEST_F(WaveMarkers, StereoTagsChooseTheLane) {
  makeSample(2, 600, [](int64_t, int) { return int16_t(0); });
  viewWhole();
  struct Case {
    uint8_t tag;
    int lineTop, lineBottom, iconRow;
  } cases[] = {{2, 1, 130, 115}, {1, 131, 260, 247}, {0, 131, 260, 247}, {7, 131, 260, 247}};
  for (const Case& c : cases) {
    addPoint(1, 1200, c.tag);  // x = 300
    (void)render();
    std::vector<int> expected = span(c.lineTop, c.lineBottom);
    std::erase(expected, 131);  // the lane divider is drawn last
    EXPECT_EQ(rowsWith(display.WaveImage, 300, kCutLine), expected) << int(c.tag);
    EXPECT_EQ(rowsWith(display.WaveImage, 301, kSampleIcon), span(c.iconRow, c.iconRow + 14))
        << int(c.tag);
  }
}

TEST_F(WaveMarkers, DisabledIconOfTagZeroSitsAsForTagOne) {
  addPoint(1, 1200, 0, 0);  // x = 300
  (void)render();
  EXPECT_EQ(rowsWith(display.WaveImage, 301, kDisabledIcon), span(248, 262));
}

// More points than the table holds: FoundCount set past 8192 directly.
TEST_F(WaveMarkers, OverflowWarnsOnceAndReadsNoFurther) {
  for (int i = 2; i <= doc::kMaxPoints; ++i) addPoint(i, 1300, 1, 1, 0, -10);  // unused
  addPoint(1, 1200, 0);  // in use, tag 0, x = 300
  // Slot 8193, the end sentinel's: it would be drawn if it were read as a point.
  doc::FoundPoints[doc::kMaxPoints + 1] = {1600, 1000, 0, 0, 1, 0};
  doc::FoundCount = doc::kMaxPoints + 1;

  EXPECT_TRUE(render());
  EXPECT_TRUE(testing_support::dialogs().boxes().empty());  // the window shows it later
  EXPECT_TRUE(doc::FoundOverflow);
  EXPECT_EQ(doc::SegmentCount, 1);
  EXPECT_EQ(rowsWith(display.WaveImage, 301, kSampleIcon), span(247, 261));
  EXPECT_TRUE(rowsWith(display.WaveImage, 401, kDisabledIcon).empty());

  // Locked, it would be used if the filter read it.
  doc::FoundPoints[doc::kMaxPoints + 1].Locked = 1;
  EXPECT_FALSE(render());
  EXPECT_EQ(doc::SegmentCount, 1);
  EXPECT_TRUE(rowsWith(display.WaveImage, 400, kCutLine).empty());
  EXPECT_FALSE(render());
  // Cleared and raised again between two redraws: a new warning.
  doc::clearFoundOverflow();
  doc::raiseFoundOverflow();
  EXPECT_TRUE(render());
  // Cleared with a count that fits: nothing.
  doc::clearFoundOverflow();
  doc::FoundCount = doc::kMaxPoints;
  EXPECT_FALSE(render());
}

TEST_F(WaveMarkers, OverflowIsDecidedWhileBusyToo) {
  (void)render();
  doc::Busy = true;
  doc::raiseFoundOverflow();  // a writer dropped points
  EXPECT_TRUE(editor::FilterPoints(display).WarnFoundOverflow);
  EXPECT_FALSE(editor::FilterPoints(display).WarnFoundOverflow);
}

}  // namespace
}  // namespace editor_testing
