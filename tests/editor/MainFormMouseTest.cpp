// The mouse tools through the offscreen main window: QTest moves, presses and releases
// on Paintbox1 sized 800 x 200 over a loaded mono loop with points 22000, 44000, 66000,
// and the cursor each tool button and each hover gives the box.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QTest>
#include <QToolBar>

#include <algorithm>
#include <memory>
#include <vector>

#include "analysis/Document.h"
#include "analysis/DocumentResets.h"
#include "editor/EditState.h"
#include "editor/EditWindowFixture.h"
#include "support/MainFormFixture.h"
#include "support/MouseDocument.h"
#include "editor/forms/WaveBox.h"
#include "support/Settle.h"
#include "platform/WaveOutVirtual.h"
#include "playback/LoopPlayer.h"
#include "support/WaveFixtures.h"

namespace {

using namespace fixtures;

// Each test starts from the same window: a loaded mono file, the box at 800 x 200 and three fixed
// points. Each pixel therefore spans 88200 / 800 = 110.25 bytes.
class MainFormMouse : public editor_testing::MainFormFixture {
 protected:
  // The order matters: the document is cleared, the file is written, the window is started on it,
  // and only after the load and analysis settle are the box sized and the points set.
  void SetUp() override {
    MainFormFixture::SetUp();
    editor_testing::clearMouseDocument();
    const std::string path = scratchPath("m.wav");
    // The file has 44100 mono 16-bit frames, so SampleSize is 88200 bytes (44100 × 2).
    writeFile(path, wavFile({.channels = 1}, pattern(44100, 1, 16, Order::Little)));
    window = startWindow({"brackenloop", QString::fromStdString(path)});
    testing_support::settleLoadAndAnalysis();
    ASSERT_EQ(doc::SampleSize, 88200);
    sizeBoxTo(800, 200);
    ASSERT_EQ(box()->size(), QSize(800, 200));
    // A fixed Threshold gives later checks, such as a new point's Strength, a known number to
    // compare with.
    doc::Threshold = 30000;
    // These points replace whatever the analysis found. RenderWave comes after, so the picture
    // shows these three points.
    editor_testing::setFoundPoints({{22000}, {44000}, {66000}});
    window->RenderWave();
  }
  void TearDown() override {
    // The window is destroyed before settling, so its load and analysis work finish before the
    // document is cleared.
    window.reset();
    testing_support::settleLoadAndAnalysis();
    editor_testing::clearMouseDocument();
    MainFormFixture::TearDown();
  }

  void sizeBoxTo(int width, int height) { editor_testing::sizeWaveBoxTo(*window, width, height); }
  TWaveBox* box() const { return window->waveBox(); }
  // A hover arrives only with a move to a new place.
  void hover(int x, int y) {
    // A move to the same place sends no event, so the pointer first goes one pixel to the right.
    QTest::mouseMove(box(), QPoint(x + 1, y));
    QTest::mouseMove(box(), QPoint(x, y));
  }
  std::vector<uint32_t> foundPositions() const {
    std::vector<uint32_t> positions;
    // FoundPoints is read from index 1 up to FoundCount.
    for (int i = 1; i <= doc::FoundCount; ++i) positions.push_back(doc::FoundPoints[i].Position);
    return positions;
  }
  // Cursors are compared by their pictures, since every tool cursor has the shape BitmapCursor.
  QImage boxCursorPicture() const { return box()->cursor().pixmap().toImage(); }
  QImage toolCursorPicture(int n) const {
    return window->dataModule().cursor(n).pixmap().toImage();
  }

  std::unique_ptr<TMainForm> window;
};

TEST_F(MainFormMouse, DraggingAnIconMovesItsPoint) {
  // The icon of the point at 44000 sits at x 399 (44000 / 110.25 ≈ 399.1). The hover at 405 near
  // the bottom is over it, which the split cursor confirms.
  hover(405, 190);
  ASSERT_EQ(box()->cursor().shape(), Qt::SplitHCursor);
  QTest::mousePress(box(), Qt::LeftButton, {}, QPoint(405, 190));
  QTest::mouseMove(box(), QPoint(700, 190));
  QTest::mouseRelease(box(), Qt::LeftButton, {}, QPoint(700, 190));
  // After the drop the points come back sorted, with the moved point now last.
  EXPECT_EQ(foundPositions(), (std::vector<uint32_t>{22000, 66000, 77176}));
  EXPECT_EQ(doc::UndoState, 3);
  EXPECT_EQ(doc::UndoFoundCount, 3);
  // Undo keeps the moved point's old position and the old point count.
  EXPECT_EQ(doc::UndoStart, 44000);
  EXPECT_TRUE(window->action("mnuUndo")->isEnabled());
  EXPECT_EQ(window->action("mnuUndo")->text(), "&Undo");
}

TEST_F(MainFormMouse, APressSelectsTheSegmentUnderTheMouse) {
  // x 600 covers bytes from 66150 on, which is in the last segment, 66000..88200. That segment is
  // index 4, counting the one before 22000 as 1.
  hover(600, 100);
  EXPECT_EQ(window->StatusPanel(2)->text(), "s: 33075");  // 600 * 110.25 / 2
  QTest::mousePress(box(), Qt::LeftButton, {}, QPoint(600, 100));
  EXPECT_EQ(doc::SelectedStart, 66000);
  EXPECT_EQ(doc::SelectedEnd, 88200);
  EXPECT_EQ(doc::SelectedIndex, 4);
  EXPECT_EQ(editor::KeySegmentIndex, 4);
  EXPECT_FALSE(doc::SoloLeft);
  EXPECT_TRUE(doc::SegmentSelected);
  EXPECT_TRUE(editor_testing::enabledAsSet(window->action("button4")));
  EXPECT_TRUE(editor_testing::enabledAsSet(window->action("SaveSelectItem")));
  QTest::mouseRelease(box(), Qt::LeftButton, {}, QPoint(600, 100));
}

TEST_F(MainFormMouse, AShiftPressSelectsNothingAndItsReleaseChangesNothing) {
  doc::SegmentSelected = false;
  hover(600, 100);
  // With Shift held the press zooms instead of selecting; the release must leave the points and
  // undo untouched.
  QTest::mousePress(box(), Qt::LeftButton, Qt::ShiftModifier, QPoint(600, 100));
  EXPECT_TRUE(editor::ShiftZoomed);
  EXPECT_FALSE(doc::SegmentSelected);
  QTest::mouseRelease(box(), Qt::LeftButton, Qt::ShiftModifier, QPoint(600, 100));
  EXPECT_FALSE(editor::ShiftZoomed);
  EXPECT_EQ(foundPositions(), (std::vector<uint32_t>{22000, 44000, 66000}));
  EXPECT_EQ(doc::UndoState, 0);
}

TEST_F(MainFormMouse, EachToolButtonSetsItsToolAndItsCursor) {
  // overIcon is the box's cursor shape over the icon at (405, 190). iconCursor is the number of
  // the tool cursor whose picture it must show there, and 0 skips that check.
  const struct {
    const char* button;
    int16_t tool;
    Qt::CursorShape overIcon;  // BitmapCursor: cursor 8 or 9
    int iconCursor;
  } cases[] = {
      {"SpeedButton2", 1, Qt::BitmapCursor, 1},  // the add tool looks for no icon
      {"SpeedButton3", 2, Qt::BitmapCursor, 9},  {"spdis", 3, Qt::BitmapCursor, 8},
      {"bzoom", 4, Qt::SplitHCursor, 0},         {"breverse", 5, Qt::SplitHCursor, 0},
      {"bcopy", 6, Qt::SplitHCursor, 0},         {"bsseg", 7, Qt::SplitHCursor, 0},
      {"SpeedButton1", -2, Qt::SplitHCursor, 0},
  };
  // All cases run in order on one window. The last case, SpeedButton1, leaves a negative tool,
  // which the arrow and popup checks after the loop rely on.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    window->action(c.button)->trigger();
    EXPECT_EQ(editor::CurrentTool, c.tool);
    // A negative tool shows the plain arrow, not a tool picture.
    if (c.tool < 0) {
      EXPECT_EQ(box()->cursor().shape(), Qt::ArrowCursor);
    } else {
      EXPECT_EQ(box()->cursor().shape(), Qt::BitmapCursor);
      EXPECT_EQ(boxCursorPicture(), toolCursorPicture(c.tool));
    }
    hover(405, 190);
    EXPECT_EQ(editor::CurrentTool, c.tool);
    EXPECT_EQ(box()->cursor().shape(), c.overIcon);
    if (c.iconCursor) {
      EXPECT_EQ(boxCursorPicture(), toolCursorPicture(c.iconCursor));
    }
    // Away from the icon, each tool with a positive number gets its own cursor back.
    hover(100, 190);
    if (c.tool > 0) {
      EXPECT_EQ(boxCursorPicture(), toolCursorPicture(c.tool));
    }
  }
  EXPECT_EQ(box()->cursor().shape(), Qt::ArrowCursor);
  // Opening the popup menu switches the box to the cross cursor.
  window->PopupMenu1Popup();
  EXPECT_EQ(box()->cursor().shape(), Qt::CrossCursor);
}

TEST_F(MainFormMouse, NineCursorsOfTheirOwnPointingFromTheTopLeft) {
  // Each cursor is compared with every lower-numbered one, so all nine pictures must differ
  // pairwise.
  for (int n = 1; n <= 9; ++n) {
    SCOPED_TRACE(n);
    const QCursor& cursor = window->dataModule().cursor(n);
    EXPECT_EQ(cursor.pixmap().size(), QSize(32, 32));
    EXPECT_EQ(cursor.hotSpot(), QPoint(0, 0));
    for (int other = 1; other < n; ++other) EXPECT_NE(toolCursorPicture(n), toolCursorPicture(other));
  }
}

TEST_F(MainFormMouse, LockAllAndUnlockAllFromTheirKeys) {
  // A disabled QAction does not fire its shortcut, so both menu items are enabled first. The
  // window is activated so the key reaches its shortcuts.
  window->action("mnuLockAll")->setEnabled(true);
  window->action("mnuUnlockAll")->setEnabled(true);
  window->activateWindow();
  QTest::keyClick(window.get(), Qt::Key_L, Qt::ControlModifier);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(doc::FoundPoints[i].Locked, 1);
  QTest::keyClick(window.get(), Qt::Key_U, Qt::ControlModifier);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(doc::FoundPoints[i].Locked, 0);
}

TEST_F(MainFormMouse, AddAtCurrentLengthTicksAndGivesTheStrength) {
  QAction* item = window->action("popupaddcur");
  // Triggering the item toggles both its check mark and editor::AddAtCurrentLength.
  item->trigger();
  EXPECT_TRUE(item->isChecked());
  EXPECT_TRUE(editor::AddAtCurrentLength);
  window->action("SpeedButton2")->trigger();
  hover(400, 150);
  // With the add tool, x 400 means byte 400 × 110.25 = 44100, so a fourth point goes in between
  // 44000 and 66000.
  QTest::mouseClick(box(), Qt::LeftButton, {}, QPoint(400, 150));
  ASSERT_EQ(doc::FoundCount, 4);
  EXPECT_EQ(doc::FoundPoints[3].Position, 44100u);
  // The Strength is ten above the Threshold of 30000 set in SetUp.
  EXPECT_EQ(doc::FoundPoints[3].Strength, 30010);
  // Calling the handler again toggles the item back off.
  window->PopUpAddCurClick();
  EXPECT_FALSE(item->isChecked());
}

// The start colour of "Cut Line", 0x0000FF as 0x00BBGGRR, which is also the drag's red.
constexpr QRgb kCutLine = qRgb(255, 0, 0);

// The column at x as shown: rows below `from` and from `end` on show the picture, rows
// from .. end - 1 the line. Returns the first row that differs, or -1.
int firstWrongRow(const QImage& shown, const QImage& picture, int x, int from, int end) {
  for (int y = 0; y < shown.height(); ++y) {
    // A row inside from..end - 1 must show the line colour, and any other row the rendered
    // picture.
    const QRgb expected = y >= from && y < end ? kCutLine : picture.pixel(x, y);
    // Only the RGB bits are compared, so alpha cannot cause a mismatch.
    if ((shown.pixel(x, y) & 0xFFFFFF) != (expected & 0xFFFFFF)) return y;
  }
  return -1;
}

// A line from row a to row b leaves out row b, as the window's other lines do.
TEST_F(MainFormMouse, TheGuideAndMovingLinesLeaveOutTheirEndRow) {
  const QImage& picture = window->waveDisplay().WaveImage;
  const struct {
    const char* name;
    bool stereo;
    bool drag;
    int x;
    int y;
    int from;
    int end;
  } cases[] = {
      // Mono, rows 0 .. H - 2: pixels 0 .. 197.
      {"mono guide line", false, false, 300, 150, 0, 198},
      // The icon of the point at 44000 (x 399) is grabbed and moved to x 700.
      {"mono moving line", false, true, 700, 190, 0, 198},
      // Two lanes: rows 0 .. H div 2 above the middle, H div 2 + 1 .. H below it.
      {"top lane guide line", true, false, 300, 50, 0, 100},
      {"bottom lane guide line", true, false, 300, 150, 101, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The switch to stereo happens at the first stereo case; the mono cases come first because
    // nothing switches back.
    if (c.stereo && doc::SampleChannels != 2) {
      editor_testing::makeDocumentS();
      doc::SampleStream.assign(pattern(44100, 2, 16, Order::Little));
      // Two lanes change the work area, so the layout and the box size are rebuilt before the
      // picture is drawn again.
      window->relayoutWorkArea();
      sizeBoxTo(800, 200);
      ASSERT_EQ(box()->size(), QSize(800, 200));
      window->RenderWave();
    }
    // The drag case uses SpeedButton1's tool and keeps the button held while the check runs. The
    // release at the end of the loop ends the drag before the next case.
    if (c.drag) {
      window->action("SpeedButton1")->trigger();
      hover(405, 190);
      ASSERT_EQ(box()->cursor().shape(), Qt::SplitHCursor);
      QTest::mousePress(box(), Qt::LeftButton, {}, QPoint(405, 190));
      QTest::mouseMove(box(), QPoint(c.x, c.y));
    } else {
      window->action("SpeedButton2")->trigger();
      hover(c.x, c.y);
    }
    ASSERT_TRUE(editor::MovingLine.Shown);
    // grab() renders the box with the line drawn over WaveImage, which is what the user sees.
    const QImage shown = box()->grab().toImage();
    ASSERT_EQ(shown.size(), picture.size());
    // Without this, a picture pixel that was already the line colour at the last line row would
    // let the check pass whether or not the line was drawn.
    ASSERT_NE(picture.pixel(c.x, c.end - 1) & 0xFFFFFF, kCutLine & 0xFFFFFF);
    EXPECT_EQ(firstWrongRow(shown, picture, c.x, c.from, c.end), -1);
    if (c.drag) QTest::mouseRelease(box(), Qt::LeftButton, {}, QPoint(c.x, c.y));
  }
}

TEST_F(MainFormMouse, OnThePanelBorderTheGuideLineAndThePositionGo) {
  window->action("SpeedButton2")->trigger();
  hover(300, 150);
  ASSERT_TRUE(editor::MovingLine.Shown);
  ASSERT_FALSE(window->StatusPanel(2)->text().isEmpty());
  auto* panel = window->findChild<QWidget*>("epImagePanel1");
  ASSERT_TRUE(panel);
  // Left of the box, inside the panel's border.
  const QPoint border(box()->x() - 1, box()->y() + 100);
  ASSERT_EQ(panel->childAt(border), nullptr);
  // Moving onto the panel clears the position text and hides the guide line even though the box
  // itself never saw the move.
  QTest::mouseMove(panel, border);
  EXPECT_TRUE(window->StatusPanel(2)->text().isEmpty());
  EXPECT_FALSE(editor::MovingLine.Shown);
  const QImage shown = box()->grab().toImage();
  // from = end = 0 marks no line rows, so the whole column must match the picture again.
  EXPECT_EQ(firstWrongRow(shown, window->waveDisplay().WaveImage, 300, 0, 0), -1);
}

}  // namespace

namespace {

using platform::waveout::VirtualAudio;

// The same press, with the player on the hand-driven virtual device, so what it plays
// is compared with the test's own sample bytes.
class MainFormMousePlay : public editor_testing::MainFormFixture {
 protected:
  // The window is started with the player before a document exists. The mono document and its
  // bytes are then set by hand, with no file load.
  void SetUp() override {
    MainFormFixture::SetUp();
    editor_testing::clearMouseDocument();
    window = startWindowWithLoopPlayer(player);
    editor_testing::makeDocumentM();
    doc::SampleStream.assign(Bytes(sample));
    doc::FirstChannel = doc::LastChannel = 1;
    // The toolbar break and the Panel2 toolbar change the space left for the box, so they are
    // added before the sizing loop.
    window->addToolBarBreak(Qt::TopToolBarArea);
    window->addToolBar(Qt::TopToolBarArea, window->toolbar("Panel2"));
    // Each try grows the window by the box's shortfall and lets the layout run. After six tries
    // the ASSERT fails instead of looping on.
    for (int tries = 0; tries < 6 && box()->size() != QSize(800, 200); ++tries) {
      window->resize(window->size() + QSize(800, 200) - box()->size());
      QApplication::processEvents();
    }
    ASSERT_EQ(box()->size(), QSize(800, 200));
    window->setSensitivitySlider(0, true);  // as the end of a load leaves it
    // The player gets the sample's 44100 Hz mono format before Open.
    player->setFormat(44100, 1);
    player->Open();
    window->RenderWave();
    QApplication::processEvents();
  }
  void TearDown() override {
    // The window is destroyed first, so its shutdown calls to the device are included in the
    // violation check.
    window.reset();
    EXPECT_EQ(audio.takeViolations(), std::vector<std::string>{});
    doc::LoopPlaying = false;
    doc::CursorRunning = false;
    editor_testing::clearMouseDocument();
    MainFormFixture::TearDown();
  }
  TWaveBox* box() const { return window->waveBox(); }
  void hover(int x, int y) {
    QTest::mouseMove(box(), QPoint(x + 1, y));
    QTest::mouseMove(box(), QPoint(x, y));
  }
  void playTo(uint64_t frames) {
    // The device is advanced in steps of at most 441 frames, with a pump after each so the player
    // can refill. The min keeps the last step from going past the target.
    while (audio.now() < frames) {
      audio.advance(std::min<uint64_t>(441, frames - audio.now()));
      VirtualAudio::pump();
    }
  }

  // These are the same pattern bytes put into SampleStream, so played audio can be compared slice
  // by slice.
  const Bytes sample = pattern(44100, 1, 16, Order::Little);
  // The manual device moves its clock only through advance.
  VirtualAudio& audio = VirtualAudio::manual();
  playback::LoopPlayer* player = nullptr;
  std::unique_ptr<TMainForm> window;
};

TEST_F(MainFormMousePlay, APressPlaysTheClickedSegmentOnce) {
  hover(600, 100);
  QTest::mousePress(box(), Qt::LeftButton, {}, QPoint(600, 100));
  QTest::mouseRelease(box(), Qt::LeftButton, {}, QPoint(600, 100));
  EXPECT_EQ(doc::SelectedStart, 66000);
  EXPECT_EQ(doc::SelectedEnd, 88200);
  // The 22200-byte segment is 11100 frames. The extra 4410 frames would show up as extra bytes if
  // the segment played twice.
  playTo(audio.now() + 22200 / 2 + 4410);  // the segment and a tenth of a second more
  const Bytes segment(sample.begin() + 66000, sample.begin() + 88200);
  EXPECT_EQ(audio.played(), segment);
}

TEST_F(MainFormMousePlay, AShiftPressZoomsInAndPlaysNothing) {
  hover(600, 100);
  QTest::mousePress(box(), Qt::LeftButton, Qt::ShiftModifier, QPoint(600, 100));
  // Zoom x 2.0 halves the 88200-byte view to 44100 bytes. The clicked byte 66150 lies at the
  // centre of 44100..88200.
  EXPECT_EQ(doc::ViewStart, 44100);
  EXPECT_EQ(doc::ViewEnd, 88200);
  EXPECT_EQ(window->StatusPanel(3)->text(), "x 2.0");
  QTest::mouseRelease(box(), Qt::LeftButton, Qt::ShiftModifier, QPoint(600, 100));
  EXPECT_EQ(doc::ViewStart, 44100);
  EXPECT_EQ(doc::ViewEnd, 88200);
  EXPECT_FALSE(doc::SegmentSelected);
  // A tenth of a second passes and nothing at all is played.
  playTo(audio.now() + 4410);
  EXPECT_TRUE(audio.played().empty());
}

}  // namespace
