// A Pinnacle bank of a 10-minute stereo 44.1 kHz sample, linked, 48 points: the segment
// files of both channels (each one channel, as the command cuts linked stereo for it),
// then the bank that names them. Beside it, out of the timing of the same iteration, the
// real cp of the folder of files written and the real sync of every copy. Throughput
// counts the source bytes. Files go to a folder of the run's own under $TMPDIR.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Anchors.h"
#include "BenchSupport.h"
#include "LinkedStereo.h"
#include "analysis/Document.h"
#include "export/PbfBank.h"
#include "export/SaveBody.h"
#include "export/SaveJob.h"
#include "export/SegmentPlan.h"
#include "platform/AtomicFile.h"

namespace {

constexpr int64_t kFrames = int64_t(10) * 60 * 44100;
constexpr int kPoints = 48;

// The bank of both layers from the files the save wrote, as the command's completion
// builds it.
bool writeBank(const std::string& name, const exporting::SaveJob& job,
               const exporting::SaveResult& result) {
  exporting::PbfInput input;
  input.rate = job.format.rate;
  const std::vector<exporting::PlannedFile> files = exporting::segmentFiles(job);
  for (const int pass : {1, 2}) {
    exporting::PbfLayer layer;
    for (const exporting::PlannedFile& file : files) {
      if (file.pass != pass) continue;
      layer.names.push_back(file.name);
      layer.lengths.push_back(result.lengths[size_t(pass - 1)][size_t(file.number - 1)]);
    }
    input.layers.push_back(std::move(layer));
  }
  const std::vector<uint8_t> bytes = exporting::buildPbf(input);
  return !bytes.empty() && platform::saveFileAtomically(name, bytes).saved;
}

void BM_PinnacleBank(benchmark::State& state) {
  bench_support::fillLinkedStereo(kFrames, kPoints);
  const std::string scratch = bench_support::processScratchFolder("brackenloop-bench-pbf");
  const std::string folder = scratch + "/bank";
  std::filesystem::create_directories(folder);
  exporting::SaveJob job = exporting::makeSaveJob(exporting::SaveKind::Segments, folder + "/bank.wav");
  job.splitLinked = true;
  job.firstChannel = 1;
  job.lastChannel = 2;
  int files = 0;
  bench_support::timeBesideCpSync(
      state,
      [&]() -> const char* {
        const exporting::SaveResult result = exporting::runSave(job);
        if (result.failed() || !writeBank(folder + "/bank.pbf", job, result))
          return "the bank failed";
        files = result.filesWritten + 1;
        return nullptr;
      },
      [&] { return bench_support::copyFolderAndSync(folder, scratch + "/copy"); });
  state.counters["files"] = files;
  state.SetBytesProcessed(state.iterations() * kFrames * 4);
  std::filesystem::remove_all(scratch);
}

}  // namespace

BENCHMARK(BM_PinnacleBank)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
