// The waveform drawing on a 10-minute stereo sample at 44.1 kHz in a 1200 x 400 box:
// the rescan of the whole view (every frame read once), the same at a deep zoom, and a
// redraw of the markers alone from CleanWaveImage with 8192 points. The rescan should
// grow with the view, not with the sample; the marker redraw should not touch the
// sample at all.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "analysis/Document.h"
#include "editor/RenderWave.h"
#include "editor/WaveDisplay.h"
#include "platform/Bytes.h"

namespace {

constexpr int64_t kFrames = int64_t(44100) * 60 * 10;

// Noise under a slow swell in both channels, made once.
void makeSample() {
  if (doc::SampleSize == kFrames * 4) return;
  doc::SampleChannels = 2;
  doc::SampleBits = 16;
  doc::SampleSize = kFrames * 4;
  doc::SampleStream.setSize(doc::SampleSize + 64);
  uint8_t* bytes = doc::SampleStream.data();
  uint32_t state = 1;
  for (int64_t f = 0; f < kFrames; ++f) {
    const int32_t swell = int32_t(f % 88200) * 30000 / 88200 + 1000;
    for (int c = 0; c < 2; ++c) {
      state = state * 1664525u + 1013904223u;
      const int32_t v = int32_t(state >> 16) % (2 * swell) - swell;
      platform::writeLE16(bytes + 4 * f + 2 * c, uint16_t(int16_t(v)));
    }
  }
  doc::FileLoaded = true;
  doc::StereoLinked = true;
  doc::Threshold = -1;
}

editor::WaveDisplay makeDisplay() {
  editor::WaveDisplay display;
  display.Width = 1200;
  display.Height = 400;
  display.SliderEnabled = true;
  for (QImage* icon : {&display.Image1, &display.Image2, &display.Image3}) {
    *icon = QImage(15, 15, QImage::Format_RGB32);
    icon->fill(Qt::green);
  }
  return display;
}

void setView(int64_t start, int64_t frames) {
  doc::ViewStart = start * 4;
  doc::ViewLength = frames * 4;
  doc::ViewEnd = doc::ViewStart + doc::ViewLength;
}

// One redraw, timed into `total`.
template <typename Redraw>
void timed(std::chrono::duration<double, std::milli>& total, Redraw redraw) {
  const auto start = std::chrono::steady_clock::now();
  redraw();
  total += std::chrono::steady_clock::now() - start;
}

void setMilliseconds(benchmark::State& state, std::chrono::duration<double, std::milli> total) {
  state.counters["ms_per_redraw"] = total.count() / double(state.iterations());
}

// A rescan of a view of range(0) frames (0: the whole sample), from the middle.
void Rescan(benchmark::State& state) {
  makeSample();
  const int64_t frames = state.range(0) > 0 ? state.range(0) : kFrames;
  setView((kFrames - frames) / 2, frames);
  doc::FoundCount = 0;
  editor::WaveDisplay display = makeDisplay();
  std::chrono::duration<double, std::milli> total{0};
  for (auto _ : state) {
    doc::WaveDirty = true;
    timed(total, [&] { (void)editor::RenderWave(display); });
    benchmark::DoNotOptimize(display.WaveImage.constBits());
  }
  state.counters["frames_per_s"] =
      benchmark::Counter(double(frames), benchmark::Counter::kIsIterationInvariantRate);
  setMilliseconds(state, total);
}

// The markers alone: 8192 points in use over the whole view, the waveform restored from
// CleanWaveImage.
void MarkersOnly(benchmark::State& state) {
  makeSample();
  setView(0, kFrames);
  for (int i = 1; i <= doc::kMaxPoints; ++i)
    doc::FoundPoints[size_t(i)] = {uint32_t(int64_t(i) * (kFrames / 8193) * 4), 1000, 1,
                                   uint8_t(i % 7 == 0), 1, 0};
  doc::FoundCount = doc::kMaxPoints;
  editor::WaveDisplay display = makeDisplay();
  doc::WaveDirty = true;
  (void)editor::RenderWave(display);
  std::chrono::duration<double, std::milli> total{0};
  for (auto _ : state) {
    timed(total, [&] { (void)editor::RenderWave(display); });
    benchmark::DoNotOptimize(display.WaveImage.constBits());
  }
  state.counters["points"] = doc::SegmentCount;
  setMilliseconds(state, total);
  doc::FoundCount = 0;
}

}  // namespace

BENCHMARK(Rescan)->ArgName("view_frames")->Arg(0)->Arg(44100 * 60)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(MarkersOnly)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
