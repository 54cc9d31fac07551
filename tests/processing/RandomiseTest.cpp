// The randomise work without a thread or window: the passes, the segment table, the
// generator seeded once per command, and the shuffle over a region copy in memory. The
// orders expected follow the generator by hand: from 12:00:00.000 the first draw's seed
// is 1620567553, which picks segment 1 of 3.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "WorkStores.h"
#include "platform/MemoryStream.h"
#include "platform/TimeOfDay.h"
#include "processing/Randomise.h"
#include "processing/trandom.h"
#include "support/PcmBytes.h"
#include "support/WaveFixtures.h"

namespace {

using Samples = std::vector<int16_t>;
using platform::msOfDay;
using processing_testing::FailingWork;
using processing_testing::MemoryWork;

struct Point {
  uint32_t position;
  uint8_t tag = 1;
};

struct RandomLayout {
  uint16_t channels = 1;
  bool linked = false;
  int first = 1;
  int last = 1;
  int64_t left = 0;
  int64_t right = 0;
};

processing::RandomiseJob jobFor(const RandomLayout& layout, const std::vector<Point>& points,
                                uint32_t seed) {
  processing::RandomiseJob job;
  job.regionStart = layout.left & ~int64_t(3);
  job.regionSize = layout.right - job.regionStart;
  job.passes = processing::randomisePasses(layout.channels, layout.linked, layout.first,
                                           layout.last, layout.left, layout.right);
  for (const Point& p : points) {
    doc::TPointRecord record;
    record.Position = p.position;
    record.Channel = p.tag;
    record.Enabled = 1;
    job.points.push_back(record);
  }
  job.seed = seed;
  return job;
}

// The sample after the thread's work is put over its region.
Samples randomised(const Samples& in, const processing::RandomiseJob& job,
                   processing::WorkStore& work, bool* succeeded = nullptr) {
  platform::MemoryStream sample;
  sample.assign(fixtures::pcm16(in, fixtures::Order::Little));
  const processing::RandomiseResult result = processing::runRandomise(job, sample, work);
  if (succeeded) *succeeded = result.succeeded();
  if (result.succeeded())
    sample.writeAt(job.regionStart, result.region.data(), int64_t(result.region.size()));
  return testing_support::pcmSamples(
      testing_support::Bytes(sample.data(), sample.data() + sample.size()));
}

TEST(Randomise, TheGeneratorAdvancesBeforeEveryDraw) {
  processing::Lcg random(msOfDay(12, 0, 0, 0));
  EXPECT_EQ(random.draw(3), 1u);
  EXPECT_EQ(random.seed(), 1620567553u);
  // seed x 134775813 + 1 modulo 2^32, and the draw the upper half of seed x n.
  const uint32_t next = 1620567553u * 134775813u + 1u;
  EXPECT_EQ(random.draw(1000), uint32_t((uint64_t(next) * 1000) >> 32));
  EXPECT_EQ(random.seed(), next);
}

TEST(Randomise, SegmentsComeBackInTheDrawnOrder) {
  struct Row {
    const char* what;
    Samples in;
    RandomLayout layout;
    std::vector<Point> points;
    uint32_t ms;
    Samples out;
  };
  const Samples threePairs = {1, 1, 2, 2, 3, 3};
  const RandomLayout mono12{.right = 12};
  const Samples frames = {10, -1, 20, -2, 30, -3, 40, -4};
  const RandomLayout apart{.channels = 2, .first = 1, .last = 2, .right = 16};
  const std::vector<Row> rows = {
      {"noon", threePairs, mono12, {{4}, {8}}, msOfDay(12, 0, 0, 0), {2, 2, 1, 1, 3, 3}},
      {"midnight", threePairs, mono12, {{4}, {8}}, 0, {1, 1, 3, 3, 2, 2}},
      // Reseeding from the clock before each draw would give 2, 2, 1, 1, 3, 3 here.
      {"noon and 3 ms", threePairs, mono12, {{4}, {8}}, msOfDay(12, 0, 0, 3), {2, 2, 3, 3, 1, 1}},
      {"points on the region's ends cut nothing", threePairs, mono12, {{0}, {12}},
       msOfDay(12, 0, 0, 0), threePairs},
      {"points of the other channel's tag cut nothing", threePairs, mono12, {{4, 2}, {8, 2}},
       msOfDay(12, 0, 0, 0), threePairs},
      {"a left locator off the frame grid", {9, 1, 2, 3}, {.left = 2, .right = 8}, {{4}},
       msOfDay(12, 0, 0, 4), {9, 2, 3, 1}},
      {"the same drawn in order", {9, 1, 2, 3}, {.left = 2, .right = 8}, {{4}},
       msOfDay(12, 0, 0, 0), {9, 1, 2, 3}},
      {"left channel only", frames, {.channels = 2, .first = 1, .last = 1, .right = 16},
       {{8, 2}}, msOfDay(12, 0, 0, 4), {30, -1, 40, -2, 10, -3, 20, -4}},
      // The right pass goes on with the left pass's generator.
      {"both channels apart", frames, apart, {{8, 2}, {6, 1}}, msOfDay(12, 0, 0, 0),
       {10, -2, 20, -3, 30, -4, 40, -1}},
      {"linked stereo keeps frames whole", {1, -1, 2, -2},
       {.channels = 2, .linked = true, .last = 2, .right = 8}, {{4}}, msOfDay(12, 0, 0, 4),
       {2, -2, 1, -1}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    MemoryWork work;
    bool ok = false;
    EXPECT_EQ(randomised(r.in, jobFor(r.layout, r.points, r.ms), work, &ok), r.out);
    EXPECT_TRUE(ok);
  }
}

TEST(Randomise, PointsFromIndex8192OnAreNoBoundaries) {
  // 8191 points of the right tag outside the region, then one inside it at index 8192.
  std::vector<Point> points(8191, Point{0});
  points.push_back({4});
  const processing::RandomisePass pass{0, 12, 1, false};
  const processing::RandomiseJob job = jobFor({.right = 12}, points, 0);
  const std::vector<processing::Segment> table = processing::segmentTable(pass, job.points);
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table[0].start, 0);
  EXPECT_EQ(table[0].length, 12);
}

TEST(Randomise, AWorkCopyThatFailsGivesNoNewOrder) {
  Samples in;
  for (int i = 0; i < 20000; ++i) in.push_back(int16_t(i));
  struct Row {
    const char* what;
    int64_t failWriteAfter;
    int failRead;
  };
  for (const Row& r : {Row{"the copy", 4096, -1}, Row{"a segment's read", -1, 3}}) {
    SCOPED_TRACE(r.what);
    MemoryWork memory;
    FailingWork work(&memory);
    work.failWriteAfter = r.failWriteAfter;
    work.failRead = r.failRead;
    bool ok = true;
    EXPECT_EQ(randomised(in, jobFor({.right = 40000}, {{8000}, {20000}}, 3), work, &ok), in);
    EXPECT_FALSE(ok);
  }
}

}  // namespace
