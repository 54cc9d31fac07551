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
#include "support/ServeMainLoop.h"
#include "threads/PassFailureFixture.h"

namespace {

using MidiSaveThreads = testing_support::PassFailureFixture;

TEST_F(MidiSaveThreads, PassesWriteWhileTheMainThreadWorks) {
  open(".mid");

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
  EXPECT_EQ(boxes.texts, std::vector<std::string>{std::string(exporting::kMidiSaveErrorText) +
                                                  "\r\n\r\nIs a directory"});
  EXPECT_EQ(result.failed, std::vector<std::string>{(folder / "xL.mid").string()});
  ASSERT_EQ(result.written, std::vector<std::string>{(folder / "xR.mid").string()});
  // Header 14, track head 8, name 15, 4/4 8, tempo 7, filter pair 8, three notes of 9,
  // end 4.
  EXPECT_EQ(std::filesystem::file_size(folder / "xR.mid"), 91u);
}

}  // namespace
