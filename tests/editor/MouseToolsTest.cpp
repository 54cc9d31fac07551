// The mouse tools on the document, with a recording host standing for the window: the
// hit box, the hover, the press and the release table, the point edits and their undo
// records. The paint box is 800 x 200; the values are worked by hand (halves to even).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/Document.h"
#include "analysis/Sensitivity.h"
#include "editor/EditState.h"
#include "support/MouseDocument.h"
#include "editor/MouseTools.h"
#include "support/RecordingHost.h"

using editor::MouseButton;
using editor::PressAction;
using editor::ReleaseRow;

namespace {

// Compares the two tables entry by entry over the size of a, on Position, Strength, Enabled,
// Locked and Channel only, so tests can show that a refused or off-icon click left every found
// point as it was.
bool samePoints(const doc::PointTable& a, const doc::PointTable& b) {
  for (size_t i = 0; i < a.size(); ++i) {
    const doc::TPointRecord& x = a[i];
    const doc::TPointRecord& y = b[i];
    if (x.Position != y.Position || x.Strength != y.Strength || x.Enabled != y.Enabled ||
        x.Locked != y.Locked || x.Channel != y.Channel)
      return false;
  }
  return true;
}

using editor_testing::foundPositions;

// Each test starts on the mono document with an 800 x 200 box and an open device; the helpers call
// the editor's mouse functions with this context and the recording host.
class MouseTools : public testing::Test {
 protected:
  void SetUp() override {
    // This document's found points are 22000, 44000 and 66000 at indexes 1 to 3, with the end at
    // 88200 as entry 4, so one pixel is 88200 / 800 = 110.25 bytes.
    editor_testing::makeDocumentM();
    context.W = 800;
    context.H = 200;
    context.DeviceOpen = true;
  }
  void TearDown() override { editor_testing::clearMouseDocument(); }

  // Returns the text the move puts in panel 2: "p:" over a point's icon, otherwise "s:" with the
  // byte under the mouse halved.
  std::string move(int x, int y) { return editor::mouseMove(context, x, y); }
  PressAction press(int x, int y, MouseButton button = MouseButton::Left, bool shift = false) {
    return editor::mouseDown(context, {button, shift, x, y}, host);
  }
  // The callback stands for the window: every row the release hands on for it to perform lands in
  // performed, so a test can tell a row that was handed on from one the editor did itself.
  ReleaseRow release(int x, int y, MouseButton button = MouseButton::Left) {
    return editor::mouseUp(context, {button, false, x, y}, host,
                           [this](ReleaseRow row) { performed.push_back(row); });
  }
  // A move to the place, then a press and a release there.
  ReleaseRow click(int x, int y, MouseButton button = MouseButton::Left) {
    move(x, y);
    press(x, y, button);
    return release(x, y, button);
  }
  void useTool(int16_t tool) { editor::selectTool(tool, context.W); }
  // What RenderWave does to the table of points in use.
  static void redraw() { analysis::rebuildSegmentPoints(); }

  editor::MouseContext context;
  testing_support::RecordingHost host;
  std::vector<ReleaseRow> performed;
};

// ---- The hit box and panel 2 ----

TEST_F(MouseTools, IconHitBoxOfAPointAt399Point093) {
  struct Case {
    int x, y;
    bool hover;
    const char* panel;
  };
  // The point at 44000 has its icon at x 399 (44000 / 110.25 = 399.09), and the box runs 16 pixels
  // from 399 to 414 for y below 185.
  const Case cases[] = {
      {398, 190, false, "s: 21940"},  // Round(398 * 110.25) = 43880
      {399, 190, true, "p: 22000"},   // 44000 div 4 * 2
      {414, 190, true, "p: 22000"},
      {415, 190, false, "s: 22877"},  // Round(45753.75) div 2
      {405, 185, false, "s: 22325"},  // y 185 is not below H - 15
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(move(c.x, c.y), c.panel);
    // On the icon, DragIndex is the point's 1-based index in FoundPoints, 2 for 44000; off it, 0.
    EXPECT_EQ(editor::Hovering, c.hover);
    EXPECT_EQ(editor::DragIndex, c.hover ? 2 : 0);
    EXPECT_EQ(editor::ShownCursor, c.hover ? editor::kMoveCursor : editor::kArrowCursor);
    // Hovering changes only the cursor, never the tool.
    EXPECT_EQ(editor::CurrentTool, editor::SelectTool);
  }
}

TEST_F(MouseTools, MouseXStaysInsideTheBoxAndNothingMoreWithoutAFile) {
  // MouseX is held to 1 .. W - 1, so -30 gives 1 and 900 gives 799.
  move(-30, 10);
  EXPECT_EQ(editor::MouseX, 1);
  move(900, 10);
  EXPECT_EQ(editor::MouseX, 799);
  doc::FileLoaded = false;
  // Without a file the move still stores MouseY but sets no flag, looks for no icon and returns an
  // empty panel.
  editor::MouseMoved = false;
  EXPECT_EQ(move(405, 190), "");
  EXPECT_EQ(editor::MouseY, 190);
  EXPECT_FALSE(editor::MouseMoved);
  EXPECT_FALSE(editor::Hovering);
}

TEST_F(MouseTools, TopLaneIconsOfTwoChannels) {
  // The stereo document has 176400 bytes, 220.5 per pixel; the channel 2 point's icon is looked
  // for in the top strip and the channel 1 point's in the bottom strip above H - 15.
  editor_testing::makeDocumentS();
  editor_testing::setFoundPoints({{88420, 2}, {88422, 1}});
  // x = 88420 / 176400 * 800 = 400.998; the top strip is 85 < y < 100.
  const struct {
    int y;
    int index;
  } cases[] = {{86, 1}, {99, 1}, {85, 0}, {100, 0}, {186, 2}, {185, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.y);
    move(405, c.y);
    EXPECT_EQ(editor::DragIndex, c.index);
  }
}

// ---- Cursors ----

TEST_F(MouseTools, EachToolShowsItsCursorAndOverAnIconItsOwn) {
  const struct {
    int16_t tool;
    int16_t overIcon;
  } cases[] = {{editor::SelectTool, editor::kMoveCursor},
               {editor::EnableTool, editor::kEnableIconCursor},
               {editor::LockTool, editor::kLockIconCursor},
               {editor::ZoomTool, editor::kMoveCursor},
               {editor::SilenceReverseTool, editor::kMoveCursor},
               {editor::CopyPasteTool, editor::kMoveCursor},
               {editor::SaveSegmentTool, editor::kMoveCursor}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool);
    useTool(c.tool);
    EXPECT_EQ(editor::ShownCursor, c.tool);
    move(405, 190);
    EXPECT_EQ(editor::ShownCursor, c.overIcon);
    EXPECT_EQ(editor::CurrentTool, c.tool);
    // Leaving the icon gives back the tool's own cursor, not the arrow.
    move(100, 190);
    EXPECT_EQ(editor::ShownCursor, c.tool);
  }
}

TEST_F(MouseTools, TheAddToolLooksForNoIconAndDrawsAGuideLine) {
  useTool(editor::AddTool);
  // Choosing the add tool parks AddLineX at W + 1, just past the box.
  EXPECT_EQ(doc::AddLineX, 801);
  EXPECT_FALSE(editor::MovingLine.Shown);
  move(405, 190);
  EXPECT_EQ(editor::ShownCursor, editor::AddTool);
  // The add tool never picks up an icon, even at 405,190 over the 44000 point.
  EXPECT_EQ(editor::DragIndex, 0);
  EXPECT_TRUE(editor::MovingLine.Shown);
  EXPECT_EQ(editor::MovingLine.X, 405);
  EXPECT_EQ(editor::MovingLine.FirstRow, 0);
  // In one channel the guide runs from row 0 to 198 of the 200.
  EXPECT_EQ(editor::MovingLine.LastRow, 198);
  EXPECT_TRUE(editor::MovingLine.CutLineColour);
  // Not while the status bar reads "Cutting..." or "Loading...".
  context.StatusBusy = true;
  // The guide stays at 405 while the status bar is busy.
  move(500, 190);
  EXPECT_EQ(editor::MovingLine.X, 405);
}

TEST_F(MouseTools, GuideLineRowsFollowTheLaneOfTwoChannels) {
  editor_testing::makeDocumentS();
  useTool(editor::AddTool);
  // At y 100 the line still fills the top lane, rows 0 to 100; from y 101 it fills the bottom
  // lane, rows 101 to 200.
  move(300, 100);  // y = H div 2 is the top lane
  EXPECT_EQ(editor::MovingLine.FirstRow, 0);
  EXPECT_EQ(editor::MovingLine.LastRow, 100);
  move(300, 101);
  EXPECT_EQ(editor::MovingLine.FirstRow, 101);
  EXPECT_EQ(editor::MovingLine.LastRow, 200);
}

// ---- Adding ----

TEST_F(MouseTools, AddLockedPointsAtTheRelease) {
  const struct {
    int x;
    bool atCurrentLength;
    int32_t threshold;
    uint32_t position;
    int index;
    int32_t strength;
  } cases[] = {
      {400, false, 30000, 44100, 3, 32640},
      {20, false, 30000, 2204, 1, 32640},  // 2 x Round(1102.5): half to even
      {400, true, 65534, 44100, 3, 65544},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    editor_testing::makeDocumentM();
    doc::Threshold = c.threshold;
    context.AddAtCurrentLength = c.atCurrentLength;
    useTool(editor::AddTool);
    EXPECT_EQ(click(c.x, 150), ReleaseRow::Add);
    // The count goes from 3 to 4 in every case.
    ASSERT_EQ(doc::FoundCount, 4);
    const doc::TPointRecord& added = doc::FoundPoints[c.index];
    EXPECT_EQ(added.Position, c.position);
    EXPECT_EQ(added.Enabled, 1);
    EXPECT_EQ(added.Locked, 1);
    EXPECT_EQ(added.Strength, c.strength);
    EXPECT_EQ(added.Channel, 1);
    EXPECT_EQ(doc::FoundPoints[5].Position, 88200u);  // the end sentinel moved up
    // An add is undo state 5; UndoFoundCount keeps the index the new point took and UndoStart its
    // position.
    EXPECT_EQ(doc::UndoState, 5);
    EXPECT_EQ(doc::UndoFoundCount, c.index);
    EXPECT_EQ(doc::UndoStart, c.position);
  }
  // The add turns on Undo in the menu, on the speed button and in the pop-up, sets the caption and
  // asks for a redraw.
  EXPECT_TRUE(host.recorded("setCommandEnabled(mnuUndo,1)"));
  EXPECT_TRUE(host.recorded("setCommandEnabled(SpeedButton12,1)"));
  EXPECT_TRUE(host.recorded("setCommandEnabled(PopUpZts,1)"));
  EXPECT_TRUE(host.recorded("setUndoCaption(&Undo)"));
  EXPECT_TRUE(host.recorded("RenderWave()"));
}

TEST_F(MouseTools, AddInTwoChannelsTakesTheLaneOfTheMouse) {
  const struct {
    int y;
    uint32_t position;
    uint8_t channel;
  } cases[] = {{150, 88422, 1}, {50, 88420, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.y);
    editor_testing::makeDocumentS();
    useTool(editor::AddTool);
    click(401, c.y);  // 2 x Round(88420.5 / 2) = 88420
    ASSERT_EQ(doc::FoundCount, 1);
    EXPECT_EQ(doc::FoundPoints[1].Position, c.position);
    EXPECT_EQ(doc::FoundPoints[1].Channel, c.channel);
    // UndoStart keeps the even position before the lane offset in both lanes.
    EXPECT_EQ(doc::UndoStart, 88420);
  }
}

TEST_F(MouseTools, AnAddIsSortedInAfterItsAlignment) {
  editor_testing::makeDocumentS();
  editor_testing::setFoundPoints({{88422, 1, 1, 1}});
  // This view puts one byte under each pixel, so x 422 is byte 88422.
  editor_testing::setView(88000, 88800);
  useTool(editor::AddTool);
  click(422, 50);  // p = 88422 in the top lane: aligned to 88420, before the 88422
  ASSERT_EQ(doc::FoundCount, 2);
  EXPECT_EQ(doc::FoundPoints[1].Position, 88420u);
  EXPECT_EQ(doc::FoundPoints[1].Channel, 2);
  EXPECT_EQ(doc::FoundPoints[2].Position, 88422u);
  EXPECT_EQ(doc::UndoFoundCount, 1);
  // The new point sorts in before the existing 88422 at index 1, while UndoStart holds the even
  // 88422 the mouse gave, not the aligned 88420.
  EXPECT_EQ(doc::UndoStart, 88422);
}

TEST_F(MouseTools, AnAddStaysInsideTheSample) {
  // View 88000 .. 88200: at x 799, 2 x Round(88199.75 / 2) is the sample's end.
  editor_testing::setView(88000, 88200);
  useTool(editor::AddTool);
  click(799, 150);
  ASSERT_EQ(doc::FoundCount, 4);
  // The 88200 that x 799 gives is the end of the sample, so the add lands on 88198, the last even
  // byte before it, and the end moves up to entry 5.
  EXPECT_EQ(doc::FoundPoints[4].Position, 88198u);
  EXPECT_EQ(doc::FoundPoints[5].Position, 88200u);
}

TEST_F(MouseTools, AnAddReleasedOutsideTheBoxDoesNothing) {
  useTool(editor::AddTool);
  // -1, 800 and 950 all lie outside 0 .. W - 1.
  for (int x : {-1, 800, 950}) {
    SCOPED_TRACE(x);
    move(x, 150);
    press(x, 150);
    EXPECT_EQ(release(x, 150), ReleaseRow::None);
    EXPECT_EQ(foundPositions(), (std::vector<uint32_t>{22000, 44000, 66000}));
    EXPECT_EQ(doc::UndoState, 0);
  }
}

TEST_F(MouseTools, AFullTableRefusesTheAddAndRaisesTheWarning) {
  // Fills every slot with points at 10, 20, 30 and so on, then puts the end after them, so the
  // table has no room for one more.
  doc::FoundPoints = {};
  for (int i = 1; i <= doc::kMaxPoints; ++i)
    doc::FoundPoints[i] = {.Position = uint32_t(i * 10), .Strength = 40000, .Enabled = 1,
                           .Channel = 1};
  doc::FoundPoints[doc::kMaxPoints + 1].Position = 88200;
  doc::FoundCount = doc::kMaxPoints;
  const doc::PointTable before = doc::FoundPoints;
  const uint32_t raises = doc::FoundOverflowRaises;
  useTool(editor::AddTool);
  click(400, 150);
  EXPECT_EQ(doc::FoundCount, doc::kMaxPoints);
  EXPECT_TRUE(samePoints(doc::FoundPoints, before));
  EXPECT_TRUE(doc::FoundOverflow);
  // Each refused add raises the warning once more, counted by FoundOverflowRaises; no undo is
  // recorded, but the wave is still redrawn.
  EXPECT_EQ(doc::FoundOverflowRaises, raises + 1);
  EXPECT_EQ(doc::UndoState, 0);
  EXPECT_FALSE(host.recorded("setCommandEnabled(mnuUndo,1)"));
  EXPECT_TRUE(host.recorded("RenderWave()"));
}

// ---- Moving ----

TEST_F(MouseTools, DragAnIconToMoveItsPoint) {
  move(405, 190);
  EXPECT_EQ(press(405, 190), PressAction::DragStarted);
  // The press records the undo before anything moves: state 3, the dragged index 2 and its
  // position 44000.
  EXPECT_EQ(doc::UndoState, 3);
  EXPECT_EQ(doc::UndoFoundCount, 2);
  EXPECT_EQ(doc::UndoStart, 44000);
  move(700, 190);
  // The dragged point's own line is hidden; the moving line runs the whole height.
  EXPECT_TRUE(doc::DragLineShown);
  // The dragged point keeps its own line at its first x, 399, while the moving line follows the
  // mouse.
  EXPECT_EQ(editor::DraggedLineX, 399);
  EXPECT_TRUE(editor::MovingLine.Shown);
  EXPECT_EQ(editor::MovingLine.X, 700);
  EXPECT_EQ(editor::MovingLine.LastRow, 198);
  EXPECT_FALSE(editor::MovingLine.CutLineColour);  // red, as after a load
  EXPECT_EQ(release(700, 190), ReleaseRow::Move);
  // 2 x Round(77175 / 2) = 77176
  EXPECT_EQ(foundPositions(), (std::vector<uint32_t>{22000, 66000, 77176}));
  EXPECT_EQ(doc::FoundPoints[4].Position, 88200u);
  EXPECT_EQ(doc::FoundCount, 3);
  EXPECT_EQ(doc::UndoState, 3);
  // After the drop UndoFoundCount is the point's new index, 3, and UndoStart still its old
  // position.
  EXPECT_EQ(doc::UndoFoundCount, 3);
  EXPECT_EQ(doc::UndoStart, 44000);
  EXPECT_FALSE(doc::DragLineShown);
  EXPECT_FALSE(editor::Dragging);
  EXPECT_FALSE(editor::MovingLine.Shown);
}

TEST_F(MouseTools, APressOnAnIconWithoutAMoveRecordsTheUndoAndMovesNothing) {
  move(405, 190);
  press(405, 190);
  // A press and a release on the icon without a move return no row, but the undo record of the
  // press stays.
  EXPECT_EQ(release(405, 190), ReleaseRow::None);
  EXPECT_EQ(foundPositions(), (std::vector<uint32_t>{22000, 44000, 66000}));
  EXPECT_EQ(doc::UndoState, 3);
  EXPECT_EQ(doc::UndoStart, 44000);
}

TEST_F(MouseTools, AMoveTakesExactlyTheDraggedRecord) {
  // Entries are read here as position, channel, enabled, locked, strength; two points share 44000
  // with strengths 40000 and 50000.
  editor_testing::setFoundPoints({{22000}, {44000, 1, 1, 0, 40000}, {44000, 1, 1, 0, 50000},
                                  {66000}});
  move(405, 190);
  ASSERT_EQ(editor::DragIndex, 3);  // the search runs from the top of the table
  press(405, 190);
  move(700, 190);
  release(700, 190);
  EXPECT_EQ(foundPositions(), (std::vector<uint32_t>{22000, 44000, 66000, 77176}));
  // The other record at 44000 keeps its 40000 and stays at index 2, while the dragged one carries
  // its 50000 to 77176.
  EXPECT_EQ(doc::FoundPoints[2].Strength, 40000);
  EXPECT_EQ(doc::FoundPoints[4].Strength, 50000);
}

TEST_F(MouseTools, AMovedPointStaysInsideItsLane) {
  const struct {
    uint16_t channels;
    bool linked;
    uint8_t channel;
    uint32_t from;
    uint32_t expected;
  } cases[] = {
      {1, false, 1, 44000, 88198},   // 2 x Round(88310.25 / 2) = 88310 past 88200
      {2, true, 1, 88000, 176396},   // linked: 176620 past 176400
      {2, false, 2, 88000, 176396},  // top lane
      {2, false, 1, 88002, 176398},  // bottom lane
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << c.linked << int(c.channel));
    if (c.channels == 1) {
      editor_testing::makeDocumentM();
      editor_testing::setFoundPoints({{c.from}});
    } else {
      editor_testing::makeDocumentS();
      doc::StereoLinked = c.linked;
      editor_testing::setFoundPoints({{c.from, c.channel}});
    }
    // An unlinked channel 2 point's icon is in the top strip, at y 90.
    const int y = c.channel == 2 && !c.linked ? 90 : 190;
    move(405, y);
    ASSERT_EQ(editor::DragIndex, 1);
    press(405, y);
    // x 801 is past the box, so p = 801 x 220.5 or 801 x 110.25 lands beyond the end and the drop
    // is held inside the lane.
    move(801, y);  // AddLineX may reach W + 1
    EXPECT_EQ(release(801, y), ReleaseRow::Move);
    EXPECT_EQ(doc::FoundPoints[1].Position, c.expected);
  }
}

TEST_F(MouseTools, ADropAtTheBottomLaneStartKeepsItsOffset) {
  editor_testing::makeDocumentS();
  editor_testing::setFoundPoints({{88002, 1}});
  move(405, 190);
  press(405, 190);
  // The bottom lane's two-byte offset is kept, so the drop lands on 2 and not on 0.
  move(0, 190);  // p = 0, aligned to 2
  release(0, 190);
  EXPECT_EQ(doc::FoundPoints[1].Position, 2u);
}

// ---- Selecting ----

TEST_F(MouseTools, APressSelectsAndPlaysTheSegmentUnderTheMouse) {
  // Starting with loop play on shows the press stops it.
  doc::LoopPlaying = true;
  move(600, 100);
  EXPECT_EQ(press(600, 100), PressAction::SelectAndPlay);
  // x 600 is byte 66150, between 66000 and the end, so the segment from 66000 to 88200 ending at
  // entry 4 is selected.
  EXPECT_EQ(doc::SelectedStart, 66000);
  EXPECT_EQ(doc::SelectedEnd, 88200);
  EXPECT_EQ(doc::SelectedIndex, 4);
  EXPECT_EQ(editor::KeySegmentIndex, 4);
  EXPECT_FALSE(doc::SoloLeft);
  EXPECT_TRUE(doc::SegmentSelected);
  EXPECT_FALSE(doc::LoopPlaying);
  EXPECT_TRUE(host.recorded("setCommandEnabled(button4,1)"));
  EXPECT_TRUE(host.recorded("setCommandEnabled(SaveSelectItem,1)"));
  EXPECT_TRUE(host.recorded("stopPlayback()"));
  EXPECT_TRUE(host.recorded("stopCursorTimer()"));
  // A press that selected and played hands on no row at the release.
  EXPECT_EQ(release(600, 100), ReleaseRow::None);
}

TEST_F(MouseTools, SelectAndPlayOnlyWhereThePressMayPlay) {
  const struct {
    int16_t tool;
    MouseButton button;
    bool deviceOpen;
    PressAction expected;
  } cases[] = {
      {editor::SelectTool, MouseButton::Right, true, PressAction::None},
      {editor::SelectTool, MouseButton::Left, false, PressAction::None},
      {editor::AddTool, MouseButton::Left, true, PressAction::None},
      {editor::ZoomTool, MouseButton::Left, true, PressAction::None},
      {editor::SilenceReverseTool, MouseButton::Left, true, PressAction::None},
      {editor::CopyPasteTool, MouseButton::Left, true, PressAction::None},
      {editor::SaveSegmentTool, MouseButton::Left, true, PressAction::SelectAndPlay},
      {editor::EnableTool, MouseButton::Left, true, PressAction::SelectAndPlay},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool);
    useTool(c.tool);
    context.DeviceOpen = c.deviceOpen;
    move(300, 100);
    EXPECT_EQ(press(300, 100, c.button), c.expected);
    // The release ends each press so the next case starts without one.
    release(300, 100, c.button);
  }
  // Over an icon the lock tool's cursor forbids it.
  useTool(editor::LockTool);
  context.DeviceOpen = true;
  move(405, 190);
  EXPECT_EQ(press(405, 190), PressAction::None);
}

TEST_F(MouseTools, APressInALaneSelectsAmongThatLanesPoints) {
  editor_testing::makeDocumentS();
  editor_testing::setFoundPoints({{88420, 2}, {88422, 1}});
  const struct {
    int y;
    int64_t start, end;
    bool soloLeft;
  } cases[] = {
      {150, 88422, 176398, false},  // the bottom lane ends 2 bytes early
      {50, 88420, 176400, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.y);
    move(600, c.y);
    EXPECT_EQ(press(600, c.y), PressAction::SelectAndPlay);
    EXPECT_EQ(doc::SelectedStart, c.start);
    EXPECT_EQ(doc::SelectedEnd, c.end);
    EXPECT_EQ(doc::SoloLeft, c.soloLeft);
    release(600, c.y);
  }
}

TEST_F(MouseTools, ShiftClickZoomsAndTheReleaseChangesNothing) {
  const struct {
    MouseButton button;
    PressAction expected;
  } cases[] = {{MouseButton::Left, PressAction::ZoomIn},
               {MouseButton::Right, PressAction::ZoomOut}};
  for (const auto& c : cases) {
    move(600, 100);
    // Shift with the left button zooms in and with the right zooms out, centred on the press x,
    // and selects nothing.
    EXPECT_EQ(press(600, 100, c.button, true), c.expected);
    EXPECT_EQ(editor::ZoomCentreX, 600);
    EXPECT_FALSE(doc::SegmentSelected);
    EXPECT_EQ(release(600, 100, c.button), ReleaseRow::Ignored);
    // The release after a Shift zoom clears ShiftZoomed and does not redraw.
    EXPECT_FALSE(editor::ShiftZoomed);
    EXPECT_FALSE(host.recorded("RenderWave()"));
  }
  // The zoom tool takes Shift as a plain press.
  useTool(editor::ZoomTool);
  EXPECT_EQ(press(600, 100, MouseButton::Left, true), PressAction::None);
}

TEST_F(MouseTools, ZoomCentreIsOnTheWholeSampleScale) {
  // The view is the second half of the sample, 44100 bytes wide.
  editor_testing::setView(44100, 88200);
  move(200, 100);
  press(200, 100);
  // Round(44100 / 88200 * 200 + 44100 / 88200 * 800)
  EXPECT_EQ(editor::ZoomCentreX, 500);
}

// ---- The release table ----

TEST_F(MouseTools, SegmentToolsHandTheirRowToTheWindow) {
  const struct {
    int16_t tool;
    MouseButton button;
    ReleaseRow row;
  } cases[] = {
      {editor::CopyPasteTool, MouseButton::Right, ReleaseRow::PasteIntoSegment},
      {editor::CopyPasteTool, MouseButton::Left, ReleaseRow::CopySegment},
      {editor::SilenceReverseTool, MouseButton::Right, ReleaseRow::Reverse},
      {editor::SilenceReverseTool, MouseButton::Left, ReleaseRow::Silence},
      {editor::SaveSegmentTool, MouseButton::Right, ReleaseRow::SaveSegment},
      {editor::ZoomTool, MouseButton::Right, ReleaseRow::ZoomOut},
      {editor::ZoomTool, MouseButton::Left, ReleaseRow::ZoomIn},
      {editor::ZoomTool, MouseButton::Middle, ReleaseRow::ZoomIn},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tool << " " << int(c.button));
    useTool(c.tool);
    performed.clear();
    EXPECT_EQ(click(300, 100, c.button), c.row);
    // The row handed to the window is the row the release returns, once.
    EXPECT_EQ(performed, std::vector<ReleaseRow>{c.row});
  }
  useTool(editor::SaveSegmentTool);
  performed.clear();
  // With the left button the save tool selects and plays at the press, so its release hands on
  // nothing.
  EXPECT_EQ(click(300, 100), ReleaseRow::None);  // its press auditioned
  EXPECT_TRUE(performed.empty());
}

TEST_F(MouseTools, ADragWithASegmentToolMovesThePoint) {
  useTool(editor::CopyPasteTool);
  move(405, 190);
  press(405, 190);
  move(700, 190);
  // A press on an icon starts a drag whatever the tool, so the release moves the point and the
  // window gets no row.
  EXPECT_EQ(release(700, 190), ReleaseRow::Move);
  EXPECT_TRUE(performed.empty());
}

TEST_F(MouseTools, ReleasesAreIgnoredWithoutAFileOrAFileMenu) {
  move(405, 190);
  press(405, 190);
  context.FileMenuEnabled = false;
  // An ignored release leaves the drag going, so a later release can still end it.
  EXPECT_EQ(release(405, 190), ReleaseRow::Ignored);
  EXPECT_TRUE(editor::Dragging);
  context.FileMenuEnabled = true;
  doc::FileLoaded = false;
  EXPECT_EQ(release(405, 190), ReleaseRow::Ignored);
}

// ---- Lock and enable ----

TEST_F(MouseTools, LockAndUnlockWithTheLockTool) {
  useTool(editor::LockTool);
  // The lock tool on an unlocked point locks it, undo state 8, and keeps its old Locked of 0 for
  // the undo.
  EXPECT_EQ(click(405, 190), ReleaseRow::Lock);
  EXPECT_EQ(doc::FoundPoints[2].Locked, 1);
  EXPECT_EQ(doc::FoundPoints[2].Enabled, 1);
  EXPECT_EQ(doc::UndoState, 8);
  EXPECT_EQ(doc::UndoFoundCount, 2);
  EXPECT_EQ(doc::UndoPointLocked, 0);
  // Flags in FoundPoints reach the hover only after the table in use is rebuilt.
  redraw();
  move(406, 190);
  EXPECT_TRUE(doc::LockIconHover);
  EXPECT_EQ(editor::ShownCursor, editor::kLockIconCursor);
  // The same click on a locked point unlocks it, undo state 4, and keeps the old 1.
  EXPECT_EQ(click(406, 190), ReleaseRow::Unlock);
  EXPECT_EQ(doc::FoundPoints[2].Locked, 0);
  EXPECT_EQ(doc::FoundPoints[2].Enabled, 1);
  EXPECT_EQ(doc::UndoState, 4);
  EXPECT_EQ(doc::UndoPointLocked, 1);
}

TEST_F(MouseTools, DisableAndEnableWithTheEnableTool) {
  useTool(editor::EnableTool);
  // The enable tool on an enabled point disables it, undo state 7, keeping the old Enabled of 1.
  EXPECT_EQ(click(405, 190), ReleaseRow::Disable);
  EXPECT_EQ(doc::FoundPoints[2].Enabled, 0);
  EXPECT_EQ(doc::FoundPoints[2].Locked, 0);
  EXPECT_EQ(doc::UndoState, 7);
  EXPECT_EQ(doc::UndoPointEnabled, 1);
  redraw();
  // The rebuilt table in use leaves the disabled 44000 out: 22000 and 66000 remain.
  EXPECT_EQ(doc::SegmentCount, 2);
  EXPECT_EQ(doc::SegmentPoints[2].Position, 66000u);
  move(406, 190);
  EXPECT_TRUE(doc::DisabledIconHover);
  EXPECT_EQ(editor::ShownCursor, editor::kEnableIconCursor);
  // The found point's icon is still hit, and the panel shows its position halved.
  EXPECT_EQ(move(405, 190), "p: 22000");
  EXPECT_EQ(click(405, 190), ReleaseRow::Enable);
  EXPECT_EQ(doc::FoundPoints[2].Enabled, 1);
  // Enabling is undo state 6, keeping the old Enabled of 0.
  EXPECT_EQ(doc::UndoState, 6);
  EXPECT_EQ(doc::UndoPointEnabled, 0);
}

TEST_F(MouseTools, DisablingALockedPointRecordsBothBytes) {
  doc::FoundPoints[2].Locked = 1;
  redraw();
  useTool(editor::EnableTool);
  click(405, 190);
  // A disabled point does not stay locked: both old bytes go into the undo record.
  EXPECT_EQ(doc::FoundPoints[2].Locked, 0);
  EXPECT_EQ(doc::UndoPointLocked, 1);
  EXPECT_EQ(doc::UndoPointEnabled, 1);
}

TEST_F(MouseTools, LockAndEnableToolsAwayFromEveryIconChangeNothing) {
  for (int16_t tool : {editor::LockTool, editor::EnableTool}) {
    SCOPED_TRACE(tool);
    useTool(tool);
    const doc::PointTable before = doc::FoundPoints;
    // x 100 is on no icon, so the tool changes nothing and records no undo.
    EXPECT_EQ(click(100, 190), ReleaseRow::None);
    EXPECT_TRUE(samePoints(doc::FoundPoints, before));
    EXPECT_EQ(doc::UndoState, 0);
  }
}

TEST_F(MouseTools, WorkFromTopFindsFlaggedIconsInTheTopStrip) {
  context.WorkFromTop = true;
  doc::FoundPoints[2].Locked = 1;
  redraw();
  useTool(editor::LockTool);
  // With WorkFromTop a locked icon is found near the top of the box: y 10 hits it and y 15 does
  // not.
  move(405, 10);
  EXPECT_TRUE(doc::LockIconHover);
  EXPECT_EQ(doc::FoundPoints[size_t(editor::DragIndex)].Position, 44000u);
  move(405, 15);
  EXPECT_FALSE(doc::LockIconHover);
}

// The title at a point edit says nothing of the audio: an Undo of the edit must not
// clear a "*" that an earlier audio change put there.
TEST_F(MouseTools, AnEditSetsTheUndoCaptionAndForgetsTheCleanTitle) {
  for (bool clean : {false, true}) {
    SCOPED_TRACE(clean);
    editor_testing::makeDocumentM();
    doc::UndoTitleClean = clean;
    // Cleared calls let recorded() see only this edit's calls.
    host.calls().clear();
    useTool(editor::LockTool);
    click(405, 190);
    EXPECT_TRUE(host.recorded("setUndoCaption(&Undo)"));
    // The clean flag is cleared whether or not it was set, so an Undo never claims the audio is
    // unchanged.
    EXPECT_FALSE(doc::UndoTitleClean);
  }
}

// ---- Lock All and Unlock All ----

TEST_F(MouseTools, LockAllLocksEveryFoundPointAtAPositionInUse) {
  editor_testing::setFoundPoints({{22000},
                                  {44000, 2, 0},  // disabled, at a position in use
                                  {44000, 1},
                                  {66000, 1, 1, 0, 100}});  // too weak to be in use
  // Both records at 44000 lock, the disabled one too, because the position is in use; the 66000
  // point at strength 100 does not.
  editor::lockAll();
  std::vector<int> locked;
  for (int i = 1; i <= 4; ++i) locked.push_back(doc::FoundPoints[i].Locked);
  EXPECT_EQ(locked, (std::vector<int>{1, 1, 1, 0}));
  editor::unlockAll();
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(doc::FoundPoints[i].Locked, 0);
  // Neither lockAll nor unlockAll records an undo.
  EXPECT_EQ(doc::UndoState, 0);
}

}  // namespace
