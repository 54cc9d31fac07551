/*
 * Tests the grid command N8ths1Click, which fills doc::FoundPoints with evenly spaced, locked
 * points between the locators. The number of steps comes from the bars and beats captions and the
 * grid item. Each test starts from the shared doc globals reset by the fixture: mono, 44100 Hz, 16
 * bits, unlinked, one bar and no beats. Positions are byte offsets, slot 0 is the start sentinel
 * and slot FoundCount+1 holds SampleSize. The file also checks CountRegionSegments against the
 * locators and NewGuid against the version-4 UUID layout, using Python's uuid module when it is
 * installed.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "HostFixture.h"
#include "SampleFixture.h"
#include "analysis/Document.h"
#include "analysis/GridCut.h"
#include "analysis/HitFinder.h"
#include "analysis/Utils.h"
#include "support/ScriptedDialogs.h"
#include "support/Tools.h"

namespace {

using analysis::GridItem;

// The doc values are globals that outlive a test, so every field the grid reads is set again here.
class GridCut : public testing_support::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    doc::FoundPoints = {};
    doc::SegmentPoints = {};
    doc::FoundCount = 0;
    doc::SampleChannels = 1;
    doc::SampleRate = 44100;
    doc::SampleBits = 16;
    doc::StereoLinked = false;
    doc::FirstChannel = doc::LastChannel = 1;
    doc::UndoEnabled = false;
    doc::AnalysisPending = false;
    doc::RefineOnly = false;
    doc::clearFoundOverflow();
    host.barsCaption_ = "1";
    host.beatsCaption_ = "0";
  }
  // Sizes and locators are in bytes, the same units as point positions.
  void region(int64_t size, int64_t left, int64_t right) {
    doc::SampleSize = size;
    doc::LeftLocator = left;
    doc::RightLocator = right;
  }
  std::vector<uint32_t> found() const {
    std::vector<uint32_t> out;
    // Reads only slots 1..FoundCount and leaves out both sentinels.
    for (int32_t n = 1; n <= doc::FoundCount; ++n) out.push_back(doc::FoundPoints[size_t(n)].Position);
    return out;
  }
};

// 800 bytes in 8 eighths gives 100 bytes per step, hence the gaps of 100; every point is locked
// and enabled with strength 32640, and slot 9 holds the end sentinel at SampleSize 10000.
TEST_F(GridCut, EighthsOverAMonoRegion) {
  region(10000, 0, 800);
  analysis::N8ths1Click(GridItem::N8ths1);
  EXPECT_EQ(found(), (std::vector<uint32_t>{150, 250, 350, 450, 550, 650, 750, 850}));
  for (int32_t n = 1; n <= 8; ++n) {
    const doc::TPointRecord& p = doc::FoundPoints[size_t(n)];
    EXPECT_EQ(p.Strength, 32640);
    EXPECT_EQ(p.Locked, 1);
    EXPECT_EQ(p.Enabled, 1);
    EXPECT_EQ(p.Channel, 1);
  }
  EXPECT_EQ(doc::FoundPoints[9].Position, 10000u);
  EXPECT_EQ(doc::FoundPoints[9].Channel, 1);
  EXPECT_EQ(doc::FoundPoints[0].Channel, 1);
  EXPECT_TRUE(doc::PointsReplaced);
  EXPECT_FALSE(doc::AnalysisPending);
  EXPECT_EQ(host.calls(), (std::vector<std::string>{"paintWaveform()", "Button21MouseUp()",
                                                    "Button19MouseUp()",
                                                    "processPendingMessages()"}));

  // With "Add At Current Length" the grid takes the current threshold.
  doc::Threshold = 1000;
  host.checked_["popupaddcur"] = true;
  analysis::N8ths1Click(GridItem::N8ths1);
  // With that item checked, the strength follows the threshold instead of the fixed 32640.
  EXPECT_EQ(doc::FoundPoints[1].Strength, 1010);
}

TEST_F(GridCut, LinesAreRoundedThenPutOnWholeFrames) {
  region(10000, 0, 882);
  analysis::N8ths1Click(GridItem::N8ths1);
  // A step is 882 / 8 = 110.25 bytes, so lines fall on fractional offsets that are rounded and
  // then brought to an even byte; this makes one gap 112 instead of 110.
  EXPECT_EQ(found(), (std::vector<uint32_t>{160, 270, 380, 490, 600, 712, 822, 932}));

  // Beats count too: 1 bar and 2 beats of 16ths are 24 steps.
  host.beatsCaption_ = "2";
  region(100000, 0, 2400);
  analysis::N8ths1Click(GridItem::N16ths1);
  EXPECT_EQ(doc::FoundCount, 24);
  // 2400 bytes in 24 steps gives 100 per step, so the first line again lands at 150.
  EXPECT_EQ(doc::FoundPoints[1].Position, 150u);
}

// Stereo frames are 4 bytes: 1600 / 8 = 200 per step, and each line gives two points, 2 bytes
// apart and tagged 2 and 1, for 16 in all.
TEST_F(GridCut, UnlinkedStereoGivesAPointPerChannel) {
  region(4000, 0, 1600);
  doc::SampleChannels = 2;
  doc::LastChannel = 2;
  analysis::N8ths1Click(GridItem::N8ths1);
  ASSERT_EQ(doc::FoundCount, 16);
  for (int k = 1; k <= 8; ++k) {
    const doc::TPointRecord& left = doc::FoundPoints[size_t(2 * k - 1)];
    const doc::TPointRecord& right = doc::FoundPoints[size_t(2 * k)];
    EXPECT_EQ(left.Position, uint32_t(200 * k + 48));
    EXPECT_EQ(left.Channel, 2);
    EXPECT_EQ(right.Position, uint32_t(200 * k + 50));
    EXPECT_EQ(right.Channel, 1);
  }
  // A left locator below 4 gives the left channel a span from -2.
  region(4000, 2, 1602);
  analysis::N8ths1Click(GridItem::N8ths1);
  EXPECT_EQ(doc::FoundPoints[1].Position, 248u);

  // Linked, the channel tag is the channel number.
  doc::StereoLinked = true;
  analysis::N8ths1Click(GridItem::N8ths1);
  EXPECT_EQ(doc::FoundPoints[1].Channel, 1);
  EXPECT_EQ(doc::FoundPoints[2].Channel, 2);
}

TEST_F(GridCut, SmoothRefinesTheGridOnSilence) {
  testing_support::openDocument(testing_support::Pcm(1, 44100), 44100);
  host.checked_["Smooth1"] = true;
  analysis::N8ths1Click(GridItem::N8ths1);
  EXPECT_EQ(found(), (std::vector<uint32_t>{11074, 22100, 33124, 44150, 55174, 66200, 77224}));
  EXPECT_TRUE(doc::AnalysisPending);
  EXPECT_TRUE(doc::RefineOnly);

  analysis::analyseDocument();
  EXPECT_EQ(found(), (std::vector<uint32_t>{11926, 22952, 33976, 45002, 56026, 67052, 78080}));
  for (int32_t n = 1; n <= 7; ++n) {
    EXPECT_EQ(doc::FoundPoints[size_t(n)].Strength, 32768);
    EXPECT_EQ(doc::FoundPoints[size_t(n)].Locked, 1);
  }
}

// The table holds 8192 points. 256 bars of 32nds give 8192 steps of 2000 bytes, which fit exactly;
// 257 bars give 8224, which stop at slot 8192 with the sentinel still in 8193. The marker in
// SegmentPoints[0] shows that the extra lines wrote nothing into that table.
TEST_F(GridCut, FullTableStopsAtItsLastSlot) {
  const doc::TPointRecord marker{77, 7, 1, 1, 1, 0};
  doc::SegmentPoints[0] = marker;
  region(20000000, 0, 16384000);
  host.barsCaption_ = "256";
  analysis::N8ths1Click(GridItem::N32nds1);
  ASSERT_EQ(doc::FoundCount, 8192);
  EXPECT_EQ(doc::FoundPoints[1].Position, 2050u);
  EXPECT_EQ(doc::FoundPoints[8192].Position, 16384050u);
  EXPECT_EQ(doc::FoundPoints[8193].Position, 20000000u);
  EXPECT_FALSE(doc::FoundOverflow);

  const uint32_t raises = doc::FoundOverflowRaises;
  region(20000000, 0, 16448000);
  host.barsCaption_ = "257";
  analysis::N8ths1Click(GridItem::N32nds1);
  ASSERT_EQ(doc::FoundCount, 8192);
  EXPECT_EQ(doc::FoundPoints[8192].Position, 16384050u);
  EXPECT_EQ(doc::FoundPoints[8193].Position, 20000000u);
  EXPECT_TRUE(doc::FoundOverflow);
  // Each overflowing run raises the counter once, so the display can warn again.
  EXPECT_EQ(doc::FoundOverflowRaises, raises + 1);
  EXPECT_EQ(doc::SegmentPoints[0].Position, marker.Position);
  EXPECT_EQ(doc::SegmentPoints[0].Strength, marker.Strength);

  // A grid that fits clears the warning again.
  region(20000000, 0, 16384000);
  host.barsCaption_ = "1";
  analysis::N8ths1Click(GridItem::N32nds1);
  EXPECT_FALSE(doc::FoundOverflow);
}

// The grid saves the one previous point and its count for undo and sets undo state 14 before
// writing the 8 new points.
TEST_F(GridCut, UndoKeepsThePointsBefore) {
  region(10000, 0, 800);
  doc::FoundPoints[1] = {4242, 5, 1, 0, 1, 0};
  doc::FoundCount = 1;
  doc::UndoEnabled = true;
  doc::UndoState = 0;
  doc::UndoTitleClean = true;
  analysis::N8ths1Click(GridItem::N8ths1);
  EXPECT_EQ(doc::UndoState, 14);
  EXPECT_EQ(doc::UndoFoundCount, 1);
  EXPECT_EQ(doc::UndoPoints[1].Position, 4242u);
  // The menu item and its toolbar button change together; a point change leaves the
  // title's "*" to the audio.
  EXPECT_TRUE(host.recorded("setCommandEnabled(mnuUndo,1)"));
  EXPECT_TRUE(host.recorded("setCommandEnabled(SpeedButton12,1)"));
  EXPECT_FALSE(doc::UndoTitleClean);
  EXPECT_EQ(doc::FoundCount, 8);
}

// Zero steps, a non-numeric caption and a fractional one each leave the points and undo state as
// they were and make no host call.
TEST_F(GridCut, NoStepsChangeNothing) {
  region(10000, 0, 800);
  doc::FoundPoints[1] = {4242, 5, 1, 0, 1, 0};
  doc::FoundCount = 1;
  doc::UndoEnabled = true;
  doc::UndoState = 3;
  for (auto [bars, beats] : {std::pair{"00", "0"}, std::pair{"x", "1"}, std::pair{"1", "1.5"}}) {
    host.barsCaption_ = bars;
    host.beatsCaption_ = beats;
    analysis::N8ths1Click(GridItem::N8ths1);
    EXPECT_EQ(doc::FoundCount, 1) << bars << " " << beats;
    EXPECT_EQ(doc::FoundPoints[1].Position, 4242u);
    EXPECT_EQ(doc::UndoState, 3);
    EXPECT_TRUE(host.calls().empty());
  }
}

// Cancel on the tempo question does nothing; Yes sets both captions and up-downs to one bar and no
// beats, shows the tempo, and then builds the grid.
TEST_F(GridCut, NoTempoAsksToSetOneBar) {
  region(10000, 0, 800);
  host.barsCaption_ = "0";
  host.beatsCaption_ = "0";
  auto& boxes = testing_support::dialogs();
  boxes.answer(platform::BoxButton::Cancel);
  analysis::N8ths1Click(GridItem::N8ths1);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  const platform::BoxRequest& box = boxes.boxes()[0].request;
  EXPECT_EQ(box.text, "No tempo information has been set!\r\nSet to one bar?");
  EXPECT_EQ(box.icon, platform::BoxIcon::Warning);
  EXPECT_EQ(box.buttons,
            (std::vector<platform::BoxButton>{platform::BoxButton::Yes, platform::BoxButton::Cancel}));
  EXPECT_EQ(doc::FoundCount, 0);
  EXPECT_TRUE(host.calls().empty());

  boxes.answer(platform::BoxButton::Yes);
  analysis::N8ths1Click(GridItem::N8ths1);
  EXPECT_EQ(host.barsCaption_, "1");
  EXPECT_EQ(host.beatsCaption_, "0");
  EXPECT_EQ(host.barsUpDown_, 1);
  EXPECT_EQ(host.beatsUpDown_, 0);
  // 400 frames at 44100 Hz hold one bar: 60 / (400 / 44100) * 4.
  EXPECT_TRUE(host.recorded("setTempoLabel(26460.00 BPM)"));
  EXPECT_EQ(doc::FoundCount, 8);
}

// Only points strictly between the locators are counted, and only within SegmentCount: slot 6 at
// 1000 is ignored. For example, 50..300 counts 100 and 200 but not 50 or 300, and an empty
// 150..150 region counts none.
TEST(RegionSegments, CountsPointsStrictlyInsideTheRegion) {
  doc::SegmentPoints = {};
  const uint32_t pos[] = {50, 100, 200, 300, 400};
  for (int n = 0; n < 5; ++n) doc::SegmentPoints[size_t(n + 1)].Position = pos[n];
  doc::SegmentCount = 5;
  doc::SegmentPoints[6].Position = 1000;
  struct Case {
    int64_t left, right;
    int32_t count;
  } cases[] = {{50, 300, 2}, {0, 1000, 5}, {400, 1000, 0}, {0, 50, 0}, {150, 150, 0}};
  for (const Case& c : cases) {
    doc::LeftLocator = c.left;
    doc::RightLocator = c.right;
    EXPECT_EQ(analysis::CountRegionSegments(), c.count) << c.left << ".." << c.right;
  }
}

TEST(Guid, RandomVersionFour) {
  analysis::Guid a{};
  analysis::Guid b{};
  ASSERT_TRUE(analysis::NewGuid(a));
  ASSERT_TRUE(analysis::NewGuid(b));
  EXPECT_NE(a, b);
  // The version nibble 4 sits in the high half of byte 7, and the variant bits 10 sit at the top
  // of byte 8.
  EXPECT_EQ(a[7] >> 4, 4);
  EXPECT_EQ(a[8] >> 6, 2);

  const std::optional<std::string> python = testing_support::findSystemPython();
  // The text form is checked against Python's uuid parser only when python3 is available;
  // otherwise the test is skipped.
  if (!python) GTEST_SKIP() << "python3 is not installed; ./test.sh installs it";
  const testing_support::ToolRun run = testing_support::runTool(
      *python, {"-c",
                "import sys, uuid\n"
                "u = uuid.UUID(sys.argv[1])\n"
                "print(u.version, u.variant == uuid.RFC_4122)",
                analysis::guidText(a)});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "4 True\n");
}

}  // namespace
