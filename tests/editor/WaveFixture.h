#pragma once
// A document and a waveform display for the drawing tests: the start colours, the
// slider enabled, solid 15 x 15 icons, and a sample made frame by frame. The document
// is put back to "no file" after each test.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cstdint>
#include <functional>
#include <vector>

#include "analysis/Document.h"
#include "editor/WaveDisplay.h"

namespace editor_testing {

// The start colours as RGB, worked out by hand from their 0x00BBGGRR values.
inline const QRgb kBlack = qRgb(0, 0, 0);
inline const QRgb kBackground = qRgb(0, 64, 128);
inline const QRgb kWaveform = qRgb(255, 128, 0);
inline const QRgb kCutLine = qRgb(255, 0, 0);
inline const QRgb kDisabledChannel = qRgb(128, 128, 128);
inline const QRgb kSegmentBar = qRgb(0, 64, 128);
inline const QRgb kSelectedSegment = qRgb(0, 128, 192);
inline const QRgb kRegionBar = qRgb(0, 64, 160);
inline const QRgb kRegion = qRgb(255, 128, 0);
// Icon colours nothing else uses.
inline const QRgb kSampleIcon = qRgb(10, 200, 30);
inline const QRgb kLockIcon = qRgb(20, 30, 210);
inline const QRgb kDisabledIcon = qRgb(200, 10, 190);

QImage solidIcon(QRgb colour);

// The rows of column x that have the colour, top to bottom.
std::vector<int> rowsWith(const QImage& image, int x, QRgb colour);
// The columns of row y that have the colour, left to right.
std::vector<int> columnsWith(const QImage& image, int y, QRgb colour);
std::vector<int> span(int first, int last);  // first .. last

class WaveTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A mono or stereo sample of `frames` frames; sample(frame, channel) gives each value.
  void makeSample(int channels, int64_t frames,
                  const std::function<int16_t(int64_t frame, int channel)>& sample);
  void viewWhole();
  void view(int64_t start, int64_t end);
  // Point i of FoundPoints (1-based); FoundCount grows to cover it.
  void addPoint(int i, uint32_t position, uint8_t channel, uint8_t enabled = 1,
                uint8_t locked = 0, int32_t strength = 1000);
  void sizeBox(int width, int height);
  // RenderWave with the sample rescanned; the outcome's warning flag.
  bool render();

  editor::WaveDisplay display;
};

}  // namespace editor_testing
