// Undo, the clipboard image and the direct edits on a 10-minute stereo 44.1 kHz sample
// (105,840,000 bytes), the undo file in $TMPDIR: bytes per second of the whole-sample
// snapshot, of an Undo/Redo pair, of Copy and Paste through the desktop clipboard and of
// Crop of half; milliseconds of Reverse, Silence and Paste Into Segment on a 1-minute
// segment, which run on the main thread. The pair and the clipboard cases report, from
// the same iterations, a cp of the 10-minute file beside the undo file (CPU and wall
// time, and ours over it) and the peak resident memory.

#include <benchmark/benchmark.h>

#include <QClipboard>
#include <QGuiApplication>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Anchors.h"
#include "BenchSupport.h"
#include "QuietWindow.h"
#include "RandomSample.h"
#include "analysis/Document.h"
#include "analysis/DocumentHost.h"
#include "analysis/PointsUndo.h"
#include "editor/ClipboardImage.h"
#include "editor/EditState.h"
#include "editor/SegmentEdits.h"
#include "editor/UndoModel.h"
#include "editor/forms/QtClipboard.h"
#include "platform/TempFiles.h"

namespace {

constexpr int64_t kSampleBytes = 105'840'000;        // 10 minutes of stereo 44.1 kHz
constexpr int64_t kMinuteBytes = 44100LL * 4 * 60;   // 10,584,000
constexpr int64_t kSegmentStart = kMinuteBytes * 2;  // a minute from the third on

// The undo model's window steps, which the benchmark does not look at.
class QuietHost final : public analysis::DocumentHost {
 public:
  bool commandEnabled(const std::string&) const override { return true; }
  std::string undoCaption() const override { return caption; }
  void setUndoCaption(const std::string& text) override { caption = text; }
  std::string caption = "&Undo";
};
QuietHost host;
bench_support::NoTransport transport;
bench_support::NoWindow view(800);
editor::UndoModel model(host, transport, view);

// The long sample, linked stereo, with one minute's segment from the third minute; undo on,
// nothing to undo yet (nor anything an earlier case's exchange kept).
void makeDocument() {
  if (!doc::UndoStream) doc::UndoStream = platform::createTempFile("BLT");
  analysis::leaveNothingToUndo(host);
  bench_support::fillRandomSample(kSampleBytes);
  doc::FileLoaded = true;
  doc::SampleChannels = 2;
  doc::SampleBits = 16;
  doc::SampleRate = 44100;
  doc::SampleByteRate = 176400;
  doc::StereoLinked = true;
  doc::UndoEnabled = true;
  doc::ViewStart = 0;
  doc::ViewEnd = doc::ViewLength = doc::SampleSize;
  doc::FoundPoints = {};
  doc::FoundPoints[1] = {.Position = uint32_t(kSegmentStart), .Enabled = 1, .Channel = 1};
  doc::FoundPoints[2] = {.Position = uint32_t(kSegmentStart + kMinuteBytes), .Enabled = 1,
                         .Channel = 1};
  doc::FoundPoints[3] = {.Position = uint32_t(doc::SampleSize), .Channel = 1};
  doc::FoundCount = 2;
  doc::SegmentPoints = doc::FoundPoints;
  doc::SegmentCount = 2;
  doc::SelectedChannel = 1;
}

// The segment from the third minute on: x over the middle of it.
editor::SegmentSpan minuteSegment() {
  const double middle = double(kSegmentStart + kMinuteBytes / 2) / double(doc::SampleSize);
  return editor::findSegmentUnderMouse(int(middle * 800), 800);
}

void WholeSampleSnapshot(benchmark::State& state) {
  makeDocument();
  for (auto _ : state) benchmark::DoNotOptimize(model.recordWholeSample(editor::kUndoReplacedKeep));
  state.SetBytesProcessed(state.iterations() * kSampleBytes);
}
BENCHMARK(WholeSampleSnapshot)->Unit(benchmark::kMillisecond);

// The 10-minute file of the anchors, written once beside the undo file; empty when it
// could not be.
std::string scratch;  // made by the first case that needs it, removed at the end

const std::string& tenMinuteFile() {
  static const std::string path = [] {
    scratch = bench_support::processScratchFolder("undo-clipboard");
    return bench_support::writeTenMinuteLoop(scratch);
  }();
  return path;
}

// Our own time of each iteration's work and, out of the benchmark's timing, a cp of the
// 10-minute file beside it; the counters, with the peak resident memory, at the end.
class AnchoredRun {
 public:
  explicit AnchoredRun(benchmark::State& state) : state_(state), file_(tenMinuteFile()) {
    if (file_.empty()) state_.SkipWithError("the 10-minute file could not be written");
    bench_support::resetPeak();
  }
  ~AnchoredRun() {
    state_.counters["peak_MB"] = double(bench_support::peakKb()) / 1024;
    bench_support::reportOurs(state_, ours_);
    bench_support::reportAnchor(state_, "cp", ours_, cp_);
  }
  template <typename Work>
  void ours(Work&& work) {
    const bench_support::ProcessClock clock;
    std::forward<Work>(work)();
    ours_ += clock.elapsed();
  }
  void cp() {
    state_.PauseTiming();
    if (const auto spent = bench_support::copyLikeCp(file_, file_ + ".cp")) cp_ += *spent;
    state_.ResumeTiming();
  }

 private:
  benchmark::State& state_;
  const std::string file_;
  bench_support::Spent ours_, cp_;
};

void UndoRedoPair(benchmark::State& state) {
  tenMinuteFile();
  makeDocument();
  model.recordWholeSample(editor::kUndoReplacedKeep);
  AnchoredRun run(state);
  for (auto _ : state) {
    run.ours([] {
      model.mnuUndoClick();
      model.mnuUndoClick();
    });
    run.cp();
  }
  state.SetBytesProcessed(state.iterations() * 2 * kSampleBytes);
}
BENCHMARK(UndoRedoPair)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// Copy: the image written straight into the desktop clipboard's own buffer (Qt's, on the
// offscreen platform), as the Copy command puts it there.
QtClipboard* desktop = nullptr;

void copyWholeSample() {
  const size_t n = size_t(doc::SampleSize);
  desktop->writeWave(editor::kClipboardHeaderBytes + n, [n](uint8_t* into) {
    editor::writeClipboardImage(into, 2, 44100, 176400, doc::SampleStream.data(), n);
  });
}

void CopyToClipboard(benchmark::State& state) {
  tenMinuteFile();
  makeDocument();
  AnchoredRun run(state);
  for (auto _ : state) {
    run.ours(copyWholeSample);
    run.cp();
  }
  state.SetBytesProcessed(state.iterations() * kSampleBytes);
}
BENCHMARK(CopyToClipboard)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// Paste: the clipboard's image read where it lies, its header checked, then the audio
// straight into the sample's storage; over a sample as long (0) or into an empty document (1).
void PasteFromClipboard(benchmark::State& state) {
  tenMinuteFile();
  makeDocument();
  copyWholeSample();
  const bool intoEmpty = state.range(0) == 1;
  AnchoredRun run(state);
  for (auto _ : state) {
    if (intoEmpty) {
      state.PauseTiming();
      doc::SampleStream.clear();
      state.ResumeTiming();
    }
    run.ours([] {
      const std::optional<platform::LentBytes> image = desktop->readWave();
      if (!image) return;
      const editor::ClipboardAudio audio = editor::parseClipboardImage(image->data, image->size);
      doc::SampleStream.assign(image->data + audio.dataOffset, audio.dataSize);
      doc::SampleSize = int64_t(audio.dataSize);
    });
    run.cp();
  }
  if (doc::SampleSize != kSampleBytes) state.SkipWithError("the paste did not take the image");
  state.SetBytesProcessed(state.iterations() * kSampleBytes);
}
BENCHMARK(PasteFromClipboard)
    ->ArgName("into_empty")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

void CropOfHalf(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    doc::SampleStream.clear();
    makeDocument();
    doc::LeftLocator = kSampleBytes / 4;
    doc::RightLocator = kSampleBytes / 4 * 3;
    state.ResumeTiming();
    const auto region = editor::cropRegion();
    editor::cropToRegion(*region);
  }
  doc::SampleStream.clear();
  state.SetBytesProcessed(state.iterations() * kSampleBytes / 2);
}
BENCHMARK(CropOfHalf)->Unit(benchmark::kMillisecond);

void ReverseMinute(benchmark::State& state) {
  makeDocument();
  for (auto _ : state) editor::reverseSegment(doc::SampleStream, minuteSegment());
}
BENCHMARK(ReverseMinute)->Unit(benchmark::kMillisecond);

void SilenceMinute(benchmark::State& state) {
  makeDocument();
  for (auto _ : state) editor::silenceSegment(doc::SampleStream, minuteSegment());
}
BENCHMARK(SilenceMinute)->Unit(benchmark::kMillisecond);

void PasteIntoMinute(benchmark::State& state) {
  makeDocument();
  const std::vector<uint8_t> data(size_t(kMinuteBytes), 7);
  for (auto _ : state)
    editor::writeIntoSegment(doc::SampleStream, minuteSegment(), data.data(),
                             int64_t(data.size()));
}
BENCHMARK(PasteIntoMinute)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QtClipboard clipboard;
  desktop = &clipboard;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  QGuiApplication::clipboard()->clear();
  if (doc::UndoStream) doc::UndoStream->remove();
  if (!scratch.empty()) std::filesystem::remove_all(scratch);
  return 0;
}
