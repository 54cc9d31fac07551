/*
 * Supplies the drawing tests' helpers: solid icons, pixel scans for checking the rendered image,
 * and the WaveTest fixture. SetUp sets the doc globals to a loaded, idle, 16-bit mono document.
 * TearDown puts them back after each test. A test builds a sample with makeSample, picks a view,
 * adds points and sizes the box, then calls render, which returns RenderWave's overflow warning
 * flag.
 */
#include "WaveFixture.h"

#include "editor/RenderWave.h"
#include "platform/Bytes.h"

namespace editor_testing {

QImage solidIcon(QRgb colour) {
  QImage icon(15, 15, QImage::Format_RGB32);
  icon.fill(colour);
  return icon;
}

std::vector<int> rowsWith(const QImage& image, int x, QRgb colour) {
  std::vector<int> rows;
  for (int y = 0; y < image.height(); ++y)
    if (image.pixel(x, y) == colour) rows.push_back(y);
  return rows;
}

std::vector<int> columnsWith(const QImage& image, int y, QRgb colour) {
  std::vector<int> columns;
  for (int x = 0; x < image.width(); ++x)
    if (image.pixel(x, y) == colour) columns.push_back(x);
  return columns;
}

std::vector<int> span(int first, int last) {
  std::vector<int> out;
  for (int v = first; v <= last; ++v) out.push_back(v);
  return out;
}

void WaveTest::SetUp() {
  doc::FileLoaded = true;
  doc::Busy = false;
  doc::WaveDirty = true;
  doc::SampleBits = 16;
  doc::FoundPoints = {};
  doc::FoundCount = 0;
  doc::SegmentCount = 0;
  doc::Threshold = -1;  // slider at 65535: every enabled point is used
  doc::StereoLinked = false;
  doc::FirstChannel = 1;
  doc::LastChannel = 1;
  doc::SegmentSelected = false;
  doc::SoloLeft = false;
  // A raised flag left by an earlier test would otherwise make the first render warn.
  doc::clearFoundOverflow();
  display.SliderEnabled = true;
  display.Image1 = solidIcon(kSampleIcon);
  display.Image2 = solidIcon(kLockIcon);
  display.Image3 = solidIcon(kDisabledIcon);
}

void WaveTest::TearDown() {
  doc::FileLoaded = false;
  doc::SampleStream.clear();
  doc::SampleSize = 0;
  doc::SampleChannels = 1;
  doc::FoundPoints = {};
  doc::FoundCount = 0;
  doc::SegmentCount = 0;
  doc::SegmentSelected = false;
  doc::StereoLinked = false;
  doc::ViewStart = doc::ViewEnd = doc::ViewLength = 0;
  doc::clearFoundOverflow();
  doc::Busy = false;
}

void WaveTest::makeSample(int channels, int64_t frames,
                          const std::function<int16_t(int64_t, int)>& sample) {
  doc::SampleChannels = uint16_t(channels);
  // SampleSize counts bytes, two per value per channel, so 1200 mono frames and 600 stereo frames
  // both give 2400.
  doc::SampleSize = frames * 2 * channels;
  doc::SampleStream.clear();
  doc::SampleStream.setSize(doc::SampleSize + 64);
  uint8_t* bytes = doc::SampleStream.data();
  for (int64_t f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c)
      platform::writeLE16(bytes + (f * channels + c) * 2, uint16_t(sample(f, c + 1)));
}

void WaveTest::viewWhole() { view(0, doc::SampleSize); }

void WaveTest::view(int64_t start, int64_t end) {
  doc::ViewStart = start;
  doc::ViewEnd = end;
  doc::ViewLength = end - start;
}

void WaveTest::addPoint(int i, uint32_t position, uint8_t channel, uint8_t enabled,
                        uint8_t locked, int32_t strength) {
  doc::FoundPoints[size_t(i)] = {position, strength, enabled, locked, channel, 0};
  // FoundCount only grows, so adding points out of order still covers the highest index given.
  if (doc::FoundCount < i) doc::FoundCount = i;
}

void WaveTest::sizeBox(int width, int height) {
  display.Width = width;
  display.Height = height;
}

bool WaveTest::render() {
  // Marking the wave dirty makes each call rescan the sample, even after an earlier render has
  // drawn it.
  doc::WaveDirty = true;
  return editor::RenderWave(display).WarnFoundOverflow;
}

}  // namespace editor_testing
