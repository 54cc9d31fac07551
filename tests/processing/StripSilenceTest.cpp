// The strip-silence work without a thread or window: the scan for quiet runs and the
// sample rebuilt without them, over small fixtures written as frame count x value.
// Positions are bytes; the runs and points expected are worked out by hand.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "WorkStores.h"
#include "platform/MemoryStream.h"
#include "processing/Silence.h"
#include "processing/StripSilence.h"
#include "support/PcmBytes.h"
#include "support/WaveFixtures.h"

namespace {

using Samples = std::vector<int16_t>;
using processing::SilentRun;
using processing::StripPoints;

using testing_support::frames;

std::vector<uint8_t> bytesOf(const Samples& samples) {
  return fixtures::pcm16(samples, fixtures::Order::Little);
}

processing::BlockReader readerOver(const std::vector<uint8_t>& bytes) {
  return [&bytes](int64_t at, uint8_t* into, int64_t n) {
    if (at < 0 || at + n > int64_t(bytes.size())) return false;
    std::memcpy(into, bytes.data() + at, size_t(n));
    return true;
  };
}

Samples samplesOf(const platform::RawBytes& bytes) {
  return testing_support::pcmSamples(testing_support::Bytes(bytes.begin(), bytes.end()));
}

// The kept pieces: the frames of `in` outside the runs, in order.
Samples keptFrames(const Samples& in, const std::vector<SilentRun>& runs) {
  Samples out;
  for (size_t i = 0; i < in.size(); ++i) {
    const int64_t at = int64_t(i) * 2;
    bool removed = false;
    for (const SilentRun& run : runs) removed |= run.start <= at && at < run.end;
    if (!removed) out.push_back(in[i]);
  }
  return out;
}

std::vector<uint32_t> positions(const std::vector<doc::TPointRecord>& points) {
  std::vector<uint32_t> out;
  for (const doc::TPointRecord& p : points) out.push_back(p.Position);
  return out;
}

doc::TPointRecord pointAt(uint32_t position) {
  doc::TPointRecord p;
  p.Position = position;
  p.Channel = 1;
  p.Enabled = 1;
  return p;
}

processing::Rebuild withMode(StripPoints mode) {
  processing::Rebuild how;
  how.mode = mode;
  return how;
}

// Stereo edited apart: a left point at the join and a right one 2 bytes on.
processing::Rebuild twoPerJoin() {
  processing::Rebuild how;
  how.pointsPerJoin = 2;
  return how;
}

TEST(StripSilence, TheScanFindsTheRunsOfTheRule) {
  struct Row {
    const char* what;
    Samples in;
    processing::SilenceScan scan;
    std::vector<SilentRun> runs;
  };
  const std::vector<Row> rows = {
      // The 30 x 5 lie in the rest of the block after the first run: they stay.
      {"one run per block", frames({{100, 1000}, {60, 0}, {100, 1000}, {30, 5}, {100, 1000}}),
       {1, 20, 10}, {{200, 320}}},
      // At threshold 1 only 0 starts a run; once long enough, 1 extends it.
      {"threshold 1", frames({{30, 1000}, {60, 1}, {50, 0}, {10, 1}, {30, 1000}}), {1, 1, 10},
       {{180, 300}}},
      {"stereo needs twice the frames", frames({{10, 1000}, {100, 0}, {10, 1000}}, 2), {2, 20, 10},
       {{40, 440}}},
      {"99 stereo frames are not enough", frames({{10, 1000}, {99, 0}, {10, 1000}}, 2),
       {2, 20, 10}, {}},
      {"a short quiet tail goes", frames({{100, 1000}, {20, 0}}), {1, 20, 10}, {{200, 240}}},
      {"quiet from the start", frames({{60, 0}, {100, 1000}}), {1, 20, 10}, {{0, 120}}},
      {"-32768 is loud", frames({{10, 1000}, {60, -32768}, {10, 1000}}), {1, 20, 10}, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::vector<uint8_t> bytes = bytesOf(r.in);
    const auto runs = processing::findSilentRuns(readerOver(bytes), int64_t(bytes.size()), r.scan);
    ASSERT_TRUE(runs);
    EXPECT_EQ(*runs, r.runs);
  }
}

TEST(StripSilence, LaterRunsNeedTheGapAndOneEndsPerBlock) {
  // Blocks of 16384 bytes (8192 mono frames). A run of 60 opens the scan; the next
  // quiet stretch of 60 in another block needs the gap, 100, and is not one.
  Samples in = frames({{100, 1000}, {60, 0}, {8032, 1000}, {60, 0}, {100, 1000}, {200, 0},
                       {100, 1000}});
  const std::vector<uint8_t> bytes = bytesOf(in);
  const auto runs = processing::findSilentRuns(readerOver(bytes), int64_t(bytes.size()),
                                               {1, 20, 100});
  ASSERT_TRUE(runs);
  EXPECT_EQ(*runs, (std::vector<SilentRun>{{200, 320}, {2 * 8352, 2 * 8552}}));
}

TEST(StripSilence, TheRunsTableHoldsAtMost16383) {
  // Every block of 8192 mono frames starts with 60 quiet ones, so every block ends one
  // run; made as they are read, since 16390 blocks are 268 MB.
  constexpr int64_t kBlock = 16384;
  constexpr int64_t kBlocks = 16390;
  Samples one(kBlock / 2, 1000);
  std::fill(one.begin(), one.begin() + 60, int16_t(0));
  const std::vector<uint8_t> block = bytesOf(one);
  const processing::BlockReader generated = [&block](int64_t at, uint8_t* into, int64_t n) {
    if (at % kBlock != 0 || n > kBlock) return false;
    std::memcpy(into, block.data(), size_t(n));
    return true;
  };
  const auto runs = processing::findSilentRuns(generated, kBlocks * kBlock, {1, 20, 10});
  ASSERT_TRUE(runs);
  ASSERT_EQ(runs->size(), 16383u);
  EXPECT_EQ(runs->back(), (SilentRun{16382 * kBlock, 16382 * kBlock + 120}));
}

TEST(StripSilence, TheRebuildJoinsThePiecesAndSetsTheirPoints) {
  struct Row {
    const char* what;
    Samples in;
    std::vector<SilentRun> runs;
    processing::Rebuild how;
    std::vector<uint32_t> points;
  };
  const Samples one = frames({{100, 1000}, {60, 0}, {100, 1000}, {30, 5}, {100, 1000}});
  processing::Rebuild keepOld{.mode = StripPoints::KeepOld,
                              .oldPoints = {pointAt(100), pointAt(250), pointAt(320), pointAt(400)}};
  const std::vector<Row> rows = {
      {"a point at the join", one, {{200, 320}}, {}, {200}},
      // 250 lies in the run; 320 sits on its end and stays, at the join.
      {"old points kept and shifted", one, {{200, 320}}, keepOld, {100, 200, 280}},
      {"recut leaves the table empty", one, {{200, 320}}, withMode(StripPoints::Recut), {}},
      {"two points a join apart", frames({{10, 1000}, {100, 0}, {10, 1000}}, 2), {{40, 440}},
       twoPerJoin(), {40, 42}},
      // A point on the end would make an empty last segment.
      {"no point for a run at the end", frames({{100, 1000}, {20, 0}}), {{200, 240}}, {}, {}},
      {"no point for a run at the start", frames({{60, 0}, {100, 1000}}), {{0, 120}}, {}, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::vector<uint8_t> bytes = bytesOf(r.in);
    const auto rebuilt =
        processing::rebuildWithoutRuns(readerOver(bytes), int64_t(bytes.size()), r.runs, r.how);
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(samplesOf(rebuilt->sample), keptFrames(r.in, r.runs));
    EXPECT_EQ(positions(rebuilt->points), r.points);
    EXPECT_FALSE(rebuilt->overflow);
  }
  const std::vector<uint8_t> bytes = bytesOf(one);
  const auto set = processing::rebuildWithoutRuns(readerOver(bytes), 780, {{200, 320}}, {});
  ASSERT_TRUE(set && set->points.size() == 1);
  const doc::TPointRecord& p = set->points[0];
  EXPECT_EQ(p.Channel, 1);
  EXPECT_EQ(p.Enabled, 1);
  EXPECT_EQ(p.Locked, 1);
  EXPECT_EQ(p.Strength, 32640);
  const std::vector<uint8_t> stereo = bytesOf(frames({{10, 1000}, {100, 0}, {10, 1000}}, 2));
  const auto tags =
      processing::rebuildWithoutRuns(readerOver(stereo), 480, {{40, 440}}, twoPerJoin());
  ASSERT_TRUE(tags && tags->points.size() == 2);
  EXPECT_EQ(tags->points[0].Channel, 2);
  EXPECT_EQ(tags->points[1].Channel, 1);
}

TEST(StripSilence, AShiftedPointOnTheNewEndIsDropped) {
  // Mono: the run of 6 bytes rounds to a shift of 4, so the point at 12 lands on 8,
  // the new end.
  const Samples in = {1000, 1000, 0, 0, 0, 1000};
  const std::vector<uint8_t> bytes = bytesOf(in);
  processing::Rebuild how{.mode = StripPoints::KeepOld, .oldPoints = {pointAt(2), pointAt(10)}};
  const auto rebuilt = processing::rebuildWithoutRuns(readerOver(bytes), 12, {{4, 10}}, how);
  ASSERT_TRUE(rebuilt);
  EXPECT_EQ(rebuilt->sample.size(), 6u);
  EXPECT_EQ(positions(rebuilt->points), (std::vector<uint32_t>{2}));
}

TEST(StripSilence, JoinsPastTheTablesRoomAddNoPoint) {
  std::vector<uint8_t> bytes(65604, 0);
  std::vector<SilentRun> runs;
  for (int64_t i = 0; i < 8200; ++i) runs.push_back({8 * i + 4, 8 * i + 8});
  const auto rebuilt = processing::rebuildWithoutRuns(readerOver(bytes), 65604, runs, {});
  ASSERT_TRUE(rebuilt);
  EXPECT_EQ(rebuilt->sample.size(), 32804u);
  ASSERT_EQ(rebuilt->points.size(), 8192u);
  EXPECT_EQ(rebuilt->points.front().Position, 4u);
  EXPECT_EQ(rebuilt->points.back().Position, 32768u);
  EXPECT_TRUE(rebuilt->overflow);
  // Two points a join: the last join that fits whole is the 4096th.
  const auto pairs =
      processing::rebuildWithoutRuns(readerOver(bytes), 65604, runs, twoPerJoin());
  ASSERT_TRUE(pairs);
  EXPECT_EQ(pairs->points.size(), 8192u);
  EXPECT_TRUE(pairs->overflow);
}

// A sample of `periods` periods of `period` bytes, each `kept` bytes of sound then a run to
// the period's end, and a last piece of `kept` bytes; every 16-bit word holds its own
// index, so a byte out of place shows.
struct StripLayout {
  int64_t period = 0;
  int64_t kept = 0;
  int64_t periods = 0;
  int64_t size() const { return period * periods + kept; }
  int64_t newSize() const { return kept * (periods + 1); }
  std::vector<SilentRun> runs() const {
    std::vector<SilentRun> out;
    for (int64_t k = 0; k < periods; ++k) out.push_back({period * k + kept, period * (k + 1)});
    return out;
  }
  std::vector<uint8_t> bytes() const {
    std::vector<uint8_t> out(static_cast<size_t>(size()));
    for (size_t w = 0; 2 * w < out.size(); ++w) {
      out[2 * w] = uint8_t(w);
      out[2 * w + 1] = uint8_t(w >> 8);
    }
    return out;
  }
  // Byte m of the result is byte m mod kept of the (m div kept)th period.
  std::vector<uint8_t> keptBytes() const {
    const std::vector<uint8_t> in = bytes();
    std::vector<uint8_t> out;
    for (int64_t m = 0; m < newSize(); ++m)
      out.push_back(in[size_t(period * (m / kept) + m % kept)]);
    return out;
  }
};

doc::TPointRecord joinAt(uint32_t position, uint8_t tag) {
  doc::TPointRecord p;
  p.Position = position;
  p.Strength = 32640;
  p.Enabled = 1;
  p.Locked = 1;
  p.Channel = tag;
  return p;
}

// The joins lie at kept, 2 kept, ... periods x kept, each rounded down to 4 bytes: as
// many whole joins as 8192 points hold.
std::vector<doc::TPointRecord> joinsOf(const StripLayout& l, int pointsPerJoin) {
  std::vector<doc::TPointRecord> out;
  for (int64_t i = 1; i <= l.periods && int(out.size()) + pointsPerJoin <= 8192; ++i) {
    const uint32_t j = uint32_t(l.kept * i) & ~3u;
    if (pointsPerJoin == 2) {
      out.push_back(joinAt(j, 2));
      out.push_back(joinAt(j + 2, 1));
    } else {
      out.push_back(joinAt(j, 1));
    }
  }
  return out;
}

// Old points every `step` bytes, each with its offset as strength.
std::vector<doc::TPointRecord> oldEvery(const StripLayout& l, int64_t step) {
  std::vector<doc::TPointRecord> out;
  for (int64_t at = 0; at < l.size(); at += step) {
    doc::TPointRecord p = pointAt(uint32_t(at));
    p.Strength = int32_t(at);
    out.push_back(p);
  }
  return out;
}

// A point in a period's sound moves back by the runs of the periods before it, that total
// rounded down to 4 bytes; one in a run goes; at most 8192 stay.
std::vector<doc::TPointRecord> shiftedOf(const StripLayout& l, int64_t step) {
  std::vector<doc::TPointRecord> out;
  for (doc::TPointRecord p : oldEvery(l, step)) {
    const int64_t at = p.Position;
    if (at % l.period >= l.kept) continue;
    p.Position = uint32_t(at - ((at / l.period) * (l.period - l.kept) & ~int64_t(3)));
    out.push_back(p);
    if (out.size() == 8192) break;
  }
  return out;
}

TEST(StripSilence, ManyRunsKeepEveryByteAndThePointsOfTheMode) {
  struct Row {
    const char* what;
    StripLayout layout;
    processing::Rebuild how;
    std::vector<doc::TPointRecord> points;
    std::vector<uint32_t> firstPositions;  // worked out by hand
    uint32_t lastPosition;
    size_t count;
    bool overflow;
  };
  const StripLayout mono{12, 6, 8200};
  const StripLayout stereo{16, 8, 8200};
  const StripLayout linked{20, 12, 3000};
  const StripLayout shorter{12, 6, 1000};
  const StripLayout longer{12, 6, 3000};
  const std::vector<Row> rows = {
      // Joins at 6, 12, 18, 24 ...: 4, 12, 16, 24; the 8193rd would not fit.
      {"mono, 8200 runs fill the table", mono, {}, joinsOf(mono, 1), {4, 12, 16, 24}, 49152,
       8192, true},
      {"stereo edited apart, two points a join", stereo, twoPerJoin(), joinsOf(stereo, 2),
       {8, 10, 16, 18}, 32770, 8192, true},
      {"linked stereo, every join in the table", linked, {}, joinsOf(linked, 1),
       {12, 24, 36}, 36000, 3000, false},
      // Runs of 6 bytes: after one run a point moves back 4, after two 12, after three 16.
      // A point on a run's end (12) stays; one on its start (6) goes.
      {"old points shifted over 1000 runs", shorter,
       {.mode = StripPoints::KeepOld, .oldPoints = oldEvery(shorter, 2)}, shiftedOf(shorter, 2),
       {0, 2, 4, 8, 10, 12, 12, 14, 16, 20}, 6004, 3003, false},
      // More than a table holds, so the cap shows: 9003 would stay; the 8192nd is 2 bytes
      // into period 2730: 32762 - 16380.
      {"more old points than the table", longer,
       {.mode = StripPoints::KeepOld, .oldPoints = oldEvery(longer, 2)}, shiftedOf(longer, 2),
       {0, 2, 4, 8}, 16382, 8192, false},
      {"recut over 8200 runs", mono, withMode(StripPoints::Recut), {}, {}, 0, 0, false},
  };
  const auto same = [](const doc::TPointRecord& a, const doc::TPointRecord& b) {
    return a.Position == b.Position && a.Strength == b.Strength && a.Enabled == b.Enabled &&
           a.Locked == b.Locked && a.Channel == b.Channel;
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::vector<uint8_t> bytes = r.layout.bytes();
    const auto rebuilt = processing::rebuildWithoutRuns(readerOver(bytes), r.layout.size(),
                                                        r.layout.runs(), r.how);
    if (!rebuilt) {
      ADD_FAILURE() << "the rebuild failed";
      continue;
    }
    const std::vector<uint8_t> kept = r.layout.keptBytes();
    EXPECT_TRUE(
        std::equal(rebuilt->sample.begin(), rebuilt->sample.end(), kept.begin(), kept.end()));
    EXPECT_EQ(r.points.size(), r.count);
    EXPECT_EQ(rebuilt->points.size(), r.count);
    EXPECT_TRUE(std::equal(rebuilt->points.begin(), rebuilt->points.end(), r.points.begin(),
                           r.points.end(), same));
    const std::vector<uint32_t> got = positions(rebuilt->points);
    const size_t first = std::min(got.size(), r.firstPositions.size());
    EXPECT_EQ(std::vector<uint32_t>(got.begin(), got.begin() + std::ptrdiff_t(first)),
              r.firstPositions);
    if (r.count > 0 && !got.empty()) {
      EXPECT_EQ(got.back(), r.lastPosition);
    }
    EXPECT_EQ(rebuilt->overflow, r.overflow);
  }
}

TEST(StripSilence, TheThreadsWorkLeavesTheSampleAndCommitsNothingOnAFailure) {
  const Samples in = frames({{100, 1000}, {60, 0}, {100, 1000}, {30, 5}, {100, 1000}});
  platform::MemoryStream sample;
  sample.assign(bytesOf(in));
  processing::SilenceJob job;
  job.sampleSize = 780;
  job.scan = {1, 20, 10};
  struct Row {
    const char* what;
    int failRead;
    bool succeeded;
  };
  // Reads: the scan's one block, then the rebuild's two pieces.
  for (const Row& r : {Row{"no failure", -1, true}, Row{"a piece's read", 2, false},
                       Row{"the scan's read", 1, false}}) {
    SCOPED_TRACE(r.what);
    processing_testing::MemoryWork memory;
    processing_testing::FailingWork work(&memory);
    work.failRead = r.failRead;
    const processing::SilenceResult result = processing::runSilence(job, sample, work);
    EXPECT_EQ(result.succeeded(), r.succeeded);
    EXPECT_EQ(result.rebuilt.has_value(), r.succeeded);
    EXPECT_EQ(testing_support::pcmSamples(
                  testing_support::Bytes(sample.data(), sample.data() + sample.size())),
              in);
  }
}

}  // namespace

namespace {

TEST(StripSilence, TheResultGoesIntoTheDocumentWithItsSentinelsAndOverflow) {
  doc::clearFoundOverflow();
  processing::SilenceResult result;
  result.ok = true;
  processing::Rebuilt rebuilt;
  rebuilt.sample.assign(40, 7);
  rebuilt.points = {pointAt(8), pointAt(20)};
  rebuilt.overflow = true;
  result.rebuilt = std::move(rebuilt);
  result.analysisPending = true;
  result.refineOnly = true;
  doc::LeftLocator = 4;
  doc::RightLocator = 400;
  doc::ViewStart = 100;
  doc::ZoomFactor = 4.0;
  processing::applyStripResult(result);
  EXPECT_EQ(doc::SampleSize, 40);
  EXPECT_EQ(doc::SampleStream.size(), 40);
  ASSERT_EQ(doc::FoundCount, 2);
  EXPECT_EQ(doc::FoundPoints[0].Position, 0u);
  EXPECT_EQ(doc::FoundPoints[1].Position, 8u);
  EXPECT_EQ(doc::FoundPoints[2].Position, 20u);
  EXPECT_EQ(doc::FoundPoints[3].Position, 40u);  // the end sentinel follows the last point
  EXPECT_EQ(doc::FoundPoints[3].Enabled, 0);
  EXPECT_TRUE(doc::FoundOverflow);
  EXPECT_TRUE(doc::AnalysisPending);
  EXPECT_TRUE(doc::RefineOnly);
  EXPECT_EQ(doc::LeftLocator, 0);
  EXPECT_EQ(doc::RightLocator, 40);
  EXPECT_EQ(doc::ViewStart, 0);
  EXPECT_EQ(doc::ViewEnd, 40);
  EXPECT_EQ(doc::ViewLength, 40);
  EXPECT_EQ(doc::ZoomFactor, 1.0);
  doc::SampleStream.clear();
  doc::SampleSize = 0;
  doc::clearFoundOverflow();
  doc::AnalysisPending = false;
  doc::RefineOnly = false;
}

}  // namespace
