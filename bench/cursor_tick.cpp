// One play-cursor tick with its paint on a 3840 x 400 view: the transport moves the line
// about 8 px through a 10 s mono view, and the box repaints the two 1-px columns it left
// and entered over the picture. It should stay well under a millisecond.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <cstdint>

#include "analysis/Document.h"
#include "editor/forms/WaveBox.h"
#include "playback/Transport.h"
#include "playback/forms/PlayCursorOverlay.h"
#include "support/PlayerStandIn.h"

namespace {

constexpr int kWidth = 3840;
constexpr int kHeight = 400;
constexpr int64_t kViewBytes = 882000;  // 10 s of 16-bit mono at 44.1 kHz

class RunningTimer final : public playback::CursorTimer {
 public:
  bool enabled() const override { return true; }
  void setEnabled(bool) override {}
  void setInterval(int) override {}
};

class QuietButtons final : public playback::TransportButtons {
 public:
  bool isDown(playback::PlayButton) const override { return false; }
  void setDown(playback::PlayButton, bool) override {}
  void setEnabled(playback::PlayButton, bool) override {}
  bool bothChannelsTicked() const override { return true; }
};

QImage stripes() {
  QImage picture(kWidth, kHeight, QImage::Format_RGB32);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) picture.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
  return picture;
}

void BM_CursorTickWithPaint(benchmark::State& state) {
  const QImage picture = stripes();
  TWaveBox box;
  box.setPicture(&picture);
  box.resize(kWidth, kHeight);
  box.show();
  QApplication::processEvents();

  doc::SampleRate = 44100;
  doc::SampleBits = 16;
  doc::SampleChannels = 1;
  doc::ViewStart = 0;
  doc::ViewEnd = doc::ViewLength = kViewBytes;
  doc::PlayStart = 0;
  doc::PlayLength = kViewBytes;
  testing_support::PlayerStandIn player;
  RunningTimer timer;
  QuietButtons buttons;
  PlayCursorOverlay cursor(box);
  playback::Transport transport(player, timer, buttons, cursor);
  const uint64_t step = uint64_t(kViewBytes / kWidth * 8);
  for (auto _ : state) {
    player.Position += step;
    transport.SuperTimer1Timer();
    QApplication::processEvents();  // the paint of the two columns
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CursorTickWithPaint)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
