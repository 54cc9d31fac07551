// The Mixman track's work: the segment plan, the note events (read back by midicsv in a
// format-0 file of our own wrapping) and the block's fields at their offsets.

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "export/MixmanTrack.h"
#include "support/TempFolder.h"
#include "support/Tools.h"

namespace {

using exporting::MidiBytes;
using exporting::TrackSegment;

doc::PointTable pointsAt(const std::vector<uint32_t>& positions, int32_t& count) {
  doc::PointTable points{};
  count = int32_t(positions.size());
  for (size_t i = 0; i < positions.size(); ++i) points[i + 1] = {positions[i], 0, 1, 0, 1, 0};
  points[positions.size() + 1] = {176400, 0, 0, 0, 1, 0};
  return points;
}

// Sets refused when no plan comes back, and the list is then left empty.
std::vector<std::pair<int64_t, int64_t>> plan(const std::vector<uint32_t>& positions, int64_t left,
                                              int64_t right, bool& refused) {
  int32_t count = 0;
  const doc::PointTable points = pointsAt(positions, count);
  const auto segments = exporting::mixmanSegments(points, count, left, right);
  refused = !segments;
  std::vector<std::pair<int64_t, int64_t>> out;
  if (segments)
    for (const TrackSegment& s : *segments) out.push_back({s.start, s.length});
  return out;
}

// The last segment stops 2 bytes short of the right locator: with right 176400 and a last point at
// 132300 it is 176398 - 132300 = 44098 bytes.
TEST(MixmanSegments, RunFromPointToPointAndStopTwoBytesShortOfTheRightLocator) {
  struct Case {
    const char* what;
    std::vector<uint32_t> points;
    int64_t left, right;
    std::vector<std::pair<int64_t, int64_t>> segments;  // start, length
  };
  // In the third case 100 lies before the left locator and 160000 past the right one, so only
  // 44100 splits the span 1000..149998.
  const Case cases[]{
      {"three points", {44100, 88200, 132300}, 0, 176400,
       {{0, 44100}, {44100, 44100}, {88200, 44100}, {132300, 44098}}},
      {"no point", {}, 0, 176400, {{0, 176398}}},
      {"points outside the region", {100, 44100, 160000}, 1000, 150000,
       {{1000, 43100}, {44100, 105898}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool refused = true;
    EXPECT_EQ(plan(c.points, c.left, c.right, refused), c.segments);
    EXPECT_FALSE(refused);
  }
}

// A segment of zero or negative length refuses the whole plan: locators 100 and 102 leave 102 - 2
// - 100 = 0 bytes, and a point at 174398 with right 174400 leaves the last segment 0 bytes.
TEST(MixmanSegments, AnEmptyOrBackwardSegmentRefusesThePlan) {
  struct Case {
    const char* what;
    std::vector<uint32_t> points;
    int64_t left, right;
  };
  const Case cases[]{
      {"locators 2 bytes apart", {}, 100, 102},
      {"locators 1 byte apart", {}, 100, 101},
      {"a point at the right locator - 2", {174398}, 0, 174400},
      {"a point at the right locator - 1", {174399}, 0, 174400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool refused = false;
    plan(c.points, c.left, c.right, refused);
    EXPECT_TRUE(refused);
  }
  bool refused = true;
  plan({174397}, 0, 174400, refused);  // one byte left for the last segment
  EXPECT_FALSE(refused);
}

// Plans the region 0..176400 and builds its notes on a grid of the given bars over that same span;
// each plan it is given in this file is one the first test accepts.
MidiBytes eventsFor(const std::vector<uint32_t>& positions, uint16_t bars = 1) {
  bool refused = false;
  const auto pairs = plan(positions, 0, 176400, refused);
  std::vector<TrackSegment> segments;
  for (const auto& [start, length] : pairs) segments.push_back({start, length});
  return exporting::BuildMixmanMidi(segments, exporting::TickGrid(bars, 0, 0, 176400));
}

// These are the events the next test reads back through midicsv as notes 0 to 3, one per segment;
// the last segment, 2 bytes short, still ends on the bar's last tick.
TEST(MixmanEvents, NumberTheSegmentsOnTheBarGrid) {
  EXPECT_EQ(eventsFor({44100, 88200, 132300}),
            (MidiBytes{0x00, 0x90, 0x00, 0x4B, 0x83, 0x60, 0x80, 0x00, 0x4B, 0x00, 0x90, 0x01,
                       0x4B, 0x83, 0x60, 0x80, 0x01, 0x4B, 0x00, 0x90, 0x02, 0x4B, 0x83, 0x60,
                       0x80, 0x02, 0x4B, 0x00, 0x90, 0x03, 0x4B, 0x83, 0x60, 0x80, 0x03, 0x4B}));
  EXPECT_EQ(eventsFor({}), (MidiBytes{0x00, 0x90, 0x00, 0x4B, 0x8F, 0x00, 0x80, 0x00, 0x4B}));
}

// Skips where midicsv is missing; otherwise wraps the events in a minimal one-track file and
// compares only the Note_ lines of its output.
TEST(MixmanEvents, MidicsvReadsThemAsNotesAtTheBeats) {
  const auto midicsv = testing_support::findTool("midicsv");
  if (!midicsv) GTEST_SKIP() << "midicsv is not installed";
  const MidiBytes events = eventsFor({44100, 88200, 132300});
  MidiBytes file{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k'};
  // Counts the events plus the 4-byte end-of-track event appended below, written high byte first.
  const uint32_t length = uint32_t(events.size() + 4);
  for (int shift = 24; shift >= 0; shift -= 8) file.push_back(uint8_t(length >> shift));
  file.insert(file.end(), events.begin(), events.end());
  file.insert(file.end(), {0x00, 0xFF, 0x2F, 0x00});
  testing_support::TempFolder folder;
  const std::filesystem::path path = folder.path() / "track.mid";
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  const auto run = testing_support::runTool(*midicsv, {path.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<std::string> notes;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);)
    if (line.find("Note_") != std::string::npos) notes.push_back(line);
  EXPECT_EQ(notes, (std::vector<std::string>{
                       "1, 0, Note_on_c, 0, 0, 75",   "1, 480, Note_off_c, 0, 0, 75",
                       "1, 480, Note_on_c, 0, 1, 75", "1, 960, Note_off_c, 0, 1, 75",
                       "1, 960, Note_on_c, 0, 2, 75", "1, 1440, Note_off_c, 0, 2, 75",
                       "1, 1440, Note_on_c, 0, 3, 75", "1, 1920, Note_off_c, 0, 3, 75"}));
}

// The top byte is widened before its shift by 24, which on an int could overflow for bytes from
// 0x80 up.
uint32_t le32(const uint8_t* p) { return uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24); }
uint64_t le64(const uint8_t* p) { return le32(p) | uint64_t(le32(p + 4)) << 32; }

TEST(MixmanBlock, WritesOnlyTheListedFieldsAtTheirOffsets) {
  // Every byte starts as 0xA5 so that the last loop can tell which bytes fillTrackBlock touched.
  std::vector<uint8_t> block(2856, 0xA5);
  std::vector<uint8_t> sample(1000);
  const MidiBytes events{1, 2, 3, 4, 5};
  exporting::TrackFields fields;
  fields.name = "Loop";
  fields.comment = exporting::trackComment("Loop");
  fields.tempo = 120.0;
  fields.events = &events;
  fields.beats = 4;
  // Their starts, 0 and 400, come back at 1832 and 1840 as pointers into the sample.
  fields.segments = {{0, 400}, {400, 598}};
  fields.sample = sample.data();
  fields.smoothing = 30;
  exporting::fillTrackBlock(block.data(), fields);

  std::vector<bool> written(2856, false);
  const auto mark = [&](size_t at, size_t n) {
    for (size_t i = at; i < at + n; ++i) written[i] = true;
  };
  EXPECT_EQ(std::memcmp(block.data(), "Loop", 5), 0);
  mark(0, 5);
  EXPECT_EQ(le64(&block[256]), 0x405E000000000000u);  // 120.0
  mark(256, 8);
  EXPECT_EQ(le32(&block[264]), 0u);
  mark(264, 4);
  EXPECT_EQ(le32(&block[268]), 5u);
  mark(268, 4);
  EXPECT_EQ(le32(&block[272]), 4u);
  mark(272, 4);
  EXPECT_EQ(le32(&block[276]), 2u);
  mark(276, 4);
  EXPECT_EQ(le32(&block[280]), 400u);
  EXPECT_EQ(le32(&block[284]), 598u);
  mark(280, 8);
  for (size_t i = 792; i < 1304; ++i) ASSERT_EQ(block[i], 0) << i;
  mark(792, 512);
  // Fields 128 bytes apart each take 0 then 1.
  EXPECT_EQ(block[1304], 0);
  EXPECT_EQ(block[1305], 1);
  EXPECT_EQ(block[1432], 0);
  EXPECT_EQ(block[1433], 1);
  mark(1304, 2);
  mark(1432, 2);
  // Byte 1561 is left out of the marks, so it must keep its 0xA5.
  EXPECT_EQ(block[1560], 0);
  EXPECT_EQ(block[1562], 1);
  EXPECT_EQ(block[1563], 0);
  mark(1560, 1);
  mark(1562, 2);
  const std::string comment = "Loop - Created by Brackenloop for Linux";
  EXPECT_EQ(std::memcmp(&block[1568], comment.c_str(), comment.size() + 1), 0);
  mark(1568, comment.size() + 1);
  EXPECT_EQ(block[1823], 30);
  mark(1823, 1);
  // The pointers are stored as 64-bit little-endian addresses.
  EXPECT_EQ(le64(&block[1824]), uint64_t(reinterpret_cast<uintptr_t>(events.data())));
  EXPECT_EQ(le64(&block[1832]), uint64_t(reinterpret_cast<uintptr_t>(sample.data())));
  EXPECT_EQ(le64(&block[1840]), uint64_t(reinterpret_cast<uintptr_t>(sample.data() + 400)));
  mark(1824, 24);
  for (size_t i = 0; i < block.size(); ++i) {
    if (!written[i]) {
      ASSERT_EQ(block[i], 0xA5) << "byte " << i;
    }
  }
}

// The name field holds 255 characters and a NUL before the tempo at 256; the comment field from
// 1568 holds 254 characters and a NUL at 1822, just before the smoothing byte at 1823.
TEST(MixmanBlock, LongTextsAreCutToTheirFieldsWithTheirNul) {
  std::vector<uint8_t> block(2856, 0xA5);
  exporting::TrackFields fields;
  fields.name = std::string(300, 'n');
  fields.comment = exporting::trackComment(std::string(255, 'c'));
  fields.segments = {{0, 10}};
  exporting::fillTrackBlock(block.data(), fields);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&block[0])), std::string(255, 'n'));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&block[1568])), std::string(254, 'c'));
  EXPECT_EQ(block[1822], 0);
  EXPECT_EQ(block[256 + 8 + 4], 0);  // no events: size 0
  EXPECT_EQ(block[272], 0xA5);  // no length in beats: left as it was
}

}  // namespace
