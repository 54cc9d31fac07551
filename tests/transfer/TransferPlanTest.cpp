// What a send hands the sampler: every piece's bytes, number, name and keys and the key
// map after them, worked out by hand from each row's sample, locators and points.

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/Document.h"
#include "export/SaveJob.h"
#include "transfer/TransferPlan.h"

namespace {

using exporting::SaveKind;
using transfer::PlannedMapping;
using transfer::TransferPlan;
using transfer::TransferSnapshot;

// One entry of a row's point table; position is a byte offset in the sample, and snapshotOf copies
// it straight into the document's point table.
struct Point {
  int64_t position;
  uint8_t tag = 1;  // 1 mono or right, 2 left
};

// The document a row starts from, in bytes: channel picks the single channel sent when two
// channels are not linked, left and right are the locators, and the rows give their points in
// rising position order.
struct Sample {
  int channels = 1;
  int64_t size = 2000;
  bool linked = true;
  uint8_t channel = 1;  // the window's choice for stereo edited apart
  int64_t left = 0;
  int64_t right = 2000;
  std::vector<Point> points;
};

// One expected piece: step is 1 for one channel and 2 for both, number is position plus offset
// plus the piece's zero-based order, index counts from 1, askNext is set on every piece but the
// last, and the three keys stay 0 when the plan sets none.
struct Piece {
  int32_t start;
  int32_t length;
  uint8_t step;
  int32_t number;
  int32_t index;
  std::string name;
  bool askNext = false;
  int root = 0, low = 0, high = 0;
};

// Defaults give type 1 names, no auto map and a base note of 12 × octave + note − 1 = 12 × 4 + 0 =
// 48; note 3 gives 50 and octave 10 gives 120, as the rows expect.
struct Settings {
  std::string file = "/t/Kick.Loop.wav";
  int32_t position = 0;
  int32_t offset = 0;
  uint8_t type = 1;
  bool autoMap = false;
  bool mappingPossible = true;
  int octave = 4;
  int note = 1;
  int interval = 0;
  bool whiteKeys = false;
  std::string bank = "Brackenloop";
};

// An empty mapping means the plan must carry no key map at all.
struct Row {
  const char* what;
  SaveKind kind;
  Sample sample;
  Settings settings;
  std::vector<Piece> pieces;
  std::optional<PlannedMapping> mapping;
};

// The document as the window finds it; restored after each test, as other tests of the
// program share it.
class TransferPlanTest : public testing::Test {
 protected:
  // Copies the shared document values listed in saved_ before any row writes them.
  void SetUp() override {
    saved_.size = doc::SampleSize;
    saved_.channels = doc::SampleChannels;
    saved_.linked = doc::StereoLinked;
    saved_.first = doc::FirstChannel;
    saved_.last = doc::LastChannel;
    saved_.left = doc::LeftLocator;
    saved_.right = doc::RightLocator;
    saved_.points = doc::SegmentPoints;
    saved_.count = doc::SegmentCount;
    saved_.loaded = doc::FileLoaded;
  }
  // gtest runs TearDown even after a fatal ASSERT in the body, so the shared document is put back
  // in either case.
  void TearDown() override {
    doc::SampleSize = saved_.size;
    doc::SampleChannels = saved_.channels;
    doc::StereoLinked = saved_.linked;
    doc::FirstChannel = saved_.first;
    doc::LastChannel = saved_.last;
    doc::LeftLocator = saved_.left;
    doc::RightLocator = saved_.right;
    doc::SegmentPoints = saved_.points;
    doc::SegmentCount = saved_.count;
    doc::FileLoaded = saved_.loaded;
  }

  // Fills the shared document from the row's sample, then returns a snapshot that carries the
  // row's window settings.
  static TransferSnapshot snapshotOf(const Row& row) {
    const Sample& s = row.sample;
    doc::SampleSize = s.size;
    doc::SampleChannels = uint16_t(s.channels);
    doc::SampleRate = 44100;
    doc::SampleBits = 16;
    doc::FileLoaded = true;
    doc::StereoLinked = s.linked;
    // Only stereo edited apart sends a single channel, so first and last are both the chosen one;
    // otherwise the range runs 1..channels, for example 1..2 for linked stereo.
    const bool apart = s.channels == 2 && !s.linked;
    doc::FirstChannel = apart ? s.channel : 1;
    doc::LastChannel = apart ? s.channel : uint8_t(s.channels);
    doc::LeftLocator = s.left;
    doc::RightLocator = s.right;
    // The whole table is cleared first; then entry 0 is the start at 0 on channel 1, entries 1..n
    // are the row's points, all enabled, and entry n + 1 is the end at the sample size. For
    // threeMonoSegments that gives 0, 200, 400, 2000 with SegmentCount 2.
    doc::SegmentPoints = {};
    doc::SegmentPoints[0].Channel = 1;
    for (size_t i = 0; i < s.points.size(); ++i) {
      doc::SegmentPoints[i + 1].Position = uint32_t(s.points[i].position);
      doc::SegmentPoints[i + 1].Channel = s.points[i].tag;
      doc::SegmentPoints[i + 1].Enabled = 1;
    }
    doc::SegmentCount = int32_t(s.points.size());
    doc::SegmentPoints[s.points.size() + 1].Position = uint32_t(s.size);
    doc::SegmentPoints[s.points.size() + 1].Channel = 1;

    const Settings& set = row.settings;
    TransferSnapshot snapshot;
    snapshot.job = exporting::makeSaveJob(row.kind, set.file);
    snapshot.currentFile = set.file;
    snapshot.position = set.position;
    snapshot.sampleOffset = set.offset;
    snapshot.samplerType = set.type;
    snapshot.autoMap = set.autoMap;
    snapshot.mappingPossible = set.mappingPossible;
    snapshot.keymap.octave = set.octave;
    snapshot.keymap.note = set.note;
    snapshot.keymap.interval = set.interval;
    snapshot.keymap.whiteKeys = set.whiteKeys;
    snapshot.keymap.name = set.bank;
    return snapshot;
  }

  // The piece count is asserted first so the loop never reads past either vector, and the mapping
  // fields are compared only when both sides have one.
  static void expectPlan(const TransferPlan& plan, const Row& row) {
    EXPECT_EQ(plan.regionOnly, row.kind == SaveKind::Region);
    ASSERT_EQ(plan.pieces.size(), row.pieces.size());
    for (size_t i = 0; i < row.pieces.size(); ++i) {
      SCOPED_TRACE("piece " + std::to_string(i + 1));
      const transfer::PlannedPiece& got = plan.pieces[i];
      const Piece& want = row.pieces[i];
      EXPECT_EQ(got.start, want.start);
      EXPECT_EQ(got.length, want.length);
      EXPECT_EQ(got.channelStep, want.step);
      EXPECT_EQ(got.number, want.number);
      EXPECT_EQ(got.index, want.index);
      EXPECT_EQ(got.name, want.name);
      EXPECT_EQ(got.askNext, want.askNext);
      EXPECT_EQ(got.rootKey, want.root);
      EXPECT_EQ(got.lowKey, want.low);
      EXPECT_EQ(got.highKey, want.high);
    }
    ASSERT_EQ(plan.mapping.has_value(), row.mapping.has_value());
    if (!row.mapping) return;
    const PlannedMapping& got = *plan.mapping;
    const PlannedMapping& want = *row.mapping;
    EXPECT_EQ(got.bankName, want.bankName);
    EXPECT_EQ(got.sampleName, want.sampleName);
    EXPECT_EQ(got.baseNote, want.baseNote);
    EXPECT_EQ(got.interval, want.interval);
    EXPECT_EQ(got.whiteKeysOnly, want.whiteKeysOnly);
    EXPECT_EQ(got.count, want.count);
    EXPECT_EQ(got.firstNumber, want.firstNumber);
    EXPECT_EQ(got.waitsForResume, want.waitsForResume);
  }

 private:
  struct {
    int64_t size;
    uint16_t channels;
    bool linked;
    uint8_t first, last;
    int64_t left, right;
    doc::PointTable points;
    int32_t count;
    bool loaded;
  } saved_{};
};

// Mono 2000 bytes, points at 200 and 400, locators 0..600: three segments of 200 bytes.
Sample threeMonoSegments() { return {1, 2000, true, 1, 0, 600, {{200}, {400}}}; }

// Stereo edited apart, 4000 bytes, locators 0..1600: left points 400 and 800, right 602.
Sample apartWalk(uint8_t channel) {
  // Channel 1's expected pieces cut at the points tagged 2 and channel 2's at the one tagged 1, as
  // the rows apart walk L and apart walk R show.
  return {2, 4000, false, channel, 0, 1600, {{400, 2}, {602, 1}, {800, 2}}};
}

// Mono 2400 bytes with a point every 200 bytes from 200 to 2200: twelve segments.
Row twelveTypeOneSegments() {
  // The 14-character base name with a count of 12 keeps 14 − 2 = 12 characters, 14 less the
  // count's two digits.
  Row row{"type 1 cuts a 14-character name to 12 for 12 segments", SaveKind::Segments,
          {1, 2400, true, 1, 0, 2400, {}}, {.file = "/t/ABCDEFGHIJKLMN.wav"}, {}, {}};
  // Eleven points 200, 400, …, 2200 give twelve 200-byte segments; the last one ends at 2400, both
  // the sample size and the right locator.
  for (int64_t p = 200; p <= 2200; p += 200) row.sample.points.push_back({p});
  for (int k = 1; k <= 12; ++k)
    row.pieces.push_back({200 * (k - 1), 200, 1, k - 1, k, "ABCDEFGHIJKL" + std::to_string(k),
                          k < 12});
  return row;
}

// Right has 8 points (9 segments), left 4: the names are sized by the right's 9, one
// digit, so 13 characters stay; all 12 points of the table would give 13 segments and 12.
Row typeOneCountsTheChannelSent() {
  Row row{"type 1 names sized by the segments of the channel sent", SaveKind::Segments,
          {2, 40000, false, 2, 0, 40000, {}}, {.file = "/t/ABCDEFGHIJKLMN.wav"}, {}, {}};
  // Eight right points at 1002 … 8002; the left point 4000 is pushed right after 3002 so the list
  // stays in rising order.
  for (int64_t p = 1002; p <= 8002; p += 1000) {
    row.sample.points.push_back({p, 1});
    if (p == 3002) row.sample.points.push_back({4000, 2});
  }
  // Three more left points beyond 8002; the right pass must not cut at them even though they lie
  // inside its locators.
  for (int64_t p : {12000, 20000, 28000}) row.sample.points.push_back({p, 2});
  // Right pass from 2: (1002 − 2) / 2 = 500 bytes each up to 8002, then the rest of the
  // whole frames to 40000: (40000 − 8000) / 2.
  for (int k = 1; k <= 9; ++k)
    row.pieces.push_back({int32_t(2 + 1000 * (k - 1)), k < 9 ? 500 : 16000, 1, k - 1, k,
                          "ABCDEFGHIJKLM" + std::to_string(k), k < 9});
  return row;
}

// The default base 48 with interval 0 and white keys off matches Settings' own defaults.
PlannedMapping mappingOf(std::string bank, std::string sample, int count, int first,
                         bool waits, uint8_t base = 48, uint8_t interval = 0,
                         bool white = false) {
  PlannedMapping m;
  m.bankName = std::move(bank);
  m.sampleName = std::move(sample);
  m.baseNote = base;
  m.interval = interval;
  m.whiteKeysOnly = white;
  m.count = count;
  m.firstNumber = first;
  m.waitsForResume = waits;
  return m;
}

// In linked stereo, 402..806 starts at frame 400 and keeps 404 bytes halved to 202, with step 2.
std::vector<Row> rows() {
  std::vector<Row> r;
  // Regions: whole frames from the left locator's frame, halved to one channel.
  r.push_back({"linked stereo region 402..806", SaveKind::Region,
               {2, 2000, true, 1, 402, 806, {}}, {}, {{400, 202, 2, 0, 1, "Kick"}}, {}});
  // The left channel starts at byte 0, and the 400 bytes between the locators halve to 200 of one
  // channel.
  r.push_back({"apart region L", SaveKind::Region, {2, 2000, false, 1, 0, 400, {}}, {},
               {{0, 200, 1, 0, 1, "Kick"}}, {}});
  // Start 2 is the right channel's first byte, two bytes on from the left's; the length is again
  // 400 / 2 = 200.
  r.push_back({"apart region R starts on its channel", SaveKind::Region,
               {2, 2000, false, 2, 0, 400, {}}, {}, {{2, 200, 1, 0, 1, "Kick"}}, {}});
  // Number 15 is position 5 plus offset 10; type 2 with auto map still gives no mapping for a
  // Region.
  r.push_back({"mono region, position 5 + offset 10, never mapped", SaveKind::Region,
               {1, 2000, true, 1, 400, 600, {}},
               {.position = 5, .offset = 10, .type = 2, .autoMap = true},
               {{400, 200, 1, 15, 1, "Kick"}}, {}});
  // Start 401 and length 603 − 401 = 202 stay as given for mono.
  r.push_back({"mono region at odd bytes keeps them", SaveKind::Region,
               {1, 2000, true, 1, 401, 603, {}}, {}, {{401, 202, 1, 0, 1, "Kick"}}, {}});

  // Walks: the segment files' slices.
  r.push_back({"apart walk L", SaveKind::Segments, apartWalk(1), {},
               {{0, 200, 1, 0, 1, "Kick1", true},
                {400, 200, 1, 1, 2, "Kick2", true},
                {800, 400, 1, 2, 3, "Kick3"}},
               {}});
  // (602 − 2) / 2 = 300, then from 602 to the right locator 1600 plus the channel's 2: (1602 −
  // 602) / 2 = 500.
  r.push_back({"apart walk R", SaveKind::Segments, apartWalk(2), {},
               {{2, 300, 1, 0, 1, "Kick1", true}, {602, 500, 1, 1, 2, "Kick2"}}, {}});
  // The left locator 2 drops to frame start 0 and the right locator 1602 to 1600, so the lengths
  // are 400 / 2, 400 / 2 and 800 / 2, each with step 2.
  r.push_back({"linked walk in whole frames", SaveKind::Segments,
               {2, 4000, true, 1, 2, 1602, {{400}, {800}}}, {},
               {{0, 200, 2, 0, 1, "Kick1", true},
                {400, 200, 2, 1, 2, "Kick2", true},
                {800, 400, 2, 2, 3, "Kick3"}},
               {}});
  // Type 1 appends the piece's index to the base name Kick, taken from Kick.Loop.wav up to its
  // first dot.
  r.push_back({"mono walk, type 1", SaveKind::Segments, threeMonoSegments(), {},
               {{0, 200, 1, 0, 1, "Kick1", true},
                {200, 200, 1, 1, 2, "Kick2", true},
                {400, 200, 1, 2, 3, "Kick3"}},
               {}});
  r.push_back({"type 0 keeps the base name", SaveKind::Segments, threeMonoSegments(),
               {.type = 0},
               {{0, 200, 1, 0, 1, "Kick", true},
                {200, 200, 1, 1, 2, "Kick", true},
                {400, 200, 1, 2, 3, "Kick"}},
               {}});
  // Points 100 and 1800 lie outside the locators 300..1700, so one piece covers 1700 − 300 = 1400
  // bytes; type 2 pads its number as Kick001 and maps under the base name with count 1.
  r.push_back({"no points inside: one segment locator to locator", SaveKind::Segments,
               {1, 2000, true, 1, 300, 1700, {{100}, {1800}}}, {.type = 2, .autoMap = true},
               {{300, 1400, 1, 0, 1, "Kick001"}}, mappingOf("Brackenloop", "Kick", 1, 0, true)});
  r.push_back(twelveTypeOneSegments());
  r.push_back(typeOneCountsTheChannelSent());
  // A one-byte span, 400..401, yields no pieces and, despite auto map, no mapping.
  r.push_back({"empty walk sends nothing", SaveKind::Segments,
               {1, 2000, true, 1, 400, 401, {}}, {.type = 2, .autoMap = true}, {}, {}});
  r.push_back({"empty region sends nothing", SaveKind::Region, {1, 2000, true, 1, 400, 401, {}},
               {}, {}, {}});

  // Keys.
  r.push_back({"type 5 white keys from 48", SaveKind::Segments, threeMonoSegments(),
               {.type = 5, .autoMap = true, .whiteKeys = true, .bank = "Drums"},
               {{0, 200, 1, 0, 1, "Kick001", true, 48, 48, 48},
                {200, 200, 1, 1, 2, "Kick002", true, 50, 50, 50},
                {400, 200, 1, 2, 3, "Kick003", false, 52, 52, 52}},
               mappingOf("Drums", "Kick.Loop.wav", 3, 0, true, 48, 0, true)});
  // Each key here is interval + 1 above the one before: 48, 51, 54, with low and high equal to the
  // root; the row above steps over the white keys 48, 50, 52.
  r.push_back({"type 5 chromatic, interval 2", SaveKind::Segments, threeMonoSegments(),
               {.type = 5, .autoMap = true, .interval = 2},
               {{0, 200, 1, 0, 1, "Kick001", true, 48, 48, 48},
                {200, 200, 1, 1, 2, "Kick002", true, 51, 51, 51},
                {400, 200, 1, 2, 3, "Kick003", false, 54, 54, 54}},
               mappingOf("Brackenloop", "Kick.Loop.wav", 3, 0, true, 48, 2)});
  // Type 4 sets keys but no mapping, even with auto map; at interval 0 they run 48, 49, 50.
  r.push_back({"type 4 chromatic, interval 0", SaveKind::Segments, threeMonoSegments(),
               {.type = 4, .autoMap = true},
               {{0, 200, 1, 0, 1, "Kick001", true, 48, 48, 48},
                {200, 200, 1, 1, 2, "Kick002", true, 49, 49, 49},
                {400, 200, 1, 2, 3, "Kick003", false, 50, 50, 50}},
               {}});
  // Low and high lie interval / 2 = 1 either side of the root, 47..49 around 48; interval 4 in the
  // clamp row gives ±2.
  r.push_back({"type 4 chromatic, interval 2 spreads the keys", SaveKind::Segments,
               threeMonoSegments(), {.type = 4, .autoMap = true, .interval = 2},
               {{0, 200, 1, 0, 1, "Kick001", true, 48, 47, 49},
                {200, 200, 1, 1, 2, "Kick002", true, 51, 50, 52},
                {400, 200, 1, 2, 3, "Kick003", false, 54, 53, 55}},
               {}});
  // White keys override the interval for type 4 as well, giving 48, 50, 52 with no spread.
  r.push_back({"type 4 white keys as type 5", SaveKind::Segments, threeMonoSegments(),
               {.type = 4, .autoMap = true, .interval = 2, .whiteKeys = true},
               {{0, 200, 1, 0, 1, "Kick001", true, 48, 48, 48},
                {200, 200, 1, 1, 2, "Kick002", true, 50, 50, 50},
                {400, 200, 1, 2, 3, "Kick003", false, 52, 52, 52}},
               {}});
  // Base 120 (octave 10, C), interval 4: 120, 125, 130 → 127; spread ∓2 clamped too.
  r.push_back({"type 4 keys clamped at 127", SaveKind::Segments, threeMonoSegments(),
               {.type = 4, .autoMap = true, .octave = 10, .interval = 4},
               {{0, 200, 1, 0, 1, "Kick001", true, 120, 118, 122},
                {200, 200, 1, 1, 2, "Kick002", true, 125, 123, 127},
                {400, 200, 1, 2, 3, "Kick003", false, 127, 127, 127}},
               {}});
  // Keys come only with auto map; without it the pieces are still named Kick001 onward.
  r.push_back({"type 4 without auto map: no keys", SaveKind::Segments, threeMonoSegments(),
               {.type = 4, .interval = 2},
               {{0, 200, 1, 0, 1, "Kick001", true},
                {200, 200, 1, 1, 2, "Kick002", true},
                {400, 200, 1, 2, 3, "Kick003"}},
               {}});
  // Type 2 puts no keys on the pieces, but its mapping carries base 48, interval 2, count 3 and
  // first number 15, the first piece's number.
  r.push_back({"type 2 auto map: no keys with the samples", SaveKind::Segments,
               threeMonoSegments(),
               {.position = 5, .offset = 10, .type = 2, .autoMap = true, .interval = 2,
                .bank = "Drums"},
               {{0, 200, 1, 15, 1, "Kick001", true},
                {200, 200, 1, 16, 2, "Kick002", true},
                {400, 200, 1, 17, 3, "Kick003"}},
               mappingOf("Drums", "Kick", 3, 15, true, 48, 2)});

  // The key map's sample name and its wait.
  r.push_back({"type 2 maps under the base name cut to 10", SaveKind::Segments,
               {1, 2000, true, 1, 0, 2000, {}},
               {.file = "/t/LongSampleName.wav", .type = 2, .autoMap = true},
               {{0, 2000, 1, 0, 1, "LongSample001"}},
               mappingOf("Brackenloop", "LongSample", 1, 0, true)});
  // Type 3 maps under the whole file name and sets waitsForResume false; note 3 gives base 48 + 2
  // = 50.
  r.push_back({"type 3 maps under the file name and does not wait", SaveKind::Segments,
               {1, 2000, true, 1, 0, 2000, {}},
               {.file = "/t/LongSampleName.wav", .type = 3, .autoMap = true, .note = 3},
               {{0, 2000, 1, 0, 1, "LongSample001"}},
               mappingOf("Brackenloop", "LongSampleName.wav", 1, 0, false, 50)});
  // With mappingPossible false there is no mapping, though type 2 with auto map would otherwise
  // make one; the names stay as before.
  r.push_back({"mapping not possible", SaveKind::Segments, threeMonoSegments(),
               {.type = 2, .autoMap = true, .mappingPossible = false},
               {{0, 200, 1, 0, 1, "Kick001", true},
                {200, 200, 1, 1, 2, "Kick002", true},
                {400, 200, 1, 2, 3, "Kick003"}},
               {}});
  r.push_back({"type 5 without auto map", SaveKind::Segments, threeMonoSegments(), {.type = 5},
               {{0, 200, 1, 0, 1, "Kick001", true},
                {200, 200, 1, 1, 2, "Kick002", true},
                {400, 200, 1, 2, 3, "Kick003"}},
               {}});
  return r;
}

// All rows run in one test, each failure labelled by its what text; snapshotOf rewrites the
// document for every row, and TearDown restores it once at the end.
TEST_F(TransferPlanTest, PiecesNumbersNamesKeysAndMapping) {
  for (const Row& row : rows()) {
    SCOPED_TRACE(row.what);
    const TransferSnapshot snapshot = snapshotOf(row);
    expectPlan(transfer::planTransfer(snapshot), row);
  }
}

// The send thread works while the window is modal; its plan must not move the
// document's channels, locators or points the way a per-channel walk in place would.
TEST_F(TransferPlanTest, LeavesTheDocumentAsItWas) {
  // The checked values are the ones snapshotOf wrote for apartWalk(2): channels 2..2, locators
  // 0..1600 and three inner points.
  const Row row{"apart walk R", SaveKind::Segments, apartWalk(2), {}, {}, {}};
  const TransferSnapshot snapshot = snapshotOf(row);
  // A copy taken before planning, compared byte for byte with the table afterwards.
  const doc::PointTable points = doc::SegmentPoints;
  const transfer::TransferPlan plan = transfer::planTransfer(snapshot);
  ASSERT_EQ(plan.pieces.size(), 2u);
  EXPECT_EQ(doc::FirstChannel, 2);
  EXPECT_EQ(doc::LastChannel, 2);
  EXPECT_EQ(doc::LeftLocator, 0);
  EXPECT_EQ(doc::RightLocator, 1600);
  EXPECT_EQ(doc::SegmentCount, 3);
  EXPECT_EQ(std::memcmp(doc::SegmentPoints.data(), points.data(), sizeof points), 0);
}

// One segmentName call: n is the piece's number and count is the number of pieces, whose digits
// size type 1 names.
struct NameRow {
  const char* file;
  uint8_t type;
  int32_t n;
  int32_t count;
  const char* expected;
};

TEST(TransferPlanNames, SegmentAndBaseNames) {
  // Type 1 keeps 14 less the count's digits in characters, for example 12 for count 12 and 13 for
  // count 9; types 2 to 4 keep 10 and type 5 keeps 9, each followed by the number padded to three
  // digits, with 1000 printed in full.
  const NameRow names[] = {
      {"ABCDEFGHIJKLMN.wav", 1, 1, 12, "ABCDEFGHIJKL1"},
      {"ABCDEFGHIJKLMN.wav", 1, 12, 12, "ABCDEFGHIJKL12"},
      {"/t/ABCDEFGHIJKLM.wav", 1, 5, 9, "ABCDEFGHIJKLM5"},   // 13 + 1 + 2 = 16 fits
      {"/t/ABCDEFGHIJKLM.wav", 1, 5, 10, "ABCDEFGHIJKL5"},   // 17: cut to 14 − 2
      {"/t/Kick.Loop.wav", 1, 3, 3, "Kick3"},
      {"/t/LongSampleName.wav", 2, 1, 3, "LongSample001"},
      {"/t/LongSampleName.wav", 3, 12, 30, "LongSample012"},
      {"/t/LongSampleName.wav", 4, 1000, 2000, "LongSample1000"},
      {"/t/LongSampleName.wav", 5, 1, 3, "LongSampl001"},
      {"/t/Kick.Loop.wav", 2, 2, 3, "Kick002"},
      {"/t/Kick.Loop.wav", 5, 3, 3, "Kick003"},
      {"/t/Kick.Loop.wav", 0, 3, 3, "unchanged"},
      {"/samples.v2/Kick", 2, 1, 1, "Kick001"},  // a folder's dots never count
      // Characters, not bytes, are counted and cut.
      {"/t/Crème brûlée.wav", 5, 1, 3, "Crème brû001"},
      {"/t/Crème brûlée.wav", 2, 2, 3, "Crème brûl002"},
      {"/t/Crèmebrûléeabcd.wav", 1, 4, 9, "Crèmebrûléeab4"},  // 15 + 1 + 2: cut to 13
      {"/t/ÉclairÀlaCrèm.wav", 1, 5, 9, "ÉclairÀlaCrèm5"},    // 13 + 1 + 2 = 16 fits
  };
  for (const NameRow& row : names) {
    SCOPED_TRACE(std::string(row.file) + " type " + std::to_string(row.type) + " n " +
                 std::to_string(row.n));
    // Type 0 must return this last argument as it is.
    EXPECT_EQ(transfer::segmentName(row.file, row.type, row.n, row.count, "unchanged"),
              row.expected);
  }

  // sendBaseName drops the folder and everything from the file name's first dot, so Kick.Loop.wav
  // gives Kick, and a dot in a folder such as /a.b/ is ignored.
  const std::pair<const char*, const char*> bases[] = {
      {"/t/Kick.Loop.wav", "Kick"},
      {"Snare.wav", "Snare"},
      {"/t/NoDot", "NoDot"},
      {"/a.b/Kick", "Kick"},
      {"/t/LongSampleName.wav", "LongSampleName"},  // the send name is not cut
  };
  for (const auto& [file, base] : bases) {
    SCOPED_TRACE(file);
    EXPECT_EQ(transfer::sendBaseName(file), base);
  }
}

}  // namespace
