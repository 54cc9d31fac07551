// Silence, Reverse, Crop, and the bytes of Copy Segment and Paste Into Segment, on the
// document's tables with the paint box 800 wide. The fades are worked by hand:
// Round(v × (249 − i) / 249), halves to even.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "analysis/Document.h"
#include "editor/EditState.h"
#include "support/MouseDocument.h"
#include "editor/SegmentEdits.h"
#include "editor/UndoFixture.h"

namespace {

using editor_testing::foundPositions;

// Fixture on UndoTest's document whose helpers write and read 16-bit little-endian samples
// directly in doc::SampleStream; find maps a paint-box x to a segment with the box 800 pixels
// wide.
class SegmentEdits : public editor_testing::UndoTest {
 protected:
  // Interleaved left/right samples.
  static void fillPairs(int64_t frames, int16_t left, int16_t right) {
    // Clears frames × 4 bytes as two channels, then puts each frame's left sample at byte f × 4
    // and its right at f × 4 + 2; frame 3, for example, gets bytes 12 and 14.
    fillSamples(frames * 4, 0, 2);
    for (int64_t f = 0; f < frames; ++f) put(f * 4, left), put(f * 4 + 2, right);
  }
  static void put(int64_t byte, int16_t value) {
    // Low byte first: -1000 becomes 0xFC18 as a uint16, so `byte` gets 0x18 and `byte + 1` gets
    // 0xFC.
    doc::SampleStream.data()[byte] = uint8_t(uint16_t(value) & 0xFF);
    doc::SampleStream.data()[byte + 1] = uint8_t(uint16_t(value) >> 8);
  }
  // Step 2 reads every sample; step 4 reads one sample of each interleaved stereo frame, so one
  // channel.
  static std::vector<int16_t> samples(int64_t from, int64_t to, int64_t step = 2) {
    return editor_testing::documentSamples(from, to, step);
  }
  static editor::SegmentSpan find(int x) { return editor::findSegmentUnderMouse(x, 800); }
};

// Bytes 1500..1998 are the 250 mono frames before 2000; row 1 is Round(1000 × 248 / 249) = 996,
// row 124 is Round(1000 × 125 / 249) = 502, and row 248 is Round(1000 / 249) = 4.
TEST_F(SegmentEdits, SilenceFadesTheQuarterSecondBeforeAMonoSegment) {
  editor_testing::setFoundPoints({{2000}, {3000}});
  const editor::SegmentSpan segment = find(20);  // byte 2205
  EXPECT_EQ(segment.start, 2000);
  EXPECT_EQ(segment.end, 3000);
  EXPECT_EQ(editor::fadeStart(segment), 1500);
  editor::silenceSegment(doc::SampleStream, segment);
  struct Row {
    int i;
    int16_t value;
  };
  for (const Row& row : {Row{0, 1000}, {1, 996}, {124, 502}, {248, 4}, {249, 0}})
    EXPECT_EQ(sampleAt(1500 + 2 * row.i), row.value) << row.i;
  // The segment's 500 samples, bytes 2000..2999, go to 0, while the end byte 3000 and byte 1498,
  // just before the fade, keep 1000.
  EXPECT_EQ(samples(2000, 3000), std::vector<int16_t>(500, 0));
  EXPECT_EQ(sampleAt(3000), 1000);
  EXPECT_EQ(sampleAt(1498), 1000);
}

// A stereo sample's last left-channel click must not hide a mono sample's points.
TEST_F(SegmentEdits, OneLaneFindsItsPointsWhateverChannelWasSelected) {
  editor_testing::setFoundPoints({{2000}, {3000}});
  // Channel 2 on a mono document; the finder must still pair 2000 with 3000.
  doc::SelectedChannel = 2;
  const editor::SegmentSpan segment = find(20);
  EXPECT_EQ(segment.start, 2000);
  EXPECT_EQ(segment.end, 3000);
}

// Byte 200 is only 100 mono frames in, so fadeStart stays at the segment's start and the 100
// samples before it keep 1000.
TEST_F(SegmentEdits, ASegmentStartingInTheFirst250FramesGetsNoFade) {
  editor_testing::setFoundPoints({{200}, {3000}});
  const editor::SegmentSpan segment = find(10);  // byte 1102
  EXPECT_EQ(editor::fadeStart(segment), 200);
  editor::silenceSegment(doc::SampleStream, segment);
  EXPECT_EQ(samples(0, 200), std::vector<int16_t>(100, 1000));
  EXPECT_EQ(samples(200, 3000), std::vector<int16_t>(1400, 0));
}

TEST_F(SegmentEdits, SilenceOfTheLeftChannelLeavesTheRightAlone) {
  editor_testing::makeDocumentS();
  fillPairs(44100, 1000, -1000);
  editor_testing::setFoundPoints({{4000, 2}, {8000, 2}});
  // The assertion fixes the choice at y 50 of a 200-high box as channel 2, the tag the points
  // carry.
  editor::chooseChannelAt(50, 200);
  ASSERT_EQ(doc::SelectedChannel, 2);
  const editor::SegmentSpan segment = find(20);  // byte 4410
  EXPECT_EQ(segment.start, 4000);
  EXPECT_EQ(segment.end, 8000);
  // len is half of the 4000 bytes between the points, and fadeStart is 250 frames × 4 bytes = 1000
  // bytes before 4000.
  EXPECT_EQ(segment.len, 2000);
  EXPECT_EQ(editor::fadeStart(segment), 3000);
  editor::silenceSegment(doc::SampleStream, segment);
  // Step 4 from byte 3000 reads the left sample of each faded frame, with the same values as the
  // mono fade.
  for (int i : {0, 1, 124, 248, 249})
    EXPECT_EQ(sampleAt(3000 + 4 * i), i == 0 ? 1000 : i == 1 ? 996 : i == 124 ? 502
                                                  : i == 248 ? 4 : 0) << i;
  EXPECT_EQ(samples(4000, 8000, 4), std::vector<int16_t>(1000, 0));
  EXPECT_EQ(sampleAt(8000), 1000);
  // Every right sample, at bytes 2, 6 and so on, keeps -1000 over all 44100 frames.
  EXPECT_EQ(samples(2, 176400, 4), std::vector<int16_t>(44100, -1000));
}

TEST_F(SegmentEdits, LinkedSilenceFadesBothSamplesOfAFrame) {
  // 2000 frames make 8000 bytes; with the view 0..8000 a pixel is 10 bytes, so x 401 falls on byte
  // 4010.
  fillPairs(2000, 1000, -1000);
  doc::StereoLinked = true;
  editor_testing::setView(0, 8000);
  editor_testing::setFoundPoints({{4000}, {4400}});
  editor::silenceSegment(doc::SampleStream, find(401));  // byte 4010
  // Frame 1 of the fade has both its left and right sample scaled: 996 and -996.
  EXPECT_EQ(sampleAt(3000 + 4), 996);
  EXPECT_EQ(sampleAt(3000 + 6), -996);
  EXPECT_EQ(samples(4000, 4400), std::vector<int16_t>(200, 0));
}

// Mono reverses single samples; linked stereo reverses whole frames, keeping each pair together;
// apart, with tag 2, reverses only the samples at 4-byte steps (11, 12, 13 become 13, 12, 11)
// while 21, 22 and 23 stay.
TEST_F(SegmentEdits, ReverseMirrorsSamplesFramesOrOneChannel) {
  struct Row {
    const char* name;
    uint16_t channels;
    bool linked;
    uint32_t first, second;
    uint8_t tag;
    int x, y;
    std::vector<int16_t> before;  // from byte 1000
    std::vector<int16_t> after;
  };
  const std::vector<Row> rows = {
      {"mono", 1, false, 1000, 1010, 1, 401, 150, {1, 2, 3, 4, 5}, {5, 4, 3, 2, 1}},
      {"linked", 2, true, 1000, 1008, 1, 201, 150, {11, 21, 12, 22}, {12, 22, 11, 21}},
      {"apart", 2, false, 1000, 1012, 2, 201, 50,
       {11, 21, 12, 22, 13, 23}, {13, 21, 12, 22, 11, 23}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fillSamples(row.channels == 1 ? 2000 : 4000, 0, row.channels);
    doc::StereoLinked = row.linked;
    editor_testing::setView(0, doc::SampleSize);
    for (size_t i = 0; i < row.before.size(); ++i) put(1000 + 2 * int64_t(i), row.before[i]);
    editor_testing::setFoundPoints({{row.first, row.tag}, {row.second, row.tag}});
    editor::chooseChannelAt(row.y, 200);
    editor::reverseSegment(doc::SampleStream, find(row.x));
    EXPECT_EQ(samples(1000, 1000 + 2 * int64_t(row.after.size())), row.after);
    // The sample just before the segment must stay 0.
    EXPECT_EQ(sampleAt(998), 0);
  }
}

TEST_F(SegmentEdits, CropKeepsTheRegionAndShiftsThePointsInside) {
  editor_testing::makeDocumentS();
  fillSamples(16000, 0, 2);
  // Each sample holds its byte offset halved, so a shifted sample shows where it came from.
  for (int64_t at = 0; at < 16000; at += 2) put(at, int16_t(at / 2));
  editor_testing::setFoundPoints(
      {{2000, 2}, {4000, 2}, {4002, 1}, {6000, 2}, {7000, 2}, {8000, 2}, {12000, 2}});
  // Locators snap down to 4-byte frames: 4001 becomes 4000 and 8003 becomes 8000.
  doc::LeftLocator = 4001;  // down to the frame at 4000
  doc::RightLocator = 8003;
  const std::optional<editor::CropRegion> region = editor::cropRegion();
  ASSERT_TRUE(region);
  EXPECT_EQ(region->left, 4000);
  EXPECT_EQ(region->right, 8000);
  editor::cropToRegion(*region);
  EXPECT_EQ(doc::SampleSize, 4000);
  EXPECT_EQ(sampleAt(0), 2000);  // the old byte 4000
  // New byte 3998 is old byte 7998, which holds 3999.
  EXPECT_EQ(sampleAt(3998), 3999);
  // After the 4000-byte shift, old points 6000 and 7000 read 2000 and 3000; entries 0 and 3, at
  // the new ends 0 and 4000, are kept with Enabled 0.
  EXPECT_EQ(foundPositions(), (std::vector<uint32_t>{2000, 3000}));
  EXPECT_EQ(doc::FoundPoints[0].Position, 0u);
  EXPECT_EQ(doc::FoundPoints[0].Enabled, 0);
  EXPECT_EQ(doc::FoundPoints[3].Position, 4000u);
  EXPECT_EQ(doc::FoundPoints[3].Enabled, 0);
}

// Before the fix, an empty region made an empty sample that the view divides by.
TEST_F(SegmentEdits, LessThanAFrameBetweenTheLocatorsIsNoRegion) {
  struct Row {
    uint16_t channels;
    int64_t left, right;
    bool region;
  };
  // A region needs at least one frame after snapping down: mono 5000..5002 is one 2-byte frame;
  // stereo 5001..5004 snaps to 5000..5004, one 4-byte frame; stereo 5000..5003 snaps to
  // 5000..5000; and 9000..8000 is reversed.
  for (const Row& row : {Row{1, 5000, 5000, false}, {1, 5000, 5001, false},
                         {1, 5000, 5002, true}, {2, 5000, 5003, false},
                         {2, 5001, 5004, true}, {2, 9000, 8000, false}}) {
    SCOPED_TRACE(testing::Message() << row.channels << " " << row.left << ".." << row.right);
    doc::SampleChannels = row.channels;
    doc::LeftLocator = row.left;
    doc::RightLocator = row.right;
    EXPECT_EQ(editor::cropRegion().has_value(), row.region);
  }
}

// Before the fix, a point table past the sample's end gave a segment running off it.
TEST_F(SegmentEdits, TheFinderKeepsTheSegmentInsideTheSample) {
  fillSamples(2000, 1000);
  editor_testing::setView(0, 2000);
  // The point table is set directly, with SegmentCount 2 covering the stale points past the
  // 2000-byte sample.
  doc::SegmentPoints[1] = {.Position = 1000, .Channel = 1};
  doc::SegmentPoints[2] = {.Position = 90000, .Channel = 1};  // stale, from a longer sample
  doc::SegmentPoints[3] = {.Position = 95000, .Channel = 1};
  doc::SegmentCount = 2;
  // A view of 0..2000 gives 2.5 bytes a pixel, so x 500 is byte 1250; the segment's end is clipped
  // to the sample's end at 2000.
  const editor::SegmentSpan tail = find(500);  // byte 1250
  EXPECT_EQ(tail.start, 1000);
  EXPECT_EQ(tail.end, 2000);
  // A view that reaches past the points gives an empty segment at the end.
  editor_testing::setView(0, 100000);
  // 100000 / 800 = 125 bytes a pixel, so 764 × 125 = 95500, past every point.
  const editor::SegmentSpan beyond = find(764);  // byte 95500
  EXPECT_TRUE(beyond.empty());
  EXPECT_EQ(beyond.start, 2000);
  // Silence and reverse of the empty segment must write nothing, so all 1000 samples keep 1000.
  editor::silenceSegment(doc::SampleStream, beyond);
  editor::reverseSegment(doc::SampleStream, beyond);
  EXPECT_EQ(samples(0, 2000), std::vector<int16_t>(1000, 1000));
}

TEST_F(SegmentEdits, CopySegmentOfOneChannelTakesEveryOtherSample) {
  editor_testing::makeDocumentS();
  fillPairs(44100, 5, -5);
  editor_testing::setFoundPoints({{4002, 1}, {8002, 1}});
  doc::SelectedChannel = 1;
  // The points sit on byte 4002, the right sample of each frame; selecting channel 1 reads that
  // sample.
  const editor::SegmentSpan segment = find(25);  // byte 5512
  EXPECT_EQ(segment.start, 4002);
  EXPECT_EQ(segment.len, 2000);
  const std::vector<uint8_t> data = editor::segmentAudio(doc::SampleStream, segment);
  // 4000 bytes between the points are 1000 frames, so 1000 samples of one channel, 2000 bytes in
  // all, every one -5.
  ASSERT_EQ(data.size(), 2000u);
  EXPECT_EQ(int16_t(data[0] | data[1] << 8), -5);
  EXPECT_EQ(int16_t(data[1998] | data[1999] << 8), -5);
}

TEST_F(SegmentEdits, PasteIntoSegmentWritesTheDataThenSilence) {
  editor_testing::setFoundPoints({{4000}, {8000}});
  const editor::SegmentSpan segment = find(50);  // byte 5512
  std::vector<uint8_t> data(2000);
  // Each even byte 7 with a zero high byte makes the sample 7.
  for (size_t i = 0; i < data.size(); i += 2) data[i] = 7;
  editor::writeIntoSegment(doc::SampleStream, segment, data.data(), int64_t(data.size()));
  // The 2000 bytes fill 4000..5999 and the rest of the segment, up to 8000, is silenced; samples
  // outside it keep 1000.
  EXPECT_EQ(samples(4000, 6000), std::vector<int16_t>(1000, 7));
  EXPECT_EQ(samples(6000, 8000), std::vector<int16_t>(1000, 0));
  EXPECT_EQ(sampleAt(3998), 1000);
  EXPECT_EQ(sampleAt(8000), 1000);

  // Longer data is cut at the segment's end; one channel of a pair skips the other.
  editor_testing::makeDocumentS();
  fillPairs(44100, 3, -3);
  editor_testing::setFoundPoints({{4000, 2}, {4400, 2}});
  doc::SelectedChannel = 2;
  const editor::SegmentSpan left = find(19);  // byte 4189
  std::vector<uint8_t> longer(4000, 1);
  editor::writeIntoSegment(doc::SampleStream, left, longer.data(), int64_t(longer.size()));
  // The segment holds 100 left samples, so only 200 of the 4000 bytes are used, each sample
  // 0x0101; the right samples at 4002 and byte 4400 keep 3 and -3.
  EXPECT_EQ(samples(4000, 4400, 4), std::vector<int16_t>(100, 0x0101));
  EXPECT_EQ(sampleAt(4400), 3);
  EXPECT_EQ(samples(4002, 4400, 4), std::vector<int16_t>(100, -3));
}

}  // namespace
