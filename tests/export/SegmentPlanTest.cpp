// Which files each save writes (name, start, length, mode), worked out by hand from the
// fixture's points and locators.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "SaveFixture.h"
#include "analysis/Document.h"
#include "export/ChannelPass.h"
#include "export/SegmentPlan.h"

using exporting::PlannedFile;
using exporting::SaveKind;
using save_fixture::Point;

namespace {

// One planned file as the tests expect it; mode is 1 for mono or a single channel and 3 where
// whole stereo frames are written, as the cases below show.
struct Expected {
  std::string name;  // in /t
  int64_t start;
  int64_t length;
  int mode = 1;
};

void expectPlan(const std::vector<PlannedFile>& plan, const std::vector<Expected>& expected) {
  // ASSERT, so a plan of the wrong size stops before the loop indexes past either vector.
  ASSERT_EQ(plan.size(), expected.size());
  for (size_t i = 0; i < plan.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(plan[i].name, "/t/" + expected[i].name);
    EXPECT_EQ(plan[i].start, expected[i].start);
    EXPECT_EQ(plan[i].length, expected[i].length);
    EXPECT_EQ(plan[i].mode, expected[i].mode);
  }
}

std::vector<Point> evenlySpaced(int64_t from, int64_t step, int count, uint8_t tag = 1) {
  std::vector<Point> points;
  for (int i = 0; i < count; ++i) points.push_back({from + step * i, tag});
  return points;
}

// Plans saves against the doc globals that SaveTest sets and resets; the tests only inspect the
// returned list of names, starts, lengths and modes.
class SegmentPlan : public save_fixture::SaveTest {
 protected:
  static std::vector<PlannedFile> plan(SaveKind kind, const std::string& name = "/t/loop.wav",
                                       exporting::ViewClick click = {}) {
    // Level 0, as in an unsmoothed save.
    return exporting::planSave(exporting::makeSaveJob(kind, name, 0, click));
  }
  // S1's sample: mono, 40000 bytes, locators 2000 and 38000.
  static void monoRegion() {
    setSample(1, 40000);
    setLocators(2000, 38000);
  }
  // S3's sample: stereo edited apart, 16000 bytes, locators 1000 and 15000.
  static void stereoApart() {
    setSample(2, 16000);
    doc::StereoLinked = false;
    setLocators(1000, 15000);
    setPoints({{4000, 2}, {6002, 1}, {8000, 2}});
  }
};

TEST_F(SegmentPlan, MonoSegmentsRunToTheRightLocator) {
  monoRegion();
  // Points 4000…26000 split 2000…38000 into twelve files of 2000 bytes and a last one of 12000;
  // thirteen files take two digits.
  setPoints(evenlySpaced(4000, 2000, 12));
  std::vector<Expected> expected;
  for (int k = 1; k <= 12; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "loop%02d.wav", k);
    expected.push_back({name, 2000 * k, 2000});
  }
  expected.push_back({"loop13.wav", 26000, 12000});  // all of it up to RightLocator
  expectPlan(plan(SaveKind::Segments), expected);
}

TEST_F(SegmentPlan, PointsOutsideTheRegionWidenTheNumbers) {
  monoRegion();
  // No points: the whole region, 38000 − 2000 = 36000 bytes, in one file with a one-digit number.
  expectPlan(plan(SaveKind::Segments), {{"loop1.wav", 2000, 36000}});

  std::vector<Point> points{{1000}};
  // The point at 1000 lies left of the locator; the nine inside give boundaries 2000, 4000 … 20000
  // and 38000, so ten files with two-digit numbers.
  for (const Point& p : evenlySpaced(4000, 2000, 9)) points.push_back(p);
  setPoints(points);
  const auto files = plan(SaveKind::Segments);
  ASSERT_EQ(files.size(), 10u);
  EXPECT_EQ(files[0].name, "/t/loop01.wav");
  EXPECT_EQ(files[0].start, 2000);
  expectPlan({files.back()}, {{"loop10.wav", 20000, 18000}});
}

TEST_F(SegmentPlan, PointsAtTheLocatorsStartNoSegment) {
  monoRegion();
  // Points on the locators would open empty segments; only 10000 splits, giving 8000 and 28000
  // bytes.
  setPoints({{2000}, {10000}, {38000}});
  expectPlan(plan(SaveKind::Segments),
             {{"loop1.wav", 2000, 8000}, {"loop2.wav", 10000, 28000}});
}

TEST_F(SegmentPlan, ChannelsApartGiveOnePassEach) {
  stereoApart();
  // Starts are interleaved offsets but lengths are one channel's bytes: left 1000…4000 is 3000 / 2
  // = 1500, right 6002…15002 is 9000 / 2 = 4500; all left files come first.
  expectPlan(plan(SaveKind::Segments), {
                                           {"loop1L.wav", 1000, 1500},
                                           {"loop2L.wav", 4000, 2000},
                                           {"loop3L.wav", 8000, 3500},
                                           {"loop1R.wav", 1002, 2500},
                                           {"loop2R.wav", 6002, 4500},
                                       });
  // Channel 2 alone keeps only the R files.
  doc::FirstChannel = doc::LastChannel = 2;
  expectPlan(plan(SaveKind::Segments),
             {{"loop1R.wav", 1002, 2500}, {"loop2R.wav", 6002, 4500}});
  // A first channel past the last plans nothing.
  doc::FirstChannel = 2;
  doc::LastChannel = 1;
  EXPECT_TRUE(plan(SaveKind::Segments).empty());
}

TEST_F(SegmentPlan, LinkedStereoSegmentsAreWholeFrames) {
  setSample(2, 16000);
  // 1001 floors to frame 1000 and 15003 to 15000, so the last file is 15000 − 8000 = 7000 bytes.
  setLocators(1001, 15003);  // both cleared to frames for the pass
  setPoints({{4000}, {8000}});
  expectPlan(plan(SaveKind::Segments), {
                                           {"loop1.wav", 1000, 3000, 3},
                                           {"loop2.wav", 4000, 4000, 3},
                                           {"loop3.wav", 8000, 7000, 3},
                                       });
}

TEST_F(SegmentPlan, TheChosenExtensionIsKept) {
  monoRegion();
  setPoints({{20000}});
  expectPlan(plan(SaveKind::Segments, "/t/loop.aif"),
             {{"loop1.aif", 2000, 18000}, {"loop2.aif", 20000, 18000}});
}

TEST_F(SegmentPlan, ChannelPassesLeaveTheDocumentAlone) {
  stereoApart();
  // Copied so the whole point table can be compared byte for byte after the passes are built.
  const doc::PointTable before = doc::SegmentPoints;
  const auto passes = exporting::channelPasses(exporting::makeSaveJob(SaveKind::Segments));
  ASSERT_EQ(passes.size(), 2u);
  const exporting::ChannelPass& left = passes[0];
  // Each lane has its own sentinels and locators: left ends two bytes early at 15998 and 14998,
  // right starts two bytes late at 2 and 1002; each keeps only its own points.
  EXPECT_EQ(left.count, 2);
  EXPECT_EQ(left.points.front().Position, 0u);
  EXPECT_EQ(left.points.back().Position, 15998u);
  EXPECT_EQ(left.leftLocator, 1000);
  EXPECT_EQ(left.rightLocator, 14998);
  const exporting::ChannelPass& right = passes[1];
  EXPECT_EQ(right.count, 1);
  EXPECT_EQ(right.points[1].Position, 6002u);
  EXPECT_EQ(right.points.front().Position, 2u);
  EXPECT_EQ(right.points.back().Position, 16000u);
  EXPECT_EQ(right.leftLocator, 1002);
  EXPECT_EQ(right.rightLocator, 15000);

  // The passes are built on copies; the document's count, locators and table are as stereoApart
  // left them.
  EXPECT_EQ(doc::SegmentCount, 3);
  EXPECT_EQ(doc::LeftLocator, 1000);
  EXPECT_EQ(doc::RightLocator, 15000);
  EXPECT_EQ(std::memcmp(before.data(), doc::SegmentPoints.data(), sizeof before), 0);
}

// The bank writers' form: linked stereo written as two channels, every point in each.
TEST_F(SegmentPlan, LinkedStereoSplitForTheBanks) {
  setSample(2, 16000);
  setPoints({{4000}, {8000}});
  // Linked points go into both lanes: the right lane's copy moves two bytes, 8000 to 8002, and is
  // tagged 1.
  const auto passes = exporting::channelPasses(exporting::makeSaveJob(SaveKind::Segments),
                                               {.splitLinked = true});
  ASSERT_EQ(passes.size(), 2u);
  EXPECT_EQ(passes[0].points[2].Position, 8000u);
  EXPECT_EQ(passes[0].points[2].Channel, 2);
  EXPECT_EQ(passes[1].points[2].Position, 8002u);
  EXPECT_EQ(passes[1].points[2].Channel, 1);
}

TEST_F(SegmentPlan, RegionRanges) {
  struct Case {
    int channels;
    bool linked;
    int64_t left, right;
    int64_t start, length;
    int mode;
  } cases[] = {
      {1, true, 1002, 3000, 1002, 1998, 1},   // mono keeps odd samples
      {1, true, 1000, 3002, 1000, 2002, 1},
      {2, true, 1002, 3003, 1000, 2000, 3},   // stereo in whole frames
      {2, false, 1000, 3000, 1000, 2000, 3},  // both channels also when apart
  };
  for (const Case& c : cases) {
    setSample(c.channels, 8000);
    doc::StereoLinked = c.linked;
    setLocators(c.left, c.right);
    // Linked stereo floors both ends to a frame, 1002 to 1000 and 3003 to 3000, for 2000 bytes.
    expectPlan(plan(SaveKind::Region, "/t/r.wav"), {{"r.wav", c.start, c.length, c.mode}});
  }
}

TEST_F(SegmentPlan, SelectedSegmentRanges) {
  struct Case {
    int channels;
    bool linked;
    bool soloLeft;
    int64_t from, to;
    int64_t start, length;
    int mode;
  } cases[] = {
      {1, true, false, 1002, 3000, 1002, 1998, 1},
      {2, true, false, 1000, 3000, 1000, 2000, 3},
      {2, false, false, 6002, 10006, 6002, 2002, 1},  // right: 1001 samples, the last kept
      {2, false, true, 6000, 10004, 6000, 2002, 1},   // left
  };
  // Each case sets every flag it depends on, so nothing carries over from the case before.
  for (const Case& c : cases) {
    setSample(c.channels, 16000);
    doc::StereoLinked = c.linked;
    doc::SoloLeft = c.soloLeft;
    doc::SelectedStart = c.from;
    doc::SelectedEnd = c.to;
    expectPlan(plan(SaveKind::SelectedSegment, "/t/s.wav"),
               {{"s.wav", c.start, c.length, c.mode}});
  }
}

TEST_F(SegmentPlan, SegmentUnderThePointer) {
  setSample(1, 40000);
  setPoints({{10000}, {20000}, {30000}});
  // With 800 pixels over 40000 bytes a pixel is 50 bytes: x 500 is offset 25000, inside
  // 20000…30000; x 400 is exactly 20000 and opens that segment; x 800 is the end and still the
  // last segment.
  doc::ViewStart = 0;
  doc::ViewLength = 40000;
  struct Case {
    int32_t x;
    int64_t start, length;
  } cases[] = {
      {500, 20000, 10000}, {100, 0, 10000},  {400, 20000, 10000},
      {799, 30000, 10000}, {800, 30000, 10000},
  };
  for (const Case& c : cases)
    expectPlan(plan(SaveKind::SegmentAt, "/t/p.wav", {c.x, 800}),
               {{"p.wav", c.start, c.length}});
}

// Zoomed in at the right end of the right lane: the search must start below the end
// sentinel, or the segment would start there and end past the table.
TEST_F(SegmentPlan, SegmentUnderThePointerAtTheLaneEnd) {
  setSample(2, 16000);
  doc::StereoLinked = false;
  doc::SelectedChannel = 1;
  setPoints({{4000, 2}, {6002, 1}, {8000, 2}});
  // View 15000…16000 at x 800 lands on offset 16000, the end sentinel itself.
  doc::ViewStart = 15000;
  doc::ViewLength = 1000;
  // The right lane's last sample is at 15998, so 6002…15998 is (15998 − 6002) / 4 + 1 = 2500
  // samples, 5000 bytes.
  expectPlan(plan(SaveKind::SegmentAt, "/t/p.wav", {800, 800}), {{"p.wav", 6002, 5000}});
  // The left lane's last segment runs to the end as well.
  doc::SelectedChannel = 2;
  expectPlan(plan(SaveKind::SegmentAt, "/t/p.wav", {800, 800}), {{"p.wav", 8000, 4000}});
  // Left of every point of the channel: from the start sentinel.
  doc::ViewStart = 0;
  // Left lane from its start sentinel 0 to the point at 4000: 1000 samples, 2000 bytes.
  expectPlan(plan(SaveKind::SegmentAt, "/t/p.wav", {0, 800}), {{"p.wav", 0, 2000}});
  doc::SelectedChannel = 1;
  // The right lane's start sentinel is 2, so 2…6002 is 1500 samples, 3000 bytes.
  expectPlan(plan(SaveKind::SegmentAt, "/t/p.wav", {0, 800}), {{"p.wav", 2, 3000}});
}

TEST_F(SegmentPlan, EmptyRanges) {
  setSample(1, 40000);
  setLocators(20000, 20000);
  // Equal locators leave nothing for either kind.
  EXPECT_TRUE(exporting::rangeIsEmpty(exporting::makeSaveJob(SaveKind::Region)));
  EXPECT_TRUE(exporting::rangeIsEmpty(exporting::makeSaveJob(SaveKind::Segments)));
  setLocators(20000, 20001);
  // One byte is less than a 16-bit sample; two bytes are enough.
  EXPECT_TRUE(exporting::rangeIsEmpty(exporting::makeSaveJob(SaveKind::Region)));
  setLocators(20000, 20002);
  EXPECT_FALSE(exporting::rangeIsEmpty(exporting::makeSaveJob(SaveKind::Region)));
  EXPECT_FALSE(exporting::rangeIsEmpty(exporting::makeSaveJob(SaveKind::Segments)));

  setSample(2, 16000);
  setLocators(1000, 1003);  // less than a frame
  EXPECT_TRUE(exporting::rangeIsEmpty(exporting::makeSaveJob(SaveKind::Segments)));
  doc::SelectedStart = doc::SelectedEnd = 4000;
  EXPECT_TRUE(exporting::rangeIsEmpty(exporting::makeSaveJob(SaveKind::SelectedSegment)));
  // 4000…4004 holds one whole frame.
  doc::SelectedEnd = 4004;
  EXPECT_FALSE(exporting::rangeIsEmpty(exporting::makeSaveJob(SaveKind::SelectedSegment)));
  setPoints({{4000}, {16000}});  // the last segment under the pointer is empty
  doc::ViewStart = 0;
  doc::ViewLength = 16000;
  // The point at 16000 sits on the end sentinel, so x 800 (offset 16000) finds a zero-length
  // segment; x 200 is offset 4000, which opens 4000…16000.
  EXPECT_TRUE(exporting::rangeIsEmpty(
      exporting::makeSaveJob(SaveKind::SegmentAt, "", 0, {800, 800})));
  EXPECT_FALSE(exporting::rangeIsEmpty(
      exporting::makeSaveJob(SaveKind::SegmentAt, "", 0, {200, 800})));
  // The whole sample is never empty while SampleSize is 16000.
  EXPECT_FALSE(exporting::rangeIsEmpty(exporting::makeSaveJob(SaveKind::Sample)));
}

}  // namespace
