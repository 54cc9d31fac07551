// The MIDI template thread writing its channel passes while the main thread reads the
// document and changes the keymap window's own values, and answers the thread's error
// box. The thread works from its job alone. No Qt event loop runs here, so the thread
// sanitizer's build of this program checks our code alone.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "analysis/Document.h"
#include "export/KeymapModel.h"
#include "export/MidiJob.h"
#include "export/midsave.h"
#include "platform/Dialogs.h"
#include "platform/MainLoop.h"
#include "support/ServeMainLoop.h"
#include "support/WaveFixtures.h"

namespace {

constexpr int64_t kSampleBytes = 352800;  // two seconds of 16-bit stereo at 44100 Hz

class RecordingBoxes final : public platform::DialogService {
 public:
  platform::BoxButton ask(const platform::BoxRequest& request) override {
    texts.push_back(request.text);
    return platform::BoxButton::Ok;
  }
  std::vector<std::string> texts;
};

doc::TPointRecord point(uint32_t position, uint8_t channel) {
  doc::TPointRecord p;
  p.Position = position;
  p.Channel = channel;
  p.Enabled = 1;
  return p;
}

// Stereo edited apart, one bar over two seconds: left points (tag 2) at 0.5 s and 1 s,
// right ones (tag 1) at 0.5 s and 1.5 s.
void openStereoApart() {
  doc::SampleStream.assign(fixtures::Bytes(size_t(kSampleBytes), 0));
  doc::SampleSize = kSampleBytes;
  doc::SampleRate = 44100;
  doc::SampleBits = 16;
  doc::SampleChannels = 2;
  doc::FileLoaded = true;
  doc::StereoLinked = false;
  doc::FirstChannel = 1;
  doc::LastChannel = 2;
  doc::LeftLocator = 0;
  doc::RightLocator = kSampleBytes;
  doc::LoopBars = 1;
  doc::LoopBeats = 0;
  doc::LoopTempo = 120.0;
  doc::SegmentCount = 4;
  doc::SegmentPoints[0] = point(0, 1);
  doc::SegmentPoints[1] = point(88200, 2);
  doc::SegmentPoints[2] = point(88202, 1);
  doc::SegmentPoints[3] = point(176400, 2);
  doc::SegmentPoints[4] = point(264602, 1);
  doc::SegmentPoints[5] = point(uint32_t(kSampleBytes), 1);
}

TEST(MidiSaveThreads, PassesWriteWhileTheMainThreadWorks) {
  platform::mainloop::install(nullptr);
  RecordingBoxes boxes;
  platform::installDialogService(&boxes);
  const std::filesystem::path folder =
      std::filesystem::path(fixtures::scratchPath("x")).parent_path();
  openStereoApart();
  // The left pass's name is taken by a folder: its box comes through the main thread.
  std::filesystem::create_directories(folder / "xL.mid");

  exporting::KeymapSnapshot keymap;
  keymap.reverse = true;
  bool done = false;
  exporting::MidiSaveResult result;
  exporting::startMidiSaveThread(
      std::make_unique<exporting::tmidisave>(
          exporting::makeMidiJob((folder / "x.mid").string(), keymap, 1, true)),
      [&](const exporting::tmidisave& thread) {
        result = thread.result();
        done = true;
      });
  int64_t seen = 0;
  const bool ended = testing_support::serveMainLoop(
      [&] { return done; }, std::chrono::seconds(60), [&] {
        seen += doc::SegmentPoints[size_t(1 + seen % 4)].Position + doc::LeftLocator;
        exporting::KeymapNote = int(60 + seen % 12);
        exporting::KeymapInterval = int(seen % 7);
      });
  EXPECT_TRUE(ended);
  EXPECT_EQ(boxes.texts, std::vector<std::string>{exporting::kMidiSaveErrorText});
  EXPECT_EQ(result.failed, std::vector<std::string>{(folder / "xL.mid").string()});
  ASSERT_EQ(result.written, std::vector<std::string>{(folder / "xR.mid").string()});
  // Header 14, track head 8, name 15, 4/4 8, tempo 7, filter pair 8, three notes of 9,
  // end 4.
  EXPECT_EQ(std::filesystem::file_size(folder / "xR.mid"), 91u);

  platform::installDialogService(nullptr);
  doc::SampleStream.clear();
  doc::FileLoaded = false;
  std::filesystem::remove_all(folder);
}

}  // namespace
