// The Play toolbar and the play cursor in the main window, on the virtual device with
// the cursor timer's ticks called by hand. The cursor's pixels come from grab() on the
// offscreen platform: each one the inverse of the picture's, row 0 never touched.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QRegion>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <vector>

#include "analysis/Document.h"
#include "support/MainFormFixture.h"
#include "editor/forms/WaveBox.h"
#include "platform/MainLoop.h"
#include "platform/WaveOutVirtual.h"
#include "playback/LoopPlayer.h"

namespace {

using platform::waveout::VirtualAudio;

constexpr int kWidth = 800;
constexpr int kHeight = 200;
constexpr int64_t kTransportSampleBytes = 88200;  // 1 s of mono at 44.1 kHz

QRgb inverse(QRgb colour) {
  return qRgb(255 - qRed(colour), 255 - qGreen(colour), 255 - qBlue(colour));
}

// The regions the box was asked to paint.
class PaintRecorder final : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint)
      regions.push_back(static_cast<QPaintEvent*>(event)->region());
    return false;
  }
  std::vector<QRegion> regions;
};

class TransportWindow : public editor_testing::MainFormFixture {
 protected:
  void SetUp() override {
    MainFormFixture::SetUp();
    window = startWindowWithLoopPlayer(player);
    loadMono();
  }
  void TearDown() override {
    window.reset();
    EXPECT_EQ(audio.takeViolations(), std::vector<std::string>{});
    doc::LoopPlaying = false;
    doc::CursorRunning = false;
    doc::PlayCursorX = 0;
    MainFormFixture::TearDown();
  }

  // As a load leaves it: a sine-ish mono second, viewed whole, the device open.
  void loadMono() {
    std::vector<uint8_t> bytes(static_cast<size_t>(kTransportSampleBytes));
    for (int64_t i = 0; i < kTransportSampleBytes / 2; ++i) {
      const int16_t v = int16_t(((i * 37) % 20000) - 10000);
      bytes[size_t(2 * i)] = uint8_t(v & 0xFF);
      bytes[size_t(2 * i + 1)] = uint8_t((v >> 8) & 0xFF);
    }
    doc::SampleStream.assign(std::move(bytes));
    doc::SampleSize = kTransportSampleBytes;
    doc::SampleRate = 44100;
    doc::SampleBits = 16;
    doc::SampleChannels = 1;
    doc::FirstChannel = doc::LastChannel = 1;
    doc::FileLoaded = true;
    doc::ViewStart = 0;
    doc::ViewEnd = doc::ViewLength = kTransportSampleBytes;
    doc::LeftLocator = 22050;
    doc::RightLocator = 66150;
    for (const char* name : {"Button3", "Button20", "button4", "Button24"})
      window->action(name)->setEnabled(true);
    // The window grows or shrinks until its layout gives the box 800 x 200.
    TWaveBox* box = window->waveBox();
    for (int tries = 0; tries < 4 && box->size() != QSize(kWidth, kHeight); ++tries) {
      window->resize(window->width() + kWidth - box->width(),
                     window->height() + kHeight - box->height());
      QApplication::processEvents();
    }
    // The smallest window the screen allows may leave it a little taller; only the width
    // places the cursor.
    ASSERT_EQ(box->width(), kWidth);
    ASSERT_GE(box->height(), kHeight);
    player->setFormat(44100, 1);
    player->Open();
    window->RenderWave();
    QApplication::processEvents();
  }

  const QImage& picture() const { return window->waveDisplay().WaveImage; }
  QImage shot() const {
    return window->waveBox()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }

  // Column x of the shot against the picture: rows 1.. inverted (or not), row 0 as it is.
  testing::AssertionResult column(const QImage& image, int x, bool inverted) const {
    if (image.pixel(x, 0) != picture().pixel(x, 0))
      return testing::AssertionFailure() << "row 0 of column " << x << " changed";
    for (int y = 1; y < picture().height(); ++y) {
      const QRgb want =
          inverted ? inverse(picture().pixel(x, y)) : (picture().pixel(x, y) | 0xFF000000);
      if (image.pixel(x, y) != want)
        return testing::AssertionFailure() << "column " << x << " row " << y << " is " << std::hex
                                           << image.pixel(x, y) << ", not " << want;
    }
    return testing::AssertionSuccess();
  }

  void playTo(uint64_t frames) {
    while (audio.now() < frames) {
      audio.advance(std::min<uint64_t>(441, frames - audio.now()));
      VirtualAudio::pump();
    }
  }

  VirtualAudio& audio = VirtualAudio::manual();
  playback::LoopPlayer* player = nullptr;
  std::unique_ptr<TMainForm> window;
};

TEST_F(TransportWindow, PlayDrawsTheInvertedCursorAndItsEndStopsAndErasesIt) {
  ASSERT_EQ(picture().size(), window->waveBox()->size());
  window->action("Button3")->trigger();
  EXPECT_TRUE(window->action("Button3")->isChecked());
  EXPECT_EQ(doc::CursorStep, 8);
  EXPECT_EQ(window->cursorTimer().Interval(), 20);
  EXPECT_TRUE(window->cursorTimer().Enabled());
  EXPECT_TRUE(doc::CursorRunning);
  ASSERT_EQ(audio.writes().size(), 1u);
  EXPECT_EQ(audio.writes()[0].length, uint32_t(kTransportSampleBytes));

  playTo(22050);  // 44,100 bytes
  window->SuperTimer1Timer();
  EXPECT_EQ(doc::PlayCursorX, 400);
  QImage image = shot();
  EXPECT_TRUE(column(image, 400, true));
  EXPECT_TRUE(column(image, 399, false));
  EXPECT_TRUE(column(image, 401, false));

  window->waveBox()->repaint();  // a plain repaint keeps the line
  EXPECT_TRUE(column(shot(), 400, true));

  playTo(44100 + 441);  // the view has played out
  EXPECT_FALSE(window->cursorTimer().Enabled());
  EXPECT_EQ(window->cursorTimer().Interval(), 1);
  for (const char* name : {"Button3", "Button20", "button4"})
    EXPECT_FALSE(window->action(name)->isChecked()) << name;
  EXPECT_EQ(doc::PlayCursorX, 0);
  EXPECT_TRUE(column(shot(), 400, false));
}

TEST_F(TransportWindow, ATickRepaintsOnlyTheColumnsTheLineLeavesAndEnters) {
  window->action("Button3")->trigger();
  playTo(22050);
  window->SuperTimer1Timer();
  QApplication::processEvents();
  PaintRecorder paints;
  window->waveBox()->installEventFilter(&paints);
  playTo(22601);  // 45,202 bytes: column 409.99
  window->SuperTimer1Timer();
  QApplication::processEvents();
  window->waveBox()->removeEventFilter(&paints);
  ASSERT_EQ(paints.regions.size(), 1u);
  const int height = window->waveBox()->height();
  EXPECT_EQ(paints.regions[0], QRegion(400, 0, 1, height) + QRegion(410, 0, 1, height));
  const QImage image = shot();
  EXPECT_TRUE(column(image, 400, false));
  EXPECT_TRUE(column(image, 410, true));
}

TEST_F(TransportWindow, ANewPictureOrStopTakesTheLineAwayAndLoopsStartShowsNone) {
  window->action("Button3")->trigger();
  playTo(22050);
  window->SuperTimer1Timer();
  window->RenderWave();
  EXPECT_TRUE(column(shot(), 400, false));

  window->SuperTimer1Timer();
  EXPECT_TRUE(column(shot(), 400, true));
  window->action("Button24")->trigger();
  EXPECT_TRUE(column(shot(), 400, false));

  window->action("Button20")->trigger();
  EXPECT_EQ(doc::PlayCursorX, 200);
  EXPECT_TRUE(column(shot(), 200, false));
  EXPECT_FALSE(window->playCursorShown());
}

TEST_F(TransportWindow, ATickRunsNoneOfThePendingEvents) {
  window->action("Button20")->trigger();
  playTo(4410);
  bool queuedRan = false;
  bool postedRan = false;
  QTimer::singleShot(0, window.get(), [&] { queuedRan = true; });
  platform::mainloop::post([&] { postedRan = true; });
  window->SuperTimer1Timer();
  EXPECT_FALSE(queuedRan);
  EXPECT_FALSE(postedRan);
  QApplication::processEvents();
  EXPECT_TRUE(queuedRan);
}

TEST_F(TransportWindow, TheCursorTimerTicksTheTransport) {
  window->action("Button3")->trigger();
  playTo(22050);
  window->cursorTimer().Timer();  // the timer's tick, as its thread delivers it
  EXPECT_EQ(doc::PlayCursorX, 400);
  EXPECT_TRUE(window->playCursorShown());
  // The document's own steps reach the same timer.
  analysis::documentHost().stopCursorTimer();
  EXPECT_FALSE(window->cursorTimer().Enabled());
  analysis::documentHost().setCursorTimerInterval(5);
  EXPECT_EQ(window->cursorTimer().Interval(), 5);
}

}  // namespace
