// A Crop of a 10-minute stereo 44.1 kHz sample (105,840,000 bytes) to all but its first
// and last second, then its Undo and its Redo, in the main window, offscreen. The crop's
// copy goes into an undo file that holds nothing yet, as the first one after start does.
// For each click: stall_ms, the longest the window's loop went without a turn from the
// click until the window, enabled again, had turned its loop 20 ms more (the window does
// not repaint for that long); total_ms, the click until the window is enabled again.
// Means over the iterations, and the longest stall of any iteration (max_stall_ms).
// SilenceUndoRedo: the same for the Undo and Redo of a silence of the whole sample.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "DrumLoop.h"
#include "WindowRun.h"
#include "analysis/Document.h"
#include "analysis/DocumentResets.h"
#include "analysis/LoadFile.h"
#include "editor/EditState.h"
#include "editor/UndoModel.h"
#include "editor/forms/MainForm.h"

namespace fs = std::filesystem;

namespace {

constexpr int64_t kDataBytes = bench_support::kLongDataBytes;
constexpr int64_t kSecond = int64_t(bench_support::kLoopRate) * 4;

std::string wavPath;

bool settled(const TMainForm& window) {
  return window.isEnabled() && !doc::Busy && !doc::AnalysisPending;
}

// Turns the loop until `done` holds (false after a minute).
bool serveUntil(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > 60000) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

struct Click {
  double stallMs = 0;
  double totalMs = 0;
};

// The click, then the loop's turns until the window has settled and 20 ms more.
std::optional<Click> watchClick(TMainForm& window, const std::function<void()>& click) {
  QElapsedTimer clock;
  double last = 0;
  double longest = 0;
  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  ticker.setInterval(1);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const double now = double(clock.nsecsElapsed()) / 1e6;
    longest = std::max(longest, now - last);
    last = now;
  });
  ticker.start();
  QApplication::processEvents();
  clock.start();
  click();
  if (!serveUntil([&] { return settled(window); })) return std::nullopt;
  Click seen;
  seen.totalMs = double(clock.nsecsElapsed()) / 1e6;
  const double settledAt = seen.totalMs;
  serveUntil([&] { return double(clock.nsecsElapsed()) / 1e6 > settledAt + 20; });
  seen.stallMs = longest;
  return seen;
}

struct Totals {
  Click sum;
  double maxStall = 0;
  void add(const Click& click) {
    sum.stallMs += click.stallMs;
    sum.totalMs += click.totalMs;
    maxStall = std::max(maxStall, click.stallMs);
  }
  void report(benchmark::State& state, const std::string& name) const {
    const double runs = double(std::max<int64_t>(state.iterations(), 1));
    state.counters[name + "_stall_ms"] = sum.stallMs / runs;
    state.counters[name + "_max_stall_ms"] = maxStall;
    state.counters[name + "_total_ms"] = sum.totalMs / runs;
  }
};

// The window with the long file open and analysed, undo on; null (the case skipped) when
// it did not open.
std::unique_ptr<TMainForm> openLongFile(benchmark::State& state) {
  std::unique_ptr<TMainForm> window = bench_support::startWindow();
  if (!analysis::LoadFile(wavPath) ||
      !serveUntil([&] { return doc::FileLoaded && settled(*window); }) ||
      doc::SampleSize != kDataBytes) {
    state.SkipWithError("the long file did not open");
    return nullptr;
  }
  doc::UndoEnabled = true;
  return window;
}

// Closed without the question for the changes, which nobody is there to answer.
void closeLongFile(std::unique_ptr<TMainForm> window) {
  window->setCaption(analysis::documentTitle(false));
  analysis::CloseFile();
  serveUntil([&] { return settled(*window); });
}

void CropUndoRedo(benchmark::State& state) {
  std::unique_ptr<TMainForm> window = openLongFile(state);
  if (!window) return;
  QAction* undo = window->action("mnuUndo");
  Totals crop, undone, redone;
  for (auto _ : state) {
    // The copy goes into an empty file, whose pages the system must find anew.
    state.PauseTiming();
    window->truncateUndoFile();
    state.ResumeTiming();
    doc::LeftLocator = kSecond;
    doc::RightLocator = kDataBytes - kSecond;
    const std::optional<Click> cropped = watchClick(*window, [&] { window->CropRegion1Click(); });
    const bool croppedWhole = doc::SampleSize == kDataBytes - 2 * kSecond;
    const std::optional<Click> back = watchClick(*window, [&] { undo->trigger(); });
    const bool backWhole = doc::SampleSize == kDataBytes;
    const std::optional<Click> again = watchClick(*window, [&] { undo->trigger(); });
    const bool againWhole = doc::SampleSize == kDataBytes - 2 * kSecond;
    // Back to the whole sample for the next iteration, not counted.
    state.PauseTiming();
    const std::optional<Click> reset = watchClick(*window, [&] { undo->trigger(); });
    state.ResumeTiming();
    if (!cropped || !back || !again || !reset || !croppedWhole || !backWhole || !againWhole ||
        doc::SampleSize != kDataBytes) {
      state.SkipWithError("a click did not end with the sample expected");
      break;
    }
    crop.add(*cropped);
    undone.add(*back);
    redone.add(*again);
  }
  crop.report(state, "crop");
  undone.report(state, "undo");
  redone.report(state, "redo");
  closeLongFile(std::move(window));
}
BENCHMARK(CropUndoRedo)->Unit(benchmark::kMillisecond)->Iterations(5);

// The silence of the whole sample (its points gone, so one segment covers it; its copy
// into the undo file is made on the main thread, and not counted), then Undo and Redo,
// which exchange that range with the undo file.
void SilenceUndoRedo(benchmark::State& state) {
  std::unique_ptr<TMainForm> window = openLongFile(state);
  if (!window) return;
  doc::FoundCount = 0;
  doc::FoundPoints[1] = {.Position = uint32_t(kDataBytes), .Channel = 1};
  doc::WaveDirty = true;
  window->RenderWave();
  editor::MouseX = 600;
  editor::MouseY = 100;
  window->mnuSilenceClick();
  if (doc::UndoState != editor::kUndoSilenced || doc::UndoSize != kDataBytes) {
    state.SkipWithError("the silence did not cover the whole sample");
    return;
  }
  QAction* undo = window->action("mnuUndo");
  Totals undone, redone;
  for (auto _ : state) {
    const std::optional<Click> back = watchClick(*window, [&] { undo->trigger(); });
    const std::optional<Click> again = watchClick(*window, [&] { undo->trigger(); });
    if (!back || !again || doc::UndoSize != kDataBytes) {
      state.SkipWithError("a click did not end with the sample expected");
      break;
    }
    undone.add(*back);
    redone.add(*again);
  }
  undone.report(state, "undo");
  redone.report(state, "redo");
  closeLongFile(std::move(window));
}
BENCHMARK(SilenceUndoRedo)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  return bench_support::runWindowBenchmarks(argc, argv, "blundo", [](const fs::path& scratch) {
    wavPath = (scratch / "long.wav").string();
    if (bench_support::writeLongDrumLoop({wavPath})) return true;
    std::fprintf(stderr, "could not write %s\n", wavPath.c_str());
    return false;
  });
}
