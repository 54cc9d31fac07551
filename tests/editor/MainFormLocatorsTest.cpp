/*
 * Tests of the L and R locator buttons, the region bar's zoom drag and the segment keys, run as
 * QTest events on the window that the LocatorWindow fixture builds. MainFormLocators adds helpers
 * that measure a button against the waveform box, read a label, aim a click at the work area below
 * the bar strip, and make the Select click that picks the second segment. Each test fires its
 * events and then reads the globals in doc and editor. selectSecondSegment returns the count of
 * bytes played so far, so a later check compares only the audio played after the selection.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>

#include "analysis/Document.h"
#include "editor/EditState.h"
#include "editor/LocatorWindowFixture.h"
#include "editor/forms/LocatorButton.h"
#include "editor/forms/WaveBox.h"
#include "support/PcmBytes.h"

namespace editor_testing {
namespace {

class MainFormLocators : public LocatorWindow {
 protected:
  // The offset is taken from paintbox1's left edge, so it is in waveform pixels whatever the panel
  // layout adds on the left.
  int offsetOf(const QWidget* button) const { return button->geometry().x() - paintbox1->geometry().x(); }
  QString label(const char* name) const { return window->findChild<QLabel*>(name)->text(); }
  QWidget* workArea() const { return window->findChild<QWidget*>("epImagePanel1"); }
  // Below the bar strip, in the work area, at offset x of the waveform.
  QPoint belowBars(int x) const {
    // x is taken from paintbox1 and y from paintbox2: the point lies three pixels under the bar
    // strip, in the work area, at waveform offset x.
    return {paintbox1->x() + x, paintbox2->y() + paintbox2->height() + 3};
  }
  // The Select tool's click at (300, 100): it selects 22000..44000 and plays it out;
  // the bytes played so far.
  size_t selectSecondSegment() {
    // Moving first to 301 and then to 300 makes sure a move event lands on the click's place,
    // since a move to the same place sends no hover.
    QTest::mouseMove(paintbox1, QPoint(301, 100));
    QTest::mouseMove(paintbox1, QPoint(300, 100));
    QTest::mouseClick(paintbox1, Qt::LeftButton, {}, QPoint(300, 100));
    EXPECT_EQ(doc::SelectedStart, 22000);
    EXPECT_EQ(doc::SelectedEnd, 44000);
    EXPECT_EQ(doc::SelectedIndex, 2);
    // The return value is the starting point that testing_support::bytesSince uses to cut off
    // earlier audio.
    return playedSoFar();
  }
};

TEST_F(MainFormLocators, TheLocatorButtonsAreSmallAndNeverTakeTheFocus) {
  // grab() checks the painted size as well as the geometry, so both buttons must draw at exactly
  // 19 x 21.
  for (LocatorButton* button : {button19, button21}) {
    EXPECT_EQ(button->geometry().size(), QSize(19, 21));
    EXPECT_EQ(button->grab().size(), QSize(19, 21));
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(button->isEnabled());
  }
  EXPECT_EQ(button19->caption(), "L");
  EXPECT_EQ(button21->caption(), "R");
  EXPECT_EQ(button19->toolTip(), "Click and drag to set left locator position");
  EXPECT_EQ(button21->toolTip(), "Click and drag to set right locator position");
  EXPECT_EQ(offsetOf(button19), 0);
  // The R button's right edge, not its left edge, lines up with the waveform's 800 px width.
  EXPECT_EQ(offsetOf(button21) + 19, 800);
}

TEST_F(MainFormLocators, DraggingLSnapsToTheNearestPointAndShowsTheTempo) {
  // Positions are in the button's own coordinates, so the move to -40 tries to drag L past the
  // waveform's left edge.
  QTest::mousePress(button19, Qt::LeftButton, {}, QPoint(0, 10));
  QTest::mouseMove(button19, QPoint(-40, 10));
  EXPECT_EQ(offsetOf(button19), 0);  // held at the waveform's left edge
  QTest::mouseMove(button19, QPoint(300, 10));
  EXPECT_EQ(offsetOf(button19), 300);
  // The drop snaps from offset 300 to the point at 44000, and the button is redrawn at that
  // point's offset, 399, not where it was let go.
  QTest::mouseRelease(button19, Qt::LeftButton, {}, QPoint(0, 10));
  EXPECT_EQ(doc::LeftLocator, 44000);
  EXPECT_EQ(offsetOf(button19), 399);
  EXPECT_EQ(label("Label3"), "478.91 BPM");
  EXPECT_FALSE(editor::LocatorDragging);
  // The keys reach the window again after the drag.
  EXPECT_EQ(QApplication::focusWidget(), window.get());
}

TEST_F(MainFormLocators, CtrlClickTakesCtrlFromTheClickItself) {
  // A Ctrl released in another window leaves CtrlDown set; a plain click must not move "L".
  editor::CtrlDown = true;
  QTest::mouseClick(workArea(), Qt::LeftButton, {}, belowBars(300));
  EXPECT_EQ(doc::LeftLocator, 0);
  editor::CtrlDown = false;
  QTest::mouseClick(workArea(), Qt::LeftButton, Qt::ControlModifier, belowBars(300));
  EXPECT_EQ(doc::LeftLocator, 44000);
  EXPECT_EQ(offsetOf(button19), 399);
  // The right button with Ctrl sets R, and the R button's right edge is placed on the point's
  // offset.
  QTest::mouseClick(workArea(), Qt::RightButton, Qt::ControlModifier, belowBars(650));
  EXPECT_EQ(doc::RightLocator, 66000);
  EXPECT_EQ(offsetOf(button21) + 19, 599);
  // Both buttons stay visible after these clicks; the zoom drag test below expects them to be
  // hidden.
  EXPECT_TRUE(button19->isVisible() && button21->isVisible());
}

TEST_F(MainFormLocators, RegionBarZoomDragShowsTheZoomCursorUntilTheRelease) {
  // The view is set to 22050..66150 before the drag, so the zoom starts from a known range.
  view(22050, 66150);
  const QPoint from(300, 12);
  QTest::mouseMove(paintbox2, from);
  QTest::mousePress(paintbox2, Qt::RightButton, {}, from);
  // WA_SetCursor shows that the bar has a cursor of its own while the drag runs; after the release
  // it is cleared again.
  EXPECT_TRUE(paintbox2->testAttribute(Qt::WA_SetCursor));
  // Cursor 4 of the tools' set, the zoom tool's picture.
  ASSERT_EQ(paintbox2->cursor().shape(), Qt::BitmapCursor);
  EXPECT_EQ(paintbox2->cursor().pixmap().toImage(),
            window->dataModule().cursor(4).pixmap().toImage());
  // The second comparison shows that the pictures of neighbouring cursors differ, so the first
  // match is not a coincidence.
  EXPECT_NE(paintbox2->cursor().pixmap().toImage(),
            window->dataModule().cursor(5).pixmap().toImage());
  QTest::mouseMove(paintbox2, QPoint(100, 12));
  EXPECT_EQ(doc::ViewStart, 11024);
  EXPECT_EQ(doc::ViewEnd, 66150);
  EXPECT_EQ(window->StatusPanel(3)->text(), "x 2.0");
  // Both locator buttons are hidden while the zoom drag runs.
  EXPECT_FALSE(button19->isVisible());
  EXPECT_FALSE(button21->isVisible());
  QTest::mouseRelease(paintbox2, Qt::RightButton, {}, QPoint(100, 12));
  EXPECT_FALSE(paintbox2->testAttribute(Qt::WA_SetCursor));
  // The release clears both drag flags, so a later plain move is not taken as part of a zoom.
  EXPECT_FALSE(editor::RegionZoomDrag || editor::RegionBarPressed);
}


TEST_F(MainFormLocators, SpacePlaysTheSegmentUnderTheMouse) {
  const size_t before = selectSecondSegment();
  QTest::keyClick(window.get(), Qt::Key_Space);
  // 44100 frames is more than the 22000-byte segment needs, so the whole segment has played by the
  // check.
  runFrames(44100);
  EXPECT_EQ(testing_support::bytesSince(audio.played(), before), fixtureBytes(22000, 22000));
}

TEST_F(MainFormLocators, PlusStepsToTheNextSegment) {
  const size_t before = selectSecondSegment();
  // Without Ctrl, '+' moves the selection one segment on, from index 2 to 3, and plays the new
  // segment.
  QTest::keyClick(window.get(), '+');
  EXPECT_EQ(doc::SelectedStart, 44000);
  EXPECT_EQ(doc::SelectedEnd, 66000);
  EXPECT_EQ(doc::SelectedIndex, 3);
  runFrames(44100);
  EXPECT_EQ(testing_support::bytesSince(audio.played(), before), fixtureBytes(44000, 22000));
  // Held with Ctrl the key is a shortcut's, not a step.
  QTest::keyClick(window.get(), '+', Qt::ControlModifier);
  EXPECT_EQ(doc::SelectedIndex, 3);
}

TEST_F(MainFormLocators, TwoChoosesTheAddToolWithItsGuideLineUnderTheMouse) {
  QTest::mouseMove(paintbox1, QPoint(301, 150));
  QTest::mouseMove(paintbox1, QPoint(300, 150));
  // Key '2' selects tool 1 and at once shows its guide line at the mouse's last x, without waiting
  // for another move.
  QTest::keyClick(window.get(), '2');
  EXPECT_EQ(editor::CurrentTool, 1);
  EXPECT_TRUE(editor::MovingLine.Shown);
  EXPECT_EQ(editor::MovingLine.X, 300);
  // The add position follows the guide line's x.
  EXPECT_EQ(doc::AddLineX, 300);
  // Mono: the whole height but the frame's last row.
  EXPECT_EQ(editor::MovingLine.FirstRow, 0);
  EXPECT_EQ(editor::MovingLine.LastRow, 198);
}

TEST_F(MainFormLocators, CtrlDownFollowsTheKeyAndFocusLoss) {
  QTest::keyPress(window.get(), Qt::Key_Control, Qt::ControlModifier);
  EXPECT_TRUE(editor::CtrlDown);
  QTest::keyRelease(window.get(), Qt::Key_Control);
  EXPECT_FALSE(editor::CtrlDown);
  QTest::keyPress(window.get(), Qt::Key_Control, Qt::ControlModifier);
  // A window deactivation clears CtrlDown even though the Ctrl key was never released, which is
  // the stale case that the Ctrl-click test sets up by hand.
  QEvent deactivate(QEvent::WindowDeactivate);
  QApplication::sendEvent(window.get(), &deactivate);
  EXPECT_FALSE(editor::CtrlDown);
}

}  // namespace
}  // namespace editor_testing
