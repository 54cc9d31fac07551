#pragma once
// What the benchmarks through the main window share: a scratch folder of their own under
// $TMPDIR that holds the window's settings, its temporary files and the long files it
// opens; the 10-minute stereo drum loop written there; the window without a file; and the
// main that runs the cases inside a QApplication, offscreen unless told otherwise, and
// removes the folder at exit.

#include <benchmark/benchmark.h>

#include <QApplication>

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "DrumLoop.h"
#include "analysis/Document.h"
#include "analysis/WaveWriter.h"
#include "editor/forms/MainForm.h"
#include "platform/QtMainLoop.h"
#include "platform/Thread.h"
#include "support/PlayerStandIn.h"

namespace bench_support {

constexpr int64_t kLongFrames = int64_t(kLoopRate) * 60 * 10;
constexpr int64_t kLongDataBytes = kLongFrames * 4;

// The folder made and the window's folders pointed into it; empty when it could not be.
inline std::filesystem::path makeWindowScratch(const std::string& prefix) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "-XXXXXX";
  if (!mkdtemp(pattern.data())) return {};
  const std::filesystem::path scratch = pattern;
  // The window's plug-in scan reads an empty folder; presets and caches stay here.
  for (const auto& [variable, name] : {std::pair{"BRACKENLOOP_CONFIG_DIR", "config"},
                                       {"TMPDIR", "tmp"}, {"LADSPA_PATH", "ladspa"},
                                       {"XDG_DATA_HOME", "data"}, {"XDG_CACHE_HOME", "cache"}}) {
    std::filesystem::create_directories(scratch / name);
    setenv(variable, (scratch / name).c_str(), 1);
  }
  setenv("BRACKENLOOP_AUDIO", "virtual", 1);
  return scratch;
}

// The 10-minute stereo 44.1 kHz drum loop written to each path (AIFF by its name).
inline bool writeLongDrumLoop(const std::vector<std::string>& paths) {
  doc::SampleStream.setSize(kLongDataBytes + 64);
  makeDrumLoop(doc::SampleStream.data(), kLongFrames, 120, 2);
  bool written = true;
  for (const std::string& path : paths)
    written = written && analysis::WriteWaveFile(path, 0, kLongDataBytes, 3,
                                                 analysis::WaveFormat{44100, 16, 2}, 0);
  doc::SampleStream.clear();
  return written;
}

// The main window, shown 1200 x 700 without a file, playing through the stand-in player.
inline std::unique_ptr<TMainForm> startWindow() {
  auto window = std::make_unique<TMainForm>(testing_support::makePlayerStandIn());
  window->setCommandLine({"brackenloop"});
  window->FormShow();
  window->show();
  window->resize(1200, 700);
  QApplication::processEvents();
  return window;
}

// The benchmarks' main: `prepare` runs in the application with the scratch folder made;
// false from it is a failure it has reported.
inline int runWindowBenchmarks(int argc, char** argv, const std::string& prefix,
                               const std::function<bool(const std::filesystem::path&)>& prepare) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const std::filesystem::path scratch = makeWindowScratch(prefix);
  if (scratch.empty()) {
    std::perror("mkdtemp");
    return 1;
  }
  int result = 0;
  {
    QApplication app(argc, argv);
    platform::installQtMainLoop();
    if (!prepare(scratch)) {
      result = 1;
    } else {
      benchmark::Initialize(&argc, argv);
      if (benchmark::ReportUnrecognizedArguments(argc, argv)) result = 1;
      if (result == 0) benchmark::RunSpecifiedBenchmarks();
      benchmark::Shutdown();
    }
    platform::Thread::shutdownAll();
  }
  std::error_code ignored;
  std::filesystem::remove_all(scratch, ignored);
  return result;
}

}  // namespace bench_support
