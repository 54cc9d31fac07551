// The MIDI template thread writing the channel passes of stereo edited apart while the
// main thread reads the document, changes the keymap window's own values and answers
// the thread's error box. The thread works from its job alone. No Qt event loop runs
// here, so the thread sanitizer's build of this program checks our code alone.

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
#include "support/RecordingBoxes.h"
#include "support/ServeMainLoop.h"
#include "support/StereoApart.h"
#include "support/WaveFixtures.h"

namespace {

using testing_support::RecordingBoxes;

TEST(MidiSaveThreads, PassesWriteWhileTheMainThreadWorks) {
  platform::mainloop::install(nullptr);
  RecordingBoxes boxes;
  platform::installDialogService(&boxes);
  const std::filesystem::path folder =
      std::filesystem::path(fixtures::scratchPath("x")).parent_path();
  testing_support::openStereoApart((folder / "main.wav").string());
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
