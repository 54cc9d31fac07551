/*
 * Builds a main window on the manual virtual audio device with a generated mono sample, then fixes
 * its points, locators and view so that tests start from known numbers. SetUp writes the sample
 * file, starts the window, and waits for loading and analysis to settle before it overwrites the
 * document's points, locators and captions; set earlier, those values would be replaced by the
 * analysis. TearDown destroys the window first, then clears the shared document globals and the
 * device. Helpers drive the virtual clock, set the view and map waveform points into other
 * widgets.
 */
#include "editor/LocatorWindowFixture.h"

#include <QCoreApplication>
#include <QLabel>

#include <algorithm>

#include "analysis/Document.h"
#include "analysis/Sensitivity.h"
#include "editor/EditState.h"
#include "editor/forms/LocatorButton.h"
#include "editor/forms/WaveBox.h"
#include "playback/LoopPlayer.h"
#include "support/Settle.h"
#include "support/WaveFixtures.h"

namespace editor_testing {

// The byte depends only on its offset, so any range can be rebuilt from its start alone.
uint8_t fixtureByte(int64_t b) { return uint8_t((b * 7 + b / 509) & 0xFF); }

std::vector<uint8_t> fixtureBytes(int64_t from, int64_t n) {
  std::vector<uint8_t> out(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) out[size_t(i)] = fixtureByte(from + i);
  return out;
}

void LocatorWindow::SetUp() {
  MainFormFixture::SetUp();
  audio.clear();
  editor::resetEditState();
  const std::string path = fixtures::scratchPath("fixture-m.wav");
  // 88200 bytes, which SampleSize is then asserted to equal.
  fixtures::writeFile(path, fixtures::wavFile({}, fixtureBytes(0, 88200)));
  window = startWindow({"brackenloop", QString::fromStdString(path)},
                       std::make_unique<playback::LoopPlayer>());
  testing_support::settleLoadAndAnalysis();
  ASSERT_EQ(doc::SampleSize, 88200);
  ASSERT_TRUE(window->player().isOpen());
  paintbox1 = window->waveBox();
  paintbox2 = window->findChild<TWaveBox*>("PaintBox2");
  button19 = window->findChild<LocatorButton*>("Button19");
  button21 = window->findChild<LocatorButton*>("Button21");
  ASSERT_TRUE(paintbox2 && button19 && button21);

  doc::FoundPoints = {};
  const uint32_t points[] = {22000, 44000, 66000};
  // Slot 0 is left empty and the points go in slots 1 to 3; rebuilding must keep all three, as the
  // next assertion checks.
  for (size_t i = 0; i < 3; ++i) doc::FoundPoints[i + 1] = {points[i], 40000, 1, 0, 1, 0};
  doc::FoundCount = 3;
  doc::Threshold = 30000;
  analysis::rebuildSegmentPoints();
  ASSERT_EQ(doc::SegmentCount, 3);
  doc::LeftLocator = 0;
  doc::RightLocator = 88200;
  window->setBarsCaption("1");
  window->setBeatsCaption("0");
  sizeWaveform(800, 200);
  view(0, 88200);
}

void LocatorWindow::TearDown() {
  window.reset();
  editor::resetEditState();
  audio.clear();
  doc::FoundPoints = {};
  doc::FoundCount = 0;
  doc::SegmentCount = 0;
  doc::SampleStream.clear();
  doc::SampleSize = 0;
  MainFormFixture::TearDown();
}

void LocatorWindow::sizeWaveform(int width, int height) {
  // The window's own minimum leaves the waveform a few rows taller than wanted here.
  window->setMinimumSize(0, 0);
  window->resize(1000, 520);
  // Layout only settles after events run, so each round measures the waveform and grows or shrinks
  // the window by the difference. For example, a box of 780 x 190 adds 20 and 10. Six rounds at
  // most.
  for (int round = 0; round < 6; ++round) {
    QCoreApplication::processEvents();
    const int dw = width - paintbox1->width();
    const int dh = height - paintbox1->height();
    if (dw == 0 && dh == 0) break;
    window->resize(window->width() + dw, window->height() + dh);
  }
  QCoreApplication::processEvents();
  ASSERT_EQ(paintbox1->size(), QSize(width, height));
  ASSERT_EQ(paintbox2->width(), width);
}

size_t LocatorWindow::playedSoFar() {
  // 88200 frames are taken to be enough for the current play to end.
  runFrames(88200);
  return audio.played().size();
}

void LocatorWindow::view(int64_t start, int64_t end) {
  doc::ViewStart = start;
  doc::ViewEnd = end;
  doc::ViewLength = end - start;
  // For example, the whole 88200 bytes give 1.0 and a view of 44100 gives 2.0.
  doc::ZoomFactor = double(doc::SampleSize) / double(doc::ViewLength);
  window->relayoutWorkArea();
  QCoreApplication::processEvents();
}

void LocatorWindow::runFrames(uint64_t frames) {
  const uint64_t end = audio.now() + frames;
  while (audio.now() < end) {
    // Steps of at most 441 frames with a pump after each deliver notices close to their time. For
    // example, 1000 frames run as 441, 441 and 118.
    audio.advance(std::min<uint64_t>(441, end - audio.now()));
    platform::waveout::VirtualAudio::pump();
  }
}

QPoint LocatorWindow::onWaveform(QWidget* widget, int x, int y) const {
  // Goes through the window's coordinates, so it works for any widget in the same window.
  return widget->mapFrom(window.get(), paintbox1->mapTo(window.get(), QPoint(x, y)));
}

}  // namespace editor_testing
