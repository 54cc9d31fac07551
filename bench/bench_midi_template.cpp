// The MIDI timing template of a stereo sample with 8192 points: linked (one file of 8193
// notes) and with the channels apart (a file per channel, 4096 points each). Beside it,
// out of the timing of the same iteration, the real cp + sync of every file written.
// Files go to a folder of the run's own under $TMPDIR.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "Anchors.h"
#include "BenchSupport.h"
#include "analysis/Document.h"
#include "export/KeymapModel.h"
#include "export/MidiJob.h"
#include "export/midsave.h"

namespace {

constexpr int64_t kFrames = int64_t(10) * 60 * 44100;
constexpr int64_t kBytes = kFrames * 4;
constexpr int kPoints = 8192;

// Points evenly over the sample; apart, taking turns between the channels.
void setDocument(bool apart) {
  doc::SampleSize = kBytes;
  doc::SampleChannels = 2;
  doc::SampleRate = 44100;
  doc::SampleBits = 16;
  doc::StereoLinked = !apart;
  doc::FileLoaded = true;
  doc::FirstChannel = 1;
  doc::LastChannel = 2;
  doc::LeftLocator = 0;
  doc::RightLocator = kBytes;
  doc::LoopBars = 64;
  doc::LoopBeats = 0;
  doc::LoopTempo = 120;
  doc::SegmentPoints = {};
  const int64_t step = kFrames / (kPoints + 1);
  for (int i = 1; i <= kPoints; ++i) {
    const bool left = !apart || i % 2 == 1;
    doc::TPointRecord& p = doc::SegmentPoints[size_t(i)];
    p.Position = uint32_t(step * i * 4 + (left ? 0 : 2));
    p.Channel = apart ? (left ? 2 : 1) : 1;
    p.Enabled = 1;
  }
  doc::SegmentCount = kPoints;
  doc::SegmentPoints[size_t(kPoints + 1)].Position = uint32_t(kBytes);
}

void BM_MidiTemplate(benchmark::State& state) {
  setDocument(state.range(0) == 1);
  const std::string folder = bench_support::processScratchFolder("brackenloop-bench-midi");
  exporting::KeymapSnapshot keymap;
  keymap.interval = 0;
  keymap.baseNoteOnly = true;  // 8192 keys do not fit MIDI's 128
  const exporting::MidiJob job = exporting::makeMidiJob(folder + "/loop.mid", keymap, 1, false);
  exporting::MidiSaveResult result;
  bench_support::timeBesideCpSync(
      state,
      [&]() -> const char* {
        result = exporting::runMidiSave(job);
        if (!result.failed.empty() || result.refused || result.written.empty())
          return "the template failed";
        return nullptr;
      },
      [&] { return bench_support::copyAndSyncEach(result.written, folder + "/copy"); });
  std::filesystem::remove_all(folder);
}

}  // namespace

BENCHMARK(BM_MidiTemplate)->ArgName("apart")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
