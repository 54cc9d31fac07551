// The threaded timer on the real clock, run by hand: the mean period, the p99 jitter of
// the tick as the main thread sees it, and the timer thread's share of a core, idle and
// while the main thread paints a 3840-px picture on every tick. A smoke run (any
// --benchmark_min_time given) ticks only a few times.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string_view>
#include <vector>

#include "platform/MainLoop.h"
#include "playback/ThdTimer.h"

namespace {

int gTicks = 200;
// The first ticks of an activation come early by design; they are not periods.
constexpr int kSettleTicks = 3;

double cpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double nowMs() {
  using Ms = std::chrono::duration<double, std::milli>;
  return Ms(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void paintWaveLike(QImage& image) {
  image.fill(Qt::white);
  QPainter painter(&image);
  const int h = image.height();
  for (int x = 0; x < image.width(); ++x)
    painter.drawLine(x, h / 2 - (x * 37) % (h / 2), x, h / 2 + (x * 53) % (h / 2));
}

void BM_TimerPeriod(benchmark::State& state) {
  const auto interval = static_cast<std::uint16_t>(state.range(0));
  const bool paint = state.range(1) != 0;
  QImage image(3840, 400, QImage::Format_RGB32);
  std::vector<double> tickMs;
  double cpuShare = 0;
  for (auto _ : state) {
    tickMs.clear();
    playback::TThreadedTimer timer;
    timer.SetEnabled(false);
    timer.SetInterval(interval);
    timer.SetThreadPriority(playback::TThreadPriority::tpHigher);
    timer.SetOnTimer([&](playback::TThreadedTimer&) {
      tickMs.push_back(nowMs());
      if (paint) paintWaveLike(image);
    });
    const std::size_t wanted = std::size_t(gTicks + kSettleTicks + 1);
    // Only two threads run: the process's time less the main thread's is the timer's.
    const double process0 = cpuSeconds(RUSAGE_SELF), main0 = cpuSeconds(RUSAGE_THREAD);
    const double start = nowMs();
    timer.SetEnabled(true);
    platform::mainloop::serveUntil([&] { return tickMs.size() >= wanted; });
    timer.SetEnabled(false);
    const double wallSeconds = (nowMs() - start) / 1000;
    const double threadCpu =
        (cpuSeconds(RUSAGE_SELF) - process0) - (cpuSeconds(RUSAGE_THREAD) - main0);
    cpuShare = threadCpu / wallSeconds;
  }
  std::vector<double> jitter;
  for (std::size_t i = kSettleTicks + 1; i < tickMs.size(); ++i)
    jitter.push_back(std::fabs(tickMs[i] - tickMs[i - 1] - interval));
  std::sort(jitter.begin(), jitter.end());
  state.counters["mean_ms"] = (tickMs.back() - tickMs[kSettleTicks]) / double(jitter.size());
  state.counters["p99_jitter_ms"] = jitter[jitter.size() * 99 / 100];
  state.counters["thread_cpu_pct"] = 100 * cpuShare;
}
BENCHMARK(BM_TimerPeriod)
    ->ArgNames({"interval", "paint"})
    ->ArgsProduct({{10, 20, 150}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]).starts_with("--benchmark_min_time")) gTicks = 3;
  platform::mainloop::install(nullptr);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
