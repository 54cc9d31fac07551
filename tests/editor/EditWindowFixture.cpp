/*
 * Writes a loop, opens it in a WatchedForm through the command line, waits for load and analysis,
 * sizes the wave box to 800 x 200 and shows the whole view, so every edit test starts from the
 * same pixels and bytes. TearDown drops the window before settling and resetting the doc::
 * globals, which outlive each test.
 */
#include "editor/EditWindowFixture.h"

#include <QApplication>
#include <QToolBar>

#include <algorithm>

#include "editor/EditState.h"
#include "support/MouseDocument.h"
#include "editor/forms/WaveBox.h"
#include "support/Settle.h"
#include "support/WaveFixtures.h"

namespace editor_testing {

void sizeWaveBoxTo(TMainForm& window, int width, int height) {
  // At the window's smallest height the box is still taller than 200 with the Edit
  // toolbar at the right; docked at the top, it leaves room to grow into.
  window.addToolBarBreak(Qt::TopToolBarArea);
  window.addToolBar(Qt::TopToolBarArea, window.toolbar("Panel2"));
  window.resize(1000, 400);
  TWaveBox* box = window.waveBox();
  // Up to eight rounds: layout events run, the shortfall is measured and added to the window's
  // size; the loop ends early once the size matches, and openLoop asserts the result.
  for (int attempt = 0; attempt < 8 && box->size() != QSize(width, height); ++attempt) {
    QCoreApplication::processEvents();
    const QSize missing = QSize(width, height) - box->size();
    window.resize(window.size() + missing);
    QCoreApplication::processEvents();
  }
}

void EditWindowFixture::SetUp() {
  MainFormFixture::SetUp();
  clearMouseDocument();
}

void EditWindowFixture::TearDown() {
  window.reset();
  testing_support::settleLoadAndAnalysis();
  clearMouseDocument();
  doc::UndoEnabled = false;
  doc::UndoSize = 0;
  doc::PasteIntoNew = false;
  MainFormFixture::TearDown();
}

void EditWindowFixture::openLoop(const std::vector<int16_t>& samples, uint16_t channels) {
  path = fixtures::scratchPath("loop.wav");
  fixtures::writeFile(path, fixtures::wavFile({.channels = channels},
                                              fixtures::pcm16(samples, fixtures::Order::Little)));
  window =
      std::make_unique<WatchedForm>(std::make_unique<testing_support::PlayerStandIn>(playerLog));
  window->setCommandLine({"brackenloop", QString::fromStdString(path)});
  window->FormShow();
  window->show();
  testing_support::settleLoadAndAnalysis();
  // Two bytes per 16-bit sample, whatever the channel count.
  ASSERT_EQ(doc::SampleSize, int64_t(samples.size()) * 2);
  sizeWaveBoxTo(*window, 800, 200);
  ASSERT_EQ(window->waveBox()->size(), QSize(800, 200));
  doc::UndoEnabled = true;
  doc::Threshold = 30000;
  setView(0, doc::SampleSize);
  window->RenderWave();
  // Renders from loading are forgotten, so busyAtRender only holds the ones the test itself
  // causes.
  window->busyAtRender.clear();
}




void EditWindowFixture::openM() {
  openLoop(std::vector<int16_t>(44100, 1000));
  // 44100 samples are 88200 bytes, which the three points split into four segments.
  setFoundPoints({{22000}, {44000}, {66000}});
  window->RenderWave();
}

int EditWindowFixture::playerCalls(const std::string& call) const {
  return int(std::count(playerLog->begin(), playerLog->end(), call));
}

void EditWindowFixture::mouseAt(int x, int y) {
  // Moving to x + 1 first makes the move to x a real change of position, so a move event reaches
  // the box even when the pointer already sat at x.
  QTest::mouseMove(window->waveBox(), QPoint(x + 1, y));
  QTest::mouseMove(window->waveBox(), QPoint(x, y));
}

void EditWindowFixture::click(int x, int y, Qt::MouseButton button) {
  mouseAt(x, y);
  QTest::mousePress(window->waveBox(), button, {}, QPoint(x, y));
  QTest::mouseRelease(window->waveBox(), button, {}, QPoint(x, y));
}

bool EditWindowFixture::undoEnabled() const {
  return window->commandEnabled("mnuUndo") && window->commandEnabled("SpeedButton12");
}

}  // namespace editor_testing
