/*
 * Checks the strip under the waveform that editor::DrawBars paints into PaintBox2Image, with the
 * segment bar on top and the region bar below. Each test sets the bar flags through setBars, which
 * copies editor::barHeights into the display the way the strip is sized, then draws and reads
 * single pixels. Row 4 lies inside the segment bar and row 12 inside the region bar. Selections
 * and the view are in bytes, and each maps to a column by its share of the 600 pixels.
 */
#include <gtest/gtest.h>

#include <utility>

#include "WaveFixture.h"
#include "analysis/Document.h"
#include "editor/DrawBars.h"

namespace editor_testing {
namespace {

// Mono, 88200 bytes, view 22050..66150, the strip 600 wide under a 600-wide waveform.
class DrawBars : public WaveTest {
 protected:
  void SetUp() override {
    WaveTest::SetUp();
    // 44100 silent mono samples, 88200 bytes, so only the bars' own colours show.
    makeSample(1, 44100, [](int64_t, int) { return int16_t(0); });
    view(22050, 66150);
    display.Width = 600;
    setBars(true, true);
  }
  void setBars(bool selection, bool region) {
    display.SelectionBarChecked = selection;
    display.RegionBarChecked = region;
    const editor::BarHeights heights = editor::barHeights(selection, region);
    display.BarSplit = heights.BarSplit;
    display.BarWidth = 600;
    display.BarHeight = heights.Height;
  }
  void selectSegment(int64_t start, int64_t end) {
    doc::SegmentSelected = true;
    doc::SelectedStart = start;
    doc::SelectedEnd = end;
  }
  QRgb at(int x, int y) const { return display.PaintBox2Image.pixel(x, y); }
};

TEST_F(DrawBars, HeightsFollowTheTwoTicks) {
  // With both bars the strip is 17 rows, not 18: row 8 is black across the width, a line the two
  // 9-row bars share.
  struct Case {
    bool selection, region;
    int split, height;
  } cases[] = {{false, false, 1, 0}, {true, false, 9, 9}, {false, true, 1, 9}, {true, true, 9, 17}};
  for (const Case& c : cases) {
    const editor::BarHeights heights = editor::barHeights(c.selection, c.region);
    EXPECT_EQ(heights.BarSplit, c.split);
    EXPECT_EQ(heights.Height, c.height);
  }
}

TEST_F(DrawBars, SelectedSegmentAndViewMarker) {
  // The view holds 44100 bytes over 600 pixels, so 30000 lands at (30000 - 22050) * 600 / 44100 =
  // 108.2 and 50000 at 380.3, hence an outline on 108 and 379.
  selectSegment(30000, 50000);
  editor::DrawBars(display);
  ASSERT_EQ(display.PaintBox2Image.size(), QSize(600, 17));
  EXPECT_EQ(display.BarSplit, 9);
  // Segment bar: the selection spans x 108..379 inside its outline.
  EXPECT_EQ(at(300, 4), kSelectedSegment);
  EXPECT_EQ(at(50, 4), kSegmentBar);
  EXPECT_EQ(at(380, 4), kSegmentBar);
  EXPECT_EQ(at(108, 4), kBlack);
  EXPECT_EQ(at(379, 4), kBlack);
  EXPECT_EQ(columnsWith(display.PaintBox2Image, 8, kBlack), span(0, 599));
  // Region bar: the view marker spans x 150..449.
  EXPECT_EQ(at(300, 12), kRegion);
  // The marker is the view's place in the whole 88200 bytes: 22050 * 600 / 88200 = 150 and 66150
  // gives 450, so black on 150 and 449 with the fill between.
  EXPECT_EQ(columnsWith(display.PaintBox2Image, 12, kRegion), span(151, 448));
  EXPECT_EQ(at(150, 12), kBlack);
  EXPECT_EQ(at(449, 12), kBlack);
  EXPECT_EQ(at(50, 12), kRegionBar);
  EXPECT_EQ(at(450, 12), kRegionBar);
  EXPECT_EQ(columnsWith(display.PaintBox2Image, 16, kBlack), span(0, 599));
}

TEST_F(DrawBars, NoSelectionWhenItsStartLiesPastItsEnd) {
  // Outside the view on either side, and a start past the end inside it, where a
  // reversed rectangle would show between x 108 and 380.
  const std::pair<int64_t, int64_t> selections[] = {{70000, 80000}, {0, 20000}, {50000, 30000}};
  // Row 4 stays the plain bar colour for all three, including the reversed pair that lies inside
  // the view.
  for (const auto& [start, end] : selections) {
    selectSegment(start, end);
    editor::DrawBars(display);
    EXPECT_TRUE(columnsWith(display.PaintBox2Image, 4, kSelectedSegment).empty()) << start;
    EXPECT_EQ(at(300, 4), kSegmentBar) << start;
    EXPECT_EQ(at(108, 4), kSegmentBar) << start;
  }
}

TEST_F(DrawBars, LeftSoloSelectionGoesToTheTopStrip) {
  makeSample(2, 22050, [](int64_t, int) { return int16_t(0); });
  doc::SoloLeft = true;
  display.TopBarWidth = 600;
  display.TopBarHeight = 9;
  selectSegment(30000, 50000);
  editor::DrawBars(display);
  EXPECT_EQ(display.Paintbox3Image.pixel(300, 4), kSelectedSegment);
  EXPECT_EQ(display.Paintbox3Image.pixel(50, 4), kSegmentBar);
  EXPECT_EQ(at(300, 4), kSegmentBar);
}

TEST_F(DrawBars, OneBarAtATime) {
  setBars(false, true);
  editor::DrawBars(display);
  ASSERT_EQ(display.PaintBox2Image.size(), QSize(600, 9));
  EXPECT_EQ(columnsWith(display.PaintBox2Image, 0, kBlack), span(0, 599));
  EXPECT_EQ(at(300, 4), kRegion);
  EXPECT_EQ(at(50, 4), kRegionBar);

  setBars(true, false);
  editor::DrawBars(display);
  ASSERT_EQ(display.PaintBox2Image.size(), QSize(600, 9));
  EXPECT_EQ(at(300, 4), kSegmentBar);

  setBars(false, false);
  editor::DrawBars(display);
  EXPECT_TRUE(display.PaintBox2Image.isNull());
}

TEST_F(DrawBars, WithoutAFileNoViewMarker) {
  doc::FileLoaded = false;
  editor::DrawBars(display);
  EXPECT_TRUE(columnsWith(display.PaintBox2Image, 12, kRegion).empty());
  EXPECT_EQ(at(300, 12), kRegionBar);
}

TEST_F(DrawBars, WholeViewMarkerSpansTheBar) {
  viewWhole();
  editor::DrawBars(display);
  EXPECT_EQ(columnsWith(display.PaintBox2Image, 12, kRegion), span(1, 598));
}

// A zero-width view and a zero sample size must still leave both bars in their plain colours.
TEST_F(DrawBars, EmptyViewAndEmptySampleDoNotDivideByZero) {
  view(0, 0);
  doc::SampleSize = 0;
  selectSegment(0, 0);
  editor::DrawBars(display);
  EXPECT_EQ(at(300, 4), kSegmentBar);
  EXPECT_EQ(at(300, 12), kRegionBar);
}

}  // namespace
}  // namespace editor_testing
