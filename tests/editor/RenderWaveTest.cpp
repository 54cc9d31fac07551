#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "WaveFixture.h"
#include "analysis/Document.h"
#include "editor/RenderWave.h"

namespace editor_testing {
namespace {

using RenderWave = WaveTest;

// 1201 frames: 0, then 600 at full positive scale, then 600 at full negative scale.
int16_t stepSample(int64_t frame, int) {
  if (frame == 0) return 0;
  return frame <= 600 ? 32767 : -32768;
}

TEST_F(RenderWave, MonoExtremesSitInsideTheFrame) {
  makeSample(1, 1201, stepSample);
  viewWhole();
  sizeBox(602, 263);
  EXPECT_FALSE(render());
  const QImage& image = display.WaveImage;
  ASSERT_EQ(image.size(), QSize(602, 263));
  for (int x = 4; x <= 300; ++x) EXPECT_EQ(rowsWith(image, x, kWaveform), span(1, 1)) << x;
  for (int x = 303; x <= 599; ++x) EXPECT_EQ(rowsWith(image, x, kWaveform), span(261, 261)) << x;
  // The path ends at x = 600 and lines leave out their end point.
  EXPECT_EQ(rowsWith(image, 600, kBackground), span(1, 261));
  EXPECT_EQ(columnsWith(image, 0, kBlack), span(0, 601));
  EXPECT_EQ(columnsWith(image, 262, kBlack), span(0, 601));
  EXPECT_EQ(rowsWith(image, 0, kBlack), span(0, 262));
  EXPECT_EQ(rowsWith(image, 601, kBlack), span(0, 262));
  EXPECT_FALSE(doc::WaveDirty);
}

TEST_F(RenderWave, SilenceIsDrawnOnTheZeroLine) {
  makeSample(1, 1201, [](int64_t, int) { return int16_t(0); });
  viewWhole();
  sizeBox(602, 263);
  (void)render();
  // The silent stroke runs one pixel behind: columns 1 .. 598 of row 131.
  EXPECT_EQ(columnsWith(display.WaveImage, 131, kWaveform), span(1, 598));
  for (int x = 1; x <= 600; ++x) {
    const std::vector<int> rows = rowsWith(display.WaveImage, x, kWaveform);
    EXPECT_TRUE(rows.empty() || rows == span(131, 131)) << x;
  }
  // The zero line (black) shows where the stroke does not reach.
  EXPECT_EQ(display.WaveImage.pixel(599, 131), kBlack);
}

TEST_F(RenderWave, FewerFramesThanColumnsDrawSteps) {
  // 3 frames over 598 columns: every column without a whole frame repeats the last one.
  makeSample(1, 3, [](int64_t frame, int) { return int16_t(frame == 2 ? 32767 : -32768); });
  viewWhole();
  sizeBox(600, 263);
  (void)render();
  const QImage& image = display.WaveImage;
  // Frame 1 is taken at column 151, frame 2 at column 350; there are no more.
  EXPECT_EQ(rowsWith(image, 100, kWaveform), span(261, 261));
  EXPECT_EQ(rowsWith(image, 300, kWaveform), span(261, 261));
  EXPECT_EQ(rowsWith(image, 500, kWaveform), span(1, 1));
  EXPECT_EQ(rowsWith(image, 597, kWaveform), span(1, 1));
}

// Every frame alternates +16384 / -16384 in both channels; points at 44100 and 44102.
class StereoLanes : public WaveTest {
 protected:
  void SetUp() override {
    WaveTest::SetUp();
    makeSample(2, 44100, [](int64_t frame, int) { return int16_t(frame % 2 ? -16384 : 16384); });
    viewWhole();
    sizeBox(600, 263);
    addPoint(1, 44100, 2);
    addPoint(2, 44102, 1);
  }
  // Lane 1 spans rows 32..97 of its colour, lane 2 rows 163..228.
  void expectLanes(QRgb top, QRgb bottom) {
    for (int x = 10; x <= 590; ++x) {
      if (x == 150) continue;
      const std::vector<int> topRows = rowsWith(display.WaveImage, x, top);
      const std::vector<int> bottomRows = rowsWith(display.WaveImage, x, bottom);
      std::vector<int> upper, lower;
      std::copy_if(topRows.begin(), topRows.end(), std::back_inserter(upper),
                   [](int y) { return y < 131; });
      std::copy_if(bottomRows.begin(), bottomRows.end(), std::back_inserter(lower),
                   [](int y) { return y > 131; });
      ASSERT_FALSE(upper.empty() || lower.empty()) << x;
      EXPECT_EQ(upper.front(), 32) << x;
      EXPECT_EQ(upper.back(), 97) << x;
      EXPECT_EQ(lower.front(), 163) << x;
      EXPECT_EQ(lower.back(), 228) << x;
    }
  }
};

TEST_F(StereoLanes, OnlyTheRightChannelIsActive) {
  doc::FirstChannel = doc::LastChannel = 2;
  display.LeftChannelChecked = false;
  display.RightChannelChecked = true;
  (void)render();
  expectLanes(kDisabledChannel, kWaveform);
  const QImage& image = display.WaveImage;
  std::vector<int> red = span(2, 114);
  const std::vector<int> lower = span(133, 246);
  red.insert(red.end(), lower.begin(), lower.end());
  for (int y : red) EXPECT_EQ(image.pixel(150, y), kCutLine) << y;
  EXPECT_EQ(image.pixel(150, 131), kBlack);  // the lane divider
  // Each cut line is drawn after its icon: the top one (tag 2) reaches row 130, the
  // bottom one (tag 1) runs from the divider to row 260; the icons show beside them.
  EXPECT_EQ(image.pixel(150, 120), kCutLine);
  EXPECT_EQ(image.pixel(151, 120), kSampleIcon);
  EXPECT_EQ(image.pixel(150, 130), kCutLine);
  EXPECT_EQ(image.pixel(150, 132), kCutLine);
  EXPECT_EQ(image.pixel(150, 261), kSampleIcon);
  std::vector<int> divider = span(0, 597);
  divider.push_back(599);  // the frame
  EXPECT_EQ(columnsWith(image, 131, kBlack), divider);
}

TEST_F(StereoLanes, EditedAsOneBothLanesAreActive) {
  doc::StereoLinked = true;
  doc::FirstChannel = doc::LastChannel = 1;
  (void)render();
  expectLanes(kWaveform, kWaveform);
  // Both cut lines over the full height, the divider over them.
  std::vector<int> red = span(1, 130);
  const std::vector<int> lower = span(132, 260);
  red.insert(red.end(), lower.begin(), lower.end());
  EXPECT_EQ(rowsWith(display.WaveImage, 150, kCutLine), red);
  EXPECT_EQ(display.WaveImage.pixel(150, 131), kBlack);
}

TEST_F(RenderWave, LaneColourFollowsTheChannelChoice) {
  makeSample(2, 2000, [](int64_t frame, int) { return int16_t(frame % 2 ? -16384 : 16384); });
  viewWhole();
  sizeBox(200, 100);
  struct Case {
    bool linked;
    uint8_t first, last;
    bool left, right;
    QRgb top, bottom;
  } cases[] = {
      {false, 1, 2, true, true, kWaveform, kWaveform},
      {false, 1, 1, true, false, kWaveform, kDisabledChannel},
      {false, 2, 2, false, true, kDisabledChannel, kWaveform},
      // Linked with one item unchecked: only the chosen lane.
      {true, 1, 1, true, false, kWaveform, kDisabledChannel},
      {true, 2, 2, true, true, kWaveform, kWaveform},
  };
  for (const Case& c : cases) {
    doc::StereoLinked = c.linked;
    doc::FirstChannel = c.first;
    doc::LastChannel = c.last;
    display.LeftChannelChecked = c.left;
    display.RightChannelChecked = c.right;
    (void)render();
    // Lane 1 around y = 25, lane 2 around y = 76.
    EXPECT_EQ(display.WaveImage.pixel(100, 25), c.top) << c.linked << int(c.first) << int(c.last);
    EXPECT_EQ(display.WaveImage.pixel(100, 76), c.bottom) << c.linked << int(c.first) << int(c.last);
  }
}

TEST_F(RenderWave, StereoZeroLines) {
  makeSample(2, 2000, [](int64_t, int) { return int16_t(0); });
  viewWhole();
  sizeBox(600, 263);
  (void)render();
  // At H div 4 and 3 * (H div 4) + 1, to x = 597; the silent strokes stop at 596.
  for (int y : {65, 196}) {
    EXPECT_EQ(columnsWith(display.WaveImage, y, kBlack), (std::vector<int>{0, 597, 599})) << y;
    EXPECT_EQ(display.WaveImage.pixel(597, y - 1), kBackground);
  }
}

TEST_F(RenderWave, StereoPeakOnTheLastRowIsClipped) {
  doc::LastChannel = 2;
  // H = 200: a full negative peak of lane 2 lands on row 200, just outside the picture.
  makeSample(2, 4000, [](int64_t frame, int) { return int16_t(frame % 2 ? -32768 : 32767); });
  viewWhole();
  sizeBox(300, 200);
  (void)render();
  EXPECT_EQ(display.WaveImage.pixel(150, 199), kWaveform);  // over the frame, kept
  EXPECT_EQ(display.WaveImage.pixel(150, 102), kWaveform);
  EXPECT_EQ(display.WaveImage.pixel(150, 100), kBlack);  // the divider between the lanes
}

TEST_F(RenderWave, WithoutAFileOnlyFrameAndButtonFace) {
  doc::FileLoaded = false;
  makeSample(1, 1201, stepSample);
  viewWhole();
  sizeBox(100, 50);
  display.ButtonFace = QColor(1, 2, 3);
  addPoint(1, 1200, 1);
  (void)render();
  EXPECT_EQ(display.WaveImage.pixel(0, 0), kBlack);
  EXPECT_EQ(display.WaveImage.pixel(99, 49), kBlack);
  for (int x = 1; x <= 98; ++x) EXPECT_EQ(rowsWith(display.WaveImage, x, qRgb(1, 2, 3)), span(1, 48));
  EXPECT_EQ(doc::SegmentCount, 0);
  EXPECT_FALSE(doc::WaveDirty);
}

TEST_F(RenderWave, SliderDisabledDrawsNoStrokes) {
  makeSample(1, 1201, stepSample);
  viewWhole();
  sizeBox(602, 263);
  display.SliderEnabled = false;
  (void)render();
  EXPECT_TRUE(columnsWith(display.WaveImage, 1, kWaveform).empty());
  EXPECT_TRUE(columnsWith(display.WaveImage, 261, kWaveform).empty());
  EXPECT_EQ(display.WaveImage.pixel(300, 131), kBlack);  // the zero line
}

TEST_F(RenderWave, SmallOrNegativeSizesDrawNothing) {
  makeSample(1, 1201, stepSample);
  viewWhole();
  addPoint(1, 1200, 1);
  struct Case {
    int width, height;
  } cases[] = {{-5, 263}, {600, -1}, {0, 0}, {3, 263}, {600, 3}};
  for (const Case& c : cases) {
    sizeBox(c.width, c.height);
    (void)render();
    const QSize expected = c.width > 0 && c.height > 0 ? QSize(c.width, c.height) : QSize(0, 0);
    EXPECT_EQ(display.WaveImage.size(), expected) << c.width << "x" << c.height;
    for (int y = 0; y < display.WaveImage.height(); ++y)
      EXPECT_EQ(columnsWith(display.WaveImage, y, kBlack).size(), size_t(display.WaveImage.width()));
    // The points in use are still rebuilt.
    EXPECT_EQ(doc::SegmentCount, 1);
  }
  // 4 x 4 is drawn: a frame round a 2 x 2 background.
  sizeBox(4, 4);
  (void)render();
  EXPECT_EQ(display.WaveImage.pixel(0, 0), kBlack);
  EXPECT_EQ(display.WaveImage.pixel(3, 3), kBlack);
  EXPECT_NE(display.WaveImage.pixel(1, 1), kBlack);
}

TEST_F(RenderWave, EmptyViewDoesNotDivideByZero) {
  makeSample(1, 1201, stepSample);
  view(1200, 1200);
  sizeBox(600, 263);
  addPoint(1, 1200, 1, 0);  // disabled, on the empty view
  (void)render();
  EXPECT_EQ(rowsWith(display.WaveImage, 300, kWaveform), span(1, 1));  // frame 600 throughout
  EXPECT_TRUE(columnsWith(display.WaveImage, 250, kDisabledIcon).empty());
}

TEST_F(RenderWave, MarkersAloneRedrawFromTheCleanPicture) {
  makeSample(1, 1201, stepSample);
  viewWhole();
  sizeBox(602, 263);
  addPoint(1, 1000, 1);  // x = 251
  (void)render();
  EXPECT_EQ(display.WaveImage.pixel(251, 100), kCutLine);
  // The clean picture has no markers.
  EXPECT_EQ(display.CleanWaveImage.pixel(251, 100), kBackground);

  // A changed sample is not read again while WaveDirty is clear; the point moves.
  makeSample(1, 1201, [](int64_t, int) { return int16_t(0); });
  addPoint(1, 1400, 1);  // x = 351
  (void)editor::RenderWave(display);
  EXPECT_EQ(display.WaveImage.pixel(251, 100), kBackground);
  EXPECT_EQ(display.WaveImage.pixel(351, 100), kCutLine);
  EXPECT_EQ(rowsWith(display.WaveImage, 100, kWaveform), span(1, 1));
}

TEST_F(RenderWave, BusyLeavesPictureAndPointsAlone) {
  makeSample(1, 1201, stepSample);
  viewWhole();
  sizeBox(602, 263);
  addPoint(1, 1000, 1);
  (void)render();
  const QImage before = display.WaveImage.copy();
  doc::Busy = true;
  doc::WaveDirty = true;
  doc::AnalysisPending = true;
  doc::PointsReplaced = true;
  addPoint(1, 1400, 1);
  doc::SegmentCount = 5;
  (void)editor::RenderWave(display);
  EXPECT_EQ(display.WaveImage.pixel(251, 100), kCutLine);
  EXPECT_EQ(display.WaveImage.pixel(351, 100), before.pixel(351, 100));
  EXPECT_EQ(doc::SegmentCount, 5);
  EXPECT_TRUE(doc::WaveDirty);
  EXPECT_TRUE(doc::AnalysisPending);
  EXPECT_FALSE(doc::PointsReplaced);  // step 8 runs while busy too
  doc::AnalysisPending = false;
}

}  // namespace
}  // namespace editor_testing
