// A plug-in run as the processing thread makes it: "All" through the inverter on ten
// minutes of 44.1 kHz stereo, its copy taken by the thread into a temporary file (undo
// off) or between the snapshot's steps (undo on), the output written into the sample
// by the callback, with MB/s, peak memory and the gauge's posts; and the preview
// writer's Write on the virtual device's hand-moved clock.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "platform/FileStream.h"
#include "platform/MainLoop.h"
#include "platform/MemoryStream.h"
#include "platform/TempFiles.h"
#include "platform/WaveOutVirtual.h"
#include "processing/AudioDriver.h"
#include "processing/DXBridgeCallback.h"
#include "processing/DXProcThread.h"
#include "processing/DXState.h"
#include "processing/TDLib.h"

namespace {

namespace fs = std::filesystem;

constexpr int64_t kTenMinutesStereo = 44100LL * 600 * 4;

// The host library with only the inverter to scan, set up for stereo.
TDLib* inverter(benchmark::State& state) {
  static std::optional<TDLib> bridge;
  static bool ready = false;
  if (!bridge) {
    const fs::path folder = bench_support::processScratchFolder("blpluginbench");
    const fs::path plugin = "/usr/lib/ladspa/inv_1429.so";
    if (fs::exists(plugin)) {
      fs::create_symlink(plugin, fs::path(folder) / "inv_1429.so");
      setenv("LADSPA_PATH", folder.c_str(), 1);
      bridge.emplace();
      ready = !bridge->Unavailable && bridge->InitPlugins(0) == 0 && bridge->GetNumPlugs() == 1;
    }
    fs::remove_all(folder);
  }
  if (!ready) {
    state.SkipWithError("libDXBridge.so or inv_1429.so is missing");
    return nullptr;
  }
  return &*bridge;
}

void ProcessAll(benchmark::State& state) {
  TDLib* bridge = inverter(state);
  if (!bridge) return;
  const bool undoOn = state.range(0) != 0;
  platform::mainloop::install(nullptr);
  platform::MemoryStream sample;
  sample.setSize(kTenMinutesStereo);
  for (int64_t i = 0; i < kTenMinutesStereo; i += 97) sample.data()[i] = uint8_t(i);
  int64_t posts = 0;
  long peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::optional<platform::TempFile> file = platform::createTempFile(undoOn ? "BLT" : "BLDX");
    platform::FileStream stream(*file);
    processing::FileWorkStore work(stream);
    platform::MemoryStream output;
    bench_support::resetPeak();
    bridge->SetCallback(&processing::DXBridgeCallback);
    bridge->SetSampleParams(16, 44100, 2);
    bridge->SetupFilter(0, nullptr);
    processing::DXReadPos = 0;
    processing::DXBytesLeft = kTenMinutesStereo;
    processing::DXRangeTotal = kTenMinutesStereo;
    processing::DXWritePos = 0;
    processing::DXPreviewMode = 0;
    posts = 0;
    processing::CallbackTargets targets;
    targets.bridge = bridge;
    targets.sample = &output;
    targets.showProgress = [&posts](int) { ++posts; };
    processing::setCallbackTargets(std::move(targets));
    processing::DXProcJob job;
    job.bytes = kTenMinutesStereo;
    job.sampleSize = kTenMinutesStereo;
    // Undo on: the snapshot's steps around the thread's copy into the undo file.
    processing::DXSnapshot snapshot;
    if (undoOn) {
      snapshot.prepare = [] {};
      snapshot.commit = [](int64_t) {};
    }
    auto* thread = new processing::TDXProcThread(*bridge, job, sample, work, snapshot);
    bool ended = false;
    thread->OnTerminate = [&] {
      bridge->StopGraph();
      processing::setCallbackTargets({});
      ended = true;
    };
    thread->FreeOnTerminate = true;
    state.ResumeTiming();
    thread->start();
    platform::mainloop::serveUntil([&] { return ended; });
    state.PauseTiming();
    // The last gauge posts are still queued.
    platform::mainloop::runPending();
    peak = bench_support::peakKb();
    bridge->KillFilter(0);
    file->remove();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kTenMinutesStereo);
  state.counters["gauge_posts"] = double(posts);
  state.counters["peak_MB"] = double(peak) / 1024.0;
}
BENCHMARK(ProcessAll)->Arg(0)->Arg(1)->ArgName("undo")->Unit(benchmark::kMillisecond)->UseRealTime();

void PreviewWriterWrite(benchmark::State& state) {
  auto& audio = platform::waveout::VirtualAudio::manual();
  audio.clear();
  audio.setRecordBytes(false);
  processing::TAudioDriver driver;
  if (driver.Open(0, 2, 16384, 16, 44100) != 0) {
    state.SkipWithError("the virtual device did not open");
    return;
  }
  const std::vector<uint8_t> block(8192, 3);
  for (auto _ : state) {
    driver.Write(block.data(), int64_t(block.size()));
    if (driver.freeBuffers() == 0) {
      audio.advance(4096);
      platform::waveout::VirtualAudio::pump();
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(block.size()));
  driver.Close();
  platform::waveout::installBackend(nullptr);
}
BENCHMARK(PreviewWriterWrite);

}  // namespace

BENCHMARK_MAIN();
