/*
 * Drives the locator drops, locator-button drags, Ctrl-click placement and the region, segment and
 * top bars directly through the editor functions, then checks the document globals and editor
 * flags those functions leave. Cases assume an 800-pixel width over the 88200-byte sample, so each
 * expected position follows from pixel / 800 * ViewLength + ViewStart. The bar tests share one
 * strip with both bars and press the region bar at row 12.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RegionFixture.h"
#include "analysis/Document.h"
#include "editor/EditState.h"
#include "editor/Locators.h"
#include "editor/ViewModel.h"

namespace editor_testing {
namespace {

using LocatorsTest = RegionTest;

// One drop: the points in use, the locators before it, which locator is dropped and where, then
// the locator and the button offset expected back.
struct DropCase {
  const char* name;
  std::vector<uint32_t> points;
  int64_t left;
  int64_t right;
  bool dropLeft;
  int offset;  // the left edge of "L", the right edge of "R"
  int64_t locator;
  // The button's pixel for the snapped locator. For example, 44000 / 88200 * 800 = 399.09 gives
  // 399, and 66000 gives 599.
  int buttonOffset;
};

// Positions by hand: p = Round(offset / 800 * ViewLength + ViewStart), halves to even.
const DropCase kDrops[] = {
    {"LeftToNearestPoint", {22000, 44000, 66000}, 0, 88200, true, 300, 44000, 399},
    {"LeftHalfwayTakesTheEarlier", {22050, 66150}, 0, 88200, true, 400, 22050, 200},
    {"LeftPastRightStepsBack", {22000, 44000, 66000}, 0, 44000, true, 700, 22000, 200},
    {"LeftBeforeFirstPoint", {22000, 44000, 66000}, 0, 88200, true, 0, 0, 0},
    {"RightBeforeLeftStepsOn", {22000, 44000, 66000}, 44000, 88200, false, 100, 66000, 599},
    {"RightBeyondLastPoint", {22000, 44000, 66000}, 44000, 88200, false, 790, 88200, 800},
    {"RightToNearestPoint", {22000, 44000, 66000}, 0, 88200, false, 650, 66000, 599},
};

// Runs each DropCase on the RegionTest fixture.
class LocatorDropTest : public RegionTest, public testing::WithParamInterface<DropCase> {};

TEST_P(LocatorDropTest, SnapsToAPointInUse) {
  const DropCase& c = GetParam();
  usePoints({}, 1);
  int i = 0;
  // The table starts at slot 1, and slot 0 stays unused.
  for (uint32_t at : c.points) doc::SegmentPoints[size_t(++i)] = {at, 40000, 1, 0, 1, 0};
  doc::SegmentCount = i;
  // The end sentinel at the sample's size stands after the last point.
  doc::SegmentPoints[size_t(i + 1)] = {88200, 0, 1, 0, 1, 0};
  doc::LeftLocator = c.left;
  doc::RightLocator = c.right;
  if (c.dropLeft) {
    // For example, with LeftToNearestPoint, offset 300 gives p = 33075, which is 11075 from 22000
    // and 10925 from 44000, so the locator goes to 44000. In LeftPastRightStepsBack, 44000 is the
    // right locator and is not taken, so the locator goes to 22000.
    EXPECT_EQ(editor::dropLeftLocator(c.offset, W), c.buttonOffset);
    EXPECT_EQ(doc::LeftLocator, c.locator);
    EXPECT_EQ(doc::RightLocator, c.right);
  } else {
    // For example, with RightBeyondLastPoint, 790 gives Round(87097.5) = 87098, nearest the end
    // sentinel at 88200, and the button goes to 800. In RightBeforeLeftStepsOn, 11025 would snap
    // to 22000, which is before the left locator at 44000, so the locator goes to 66000.
    EXPECT_EQ(editor::dropRightLocator(c.offset, W), c.buttonOffset);
    EXPECT_EQ(doc::RightLocator, c.locator);
    EXPECT_EQ(doc::LeftLocator, c.left);
  }
}

// Names each instance after its case.
INSTANTIATE_TEST_SUITE_P(Drops, LocatorDropTest, testing::ValuesIn(kDrops),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LocatorsTest, DropUpdatesTheTempo) {
  editor::dropLeftLocator(300, W);
  editor::finishLocatorDrop(player, transport);
  // 44200 bytes = 22100 frames = 0.501134 s for one bar of four beats.
  EXPECT_TRUE(host.recorded("setTempoLabel(478.91 BPM)"));
  // With no loop playing, the drop plays nothing.
  EXPECT_TRUE(played().empty());
}

TEST_F(LocatorsTest, DropWhileLoopingRestartsTheLoop) {
  doc::LoopPlaying = true;
  EXPECT_EQ(editor::dropRightLocator(650, W), 599);
  EXPECT_EQ(doc::RightLocator, 66000);
  editor::finishLocatorDrop(player, transport);
  // 66000 bytes = 0.748299 s for four beats.
  EXPECT_TRUE(host.recorded("setTempoLabel(320.73 BPM)"));
  // The loop restarts as a Stop followed by the Button20 click, in that order.
  EXPECT_EQ(*log, (std::vector<std::string>{"Stop", "Button20Click"}));
}

// A paste of shorter audio can leave a locator past the end; the drops never read past
// the end sentinel, whatever the slots after it hold.
TEST_F(LocatorsTest, StaleLeftLocatorKeepsTheRightDropInTheTable) {
  doc::LeftLocator = 100000;
  // Slot 5 lies past the end sentinel, and the drop must not choose 12345.
  doc::SegmentPoints[5] = {12345, 0, 1, 0, 1, 0};
  editor::dropRightLocator(790, W);
  EXPECT_EQ(doc::RightLocator, 88200);
}

TEST_F(LocatorsTest, StaleRightLocatorKeepsTheLeftDropInTheTable) {
  doc::RightLocator = 100000;
  editor::dropLeftLocator(810, W);  // p = 89302, past the end sentinel
  // The right locator at 100000 does not hold the drop back, so the last real point, 66000, is
  // taken.
  EXPECT_EQ(doc::LeftLocator, 66000);
}

TEST(LocatorDrag, LeftButtonStopsAtTheWaveformEdgeAndFollowsAgain) {
  // From 10, a move of -20 stops at 2, the third argument. A move of +5 from there gives 7 at
  // once. The right button has no such floor: 100 - 150 = -50.
  EXPECT_EQ(editor::dragLeftLocatorButton(10, -20, 2), 2);
  EXPECT_EQ(editor::dragLeftLocatorButton(2, -5, 2), 2);
  EXPECT_EQ(editor::dragLeftLocatorButton(2, 5, 2), 7);
  EXPECT_EQ(editor::dragRightLocatorButton(100, -150), -50);
}

TEST_F(LocatorsTest, CtrlClickPlacesBelowTheBarStripOnly) {
  struct Case {
    bool loaded, ctrl, left;
    int y;
    bool placed;
  };
  const Case cases[] = {{true, true, true, 230, true},   {true, true, false, 230, true},
                        {true, false, true, 230, false}, {true, true, true, 220, false},
                        {false, true, true, 230, false}};
  for (const Case& c : cases) {
    doc::FileLoaded = c.loaded;
    const auto placement = editor::ctrlClickPlacement(c.ctrl, c.left, 123, c.y, 220);
    ASSERT_EQ(placement.has_value(), c.placed) << c.y << c.ctrl << c.loaded;
    if (!placement) continue;
    EXPECT_EQ(placement->left, c.left);
    EXPECT_EQ(placement->offset, 123);
  }
}

// ---- The bar strip: 800 x 17, both bars, the region bar below row 8 ----

const editor::BarStrip kStrip{800, 800, 17, true};
constexpr int kRegionY = 12;

struct PageCase {
  int x;
  int64_t start, end;
};

TEST_F(LocatorsTest, RegionBarPagesAndClampsToTheSample) {
  // The view spans bar pixels 200 to 600. A press at 100 pages back, so 22050 - 44100 clamps to 0.
  // A press at 700 pages on, so 110250 clamps to 88200, and the length stays 44100.
  for (const PageCase& c : {PageCase{100, 0, 44100}, PageCase{700, 44100, 88200}}) {
    view(22050, 66150);
    editor::regionBarDown(true, false, c.x, kRegionY, kStrip);
    const editor::BarRelease release = editor::regionBarUp(true, c.x, kStrip);
    EXPECT_TRUE(release.viewChanged);
    EXPECT_EQ(release.command, editor::BarCommand::None);
    EXPECT_EQ(doc::ViewStart, c.start) << c.x;
    EXPECT_EQ(doc::ViewEnd, c.end) << c.x;
    EXPECT_EQ(doc::ViewLength, 44100);
    EXPECT_FALSE(editor::RegionBarPressed || editor::ViewPaged || editor::RegionDragged);
  }
}

TEST_F(LocatorsTest, RegionBarGrabMovesTheView) {
  view(22050, 66150);
  editor::regionBarDown(true, false, 300, kRegionY, kStrip);
  // Press at 300 minus the view's start pixel, 200.
  EXPECT_EQ(editor::GrabOffset, 100);
  EXPECT_TRUE(editor::regionBarMove(350, kStrip));
  // Round(250 / 800 * 88200) = Round(27562.5) = 27562.
  EXPECT_EQ(doc::ViewStart, 27562);
  // The end keeps the length of 44100.
  EXPECT_EQ(doc::ViewEnd, 71662);
  EXPECT_TRUE(editor::RegionDragged);
  // A drag is no segment-bar click.
  EXPECT_EQ(editor::regionBarUp(true, 350, kStrip).command, editor::BarCommand::None);
}

TEST_F(LocatorsTest, StereoGrabKeepsWholeFrames) {
  fixtureS();
  view(44100, 132300);
  editor::regionBarDown(true, false, 300, kRegionY, kStrip);
  editor::regionBarMove(351, kStrip);
  // Round(251 / 800 * 176400) = 55346, down to a multiple of 4.
  EXPECT_EQ(doc::ViewStart, 55344);
  // The grab keeps the view's length of 88200.
  EXPECT_EQ(doc::ViewEnd, 55344 + 88200);
}

TEST_F(LocatorsTest, RegionBarZoomDragMovesTheStartAndKeepsTheEnd) {
  view(22050, 66150);
  editor::regionBarDown(false, true, 300, kRegionY, kStrip);
  // A right-button press starts a zoom drag anchored at the view's end pixel: 66150 / 88200 * 800
  // = 600.
  EXPECT_EQ(editor::RegionBarCursor, 4);
  EXPECT_EQ(editor::RegionZoomAnchor, 600);
  editor::regionBarMove(100, kStrip);
  // Round(100 / 800 * 88200) = 11025, taken down to 11024.
  EXPECT_EQ(doc::ViewStart, 11024);
  EXPECT_EQ(doc::ViewEnd, 66150);
  EXPECT_EQ(editor::zoomInCaption(doc::ZoomFactor), "x 2.0");
  // Neither locator button shows during a zoom drag.
  EXPECT_FALSE(editor::locatorButtons(W).leftVisible);
  EXPECT_FALSE(editor::locatorButtons(W).rightVisible);
  editor::regionBarUp(false, 100, kStrip);
  EXPECT_EQ(editor::RegionBarCursor, 0);
  EXPECT_FALSE(editor::RegionZoomDrag);
}

// A sample of 400 bytes on 800 pixels: the bar has half a byte per pixel, so the
// moving end can round onto or past the fixed one.
TEST_F(LocatorsTest, ZoomDragKeepsAFrameOfView) {
  struct Case {
    int64_t start, end;
    int press, move;
    int64_t wantStart, wantEnd;
  };
  const Case cases[] = {
      {0, 200, 100, 399, 196, 200},    // the start would reach the end
      {202, 400, 700, 404, 202, 206},  // the end would fall 2 bytes before the start
      {0, 400, 700, 900, 0, 400},      // past the bar's end: the sample's end
  };
  for (const Case& c : cases) {
    // SampleSize must be set before view(), which derives ZoomFactor from it.
    doc::SampleSize = 400;
    view(c.start, c.end);
    editor::regionBarDown(false, true, c.press, kRegionY, kStrip);
    editor::regionBarMove(c.move, kStrip);
    EXPECT_EQ(doc::ViewStart, c.wantStart) << c.start << ".." << c.end;
    EXPECT_EQ(doc::ViewEnd, c.wantEnd) << c.start << ".." << c.end;
    EXPECT_EQ(doc::ViewLength, c.wantEnd - c.wantStart);
    // Each release clears the drag before the next case.
    editor::regionBarUp(false, c.move, kStrip);
  }
}

TEST_F(LocatorsTest, PressesOutsideTheRegionBarAreIgnored) {
  view(22050, 66150);
  editor::regionBarDown(true, true, 100, kRegionY, kStrip);  // both buttons
  EXPECT_FALSE(editor::RegionBarPressed);
  editor::regionBarDown(true, false, 100, 8, kStrip);  // the segment bar
  EXPECT_FALSE(editor::RegionBarPressed);
  // With no segment bar on a 9-row strip, row 8 belongs to the region bar.
  editor::regionBarDown(true, false, 100, 8, {800, 800, 9, false});  // region bar only
  EXPECT_TRUE(editor::RegionBarPressed);
}

TEST_F(LocatorsTest, SegmentBarClickZooms) {
  view(22050, 66150);
  for (const bool left : {true, false}) {
    doc::SelectedChannel = 2;
    // A release with no press, at pixel 100, is read as a segment-bar click.
    const editor::BarRelease release = editor::regionBarUp(left, 100, kStrip);
    EXPECT_EQ(release.command,
              left ? editor::BarCommand::ZoomToSegment : editor::BarCommand::ZoomWhole);
    EXPECT_EQ(doc::SelectedChannel, 1);
    // Round(44100 / 88200 * 100 + 22050 / 88200 * 800).
    EXPECT_EQ(editor::ZoomCentreX, 250);
  }
  // With no segment bar, the same release gives no command.
  EXPECT_EQ(editor::regionBarUp(true, 100, {800, 800, 9, false}).command,
            editor::BarCommand::None);
}

TEST_F(LocatorsTest, TopBarClickZoomsTheTopLaneUnlessDragged) {
  editor::RegionDragged = true;
  // A release after a drag gives no command and clears the drag flag, so the next release counts
  // as a click.
  EXPECT_EQ(editor::topBarUp(true, 100, W), editor::BarCommand::None);
  EXPECT_FALSE(editor::RegionDragged);
  EXPECT_EQ(editor::topBarUp(false, 100, W), editor::BarCommand::ZoomWhole);
  // The top bar's zoom selects the top lane, channel 2.
  EXPECT_EQ(doc::SelectedChannel, 2);
}

}  // namespace
}  // namespace editor_testing
