// A plug-in run as the processing thread makes it: "All" through the inverter on the
// ten-minute 44.1 kHz stereo loop, its copy taken by the thread into a temporary file
// (undo off) or between the snapshot's steps (undo on), the output written by the
// callback into the sample itself, as the program's run writes; with MB/s, peak memory,
// the gauge's posts, this process's CPU and wall time, and the LADSPA SDK's applyplugin
// on the same plug-in and the same samples in the same iterations. And the preview
// writer's Write on the virtual device's hand-moved clock.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "Anchors.h"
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

constexpr char kInverter[] = "/usr/lib/ladspa/inv_1429.so";

// The host library with only the inverter to scan, set up for stereo.
TDLib* inverter(benchmark::State& state) {
  static std::optional<TDLib> bridge;
  static bool ready = false;
  if (!bridge) {
    const fs::path folder = bench_support::processScratchFolder("blpluginbench");
    const fs::path plugin = kInverter;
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

// The loop's file, its data chunk and where the format chunk's fields start.
struct LoopFile {
  std::string path;
  std::vector<char> bytes;
  size_t format = 0;  // offset of the fmt chunk's data
  size_t data = 0;    // offset of the data chunk's data
  size_t dataBytes = 0;
};

std::optional<LoopFile> readLoop(const std::string& path) {
  LoopFile file{path, {}, 0, 0, 0};
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  file.bytes.resize(size_t(std::max<std::streamoff>(in.tellg(), 0)));
  in.seekg(0);
  in.read(file.bytes.data(), std::streamsize(file.bytes.size()));
  for (size_t at = 12; at + 8 <= file.bytes.size();) {
    uint32_t size = 0;
    std::memcpy(&size, file.bytes.data() + at + 4, 4);
    if (std::memcmp(file.bytes.data() + at, "fmt ", 4) == 0) file.format = at + 8;
    if (std::memcmp(file.bytes.data() + at, "data", 4) == 0) {
      file.data = at + 8;
      file.dataBytes = std::min<size_t>(size, file.bytes.size() - file.data);
      break;
    }
    at += 8 + size + (size & 1);
  }
  if (file.format == 0 || file.data == 0) return std::nullopt;
  return file;
}

// applyplugin takes as many channels as the plug-in has inputs: the inverter takes one.
// The same samples as one channel at twice the rate: the same bytes, one instance.
std::string writeAsMono(const LoopFile& loop, const std::string& path) {
  std::vector<char> bytes = loop.bytes;
  uint16_t channels = 0, blockAlign = 0;
  uint32_t rate = 0, byteRate = 0;
  std::memcpy(&channels, bytes.data() + loop.format + 2, 2);
  std::memcpy(&rate, bytes.data() + loop.format + 4, 4);
  std::memcpy(&byteRate, bytes.data() + loop.format + 8, 4);
  std::memcpy(&blockAlign, bytes.data() + loop.format + 12, 2);
  rate *= channels;
  blockAlign = uint16_t(blockAlign / channels);
  channels = 1;
  std::memcpy(bytes.data() + loop.format + 2, &channels, 2);
  std::memcpy(bytes.data() + loop.format + 4, &rate, 4);
  std::memcpy(bytes.data() + loop.format + 8, &byteRate, 4);
  std::memcpy(bytes.data() + loop.format + 12, &blockAlign, 2);
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  return path;
}

void ProcessAll(benchmark::State& state) {
  TDLib* bridge = inverter(state);
  if (!bridge) return;
  const bool undoOn = state.range(0) != 0;
  const std::string folder = bench_support::scratchFolder("blpluginloop");
  std::optional<LoopFile> loop = readLoop(bench_support::writeTenMinuteLoop(folder));
  if (!loop) {
    state.SkipWithError("the ten-minute loop could not be written");
    return;
  }
  const int64_t bytes = int64_t(loop->dataBytes);
  const std::string mono = writeAsMono(*loop, folder + "/ten-minutes-as-mono.wav");
  const std::string anchorFolder = bench_support::processScratchFolder("blpluginanchor");
  const std::string anchorOut = anchorFolder + "/out.wav";
  platform::mainloop::install(nullptr);
  // The sample as the program holds it once the file is open.
  platform::MemoryStream sample;
  sample.setSize(bytes);
  std::memcpy(sample.data(), loop->bytes.data() + loop->data, size_t(bytes));
  std::vector<char>().swap(loop->bytes);
  int64_t posts = 0;
  long peak = 0;
  bench_support::Spent ours, anchor;
  std::string whyNot;
  bool anchorMissing = false;
  for (auto _ : state) {
    state.PauseTiming();
    std::optional<platform::TempFile> file = platform::createTempFile(undoOn ? "BLT" : "BLDX");
    platform::FileStream stream(*file);
    processing::FileWorkStore work(stream);
    bench_support::resetPeak();
    bridge->SetCallback(&processing::DXBridgeCallback);
    bridge->SetSampleParams(16, 44100, 2);
    bridge->SetupFilter(0, nullptr);
    processing::DXReadPos = 0;
    processing::DXBytesLeft = bytes;
    processing::DXRangeTotal = bytes;
    processing::DXWritePos = 0;
    processing::DXPreviewMode = 0;
    processing::DXChannels = 2;
    posts = 0;
    const bench_support::ProcessClock clock;
    state.ResumeTiming();
    processing::CallbackTargets targets;
    targets.bridge = bridge;
    // Into the sample itself, as the program's run writes.
    targets.sample = &sample;
    targets.showProgress = [&posts](int) { ++posts; };
    processing::setCallbackTargets(std::move(targets));
    processing::DXProcJob job;
    job.bytes = bytes;
    job.sampleSize = bytes;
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
    thread->start();
    platform::mainloop::serveUntil([&] { return ended; });
    // The last gauge posts are still queued.
    platform::mainloop::runPending();
    ours += clock.elapsed();
    state.PauseTiming();
    peak = bench_support::peakKb();
    bridge->KillFilter(0);
    file->remove();
    if (!anchorMissing) {
      const std::optional<bench_support::Spent> spent =
          bench_support::runAnchor({"applyplugin", mono, anchorOut, kInverter, "inv"}, &whyNot);
      fs::remove(anchorOut);
      if (spent) {
        anchor += *spent;
      } else {
        anchorMissing = true;
        std::cerr << "applyplugin left out: " << whyNot << "\n";
      }
    }
    state.ResumeTiming();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
  state.counters["gauge_posts"] = double(posts);
  state.counters["peak_MB"] = double(peak) / 1024.0;
  bench_support::reportOurs(state, ours);
  if (!anchorMissing) bench_support::reportAnchor(state, "applyplugin", ours, anchor);
  fs::remove(mono);
  fs::remove_all(anchorFolder);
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
