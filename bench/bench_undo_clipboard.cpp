// Undo, the clipboard image and the direct edits on a 10-minute stereo 44.1 kHz sample
// (105,840,000 bytes), the undo file in $TMPDIR: bytes per second of the whole-sample
// snapshot, of an Undo/Redo pair, of building and reading the clipboard image and of
// Crop of half; milliseconds of Reverse, Silence and Paste Into Segment on a 1-minute
// segment, which run on the main thread.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "QuietWindow.h"
#include "RandomSample.h"
#include "analysis/Document.h"
#include "analysis/DocumentHost.h"
#include "editor/ClipboardImage.h"
#include "editor/EditState.h"
#include "editor/SegmentEdits.h"
#include "editor/UndoModel.h"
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

// The long sample, linked stereo, with one minute's segment from the third minute; undo on.
void makeDocument() {
  if (!doc::UndoStream) doc::UndoStream = platform::createTempFile("BLT");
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

void UndoRedoPair(benchmark::State& state) {
  makeDocument();
  model.recordWholeSample(editor::kUndoReplacedKeep);
  for (auto _ : state) {
    model.mnuUndoClick();
    model.mnuUndoClick();
  }
  state.SetBytesProcessed(state.iterations() * 2 * kSampleBytes);
}
BENCHMARK(UndoRedoPair)->Unit(benchmark::kMillisecond);

void BuildClipboardImage(benchmark::State& state) {
  makeDocument();
  for (auto _ : state)
    benchmark::DoNotOptimize(editor::buildClipboardImage(
        2, 44100, 176400, doc::SampleStream.data(), size_t(doc::SampleSize)));
  state.SetBytesProcessed(state.iterations() * kSampleBytes);
}
BENCHMARK(BuildClipboardImage)->Unit(benchmark::kMillisecond);

void ParseClipboardImage(benchmark::State& state) {
  makeDocument();
  const std::vector<uint8_t> image = editor::buildClipboardImage(
      2, 44100, 176400, doc::SampleStream.data(), size_t(doc::SampleSize));
  for (auto _ : state) {
    const editor::ClipboardAudio audio = editor::parseClipboardImage(image.data(), image.size());
    // What a paste does with it: the data into the sample's own buffer.
    std::vector<uint8_t> data(image.begin() + ptrdiff_t(audio.dataOffset),
                              image.begin() + ptrdiff_t(audio.dataOffset + audio.dataSize));
    benchmark::DoNotOptimize(data.data());
  }
  state.SetBytesProcessed(state.iterations() * kSampleBytes);
}
BENCHMARK(ParseClipboardImage)->Unit(benchmark::kMillisecond);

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
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (doc::UndoStream) doc::UndoStream->remove();
  return 0;
}
