// The bank thread writing the channel passes of stereo edited apart while the main
// thread changes the document's points, locators and keymap values and answers the
// thread's error box. The thread works from its job alone. No Qt event loop runs here,
// so the thread sanitizer's build of this program checks our code alone.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "analysis/Document.h"
#include "export/BankJob.h"
#include "export/KeymapModel.h"
#include "export/Sf2Bank.h"
#include "export/fontsave.h"
#include "platform/Dialogs.h"
#include "platform/MainLoop.h"
#include "support/RecordingBoxes.h"
#include "support/ServeMainLoop.h"
#include "support/StereoApart.h"
#include "support/WaveFixtures.h"

namespace {

using testing_support::RecordingBoxes;

TEST(FontSaveThreads, PassesWriteWhileTheMainThreadWorks) {
  platform::mainloop::install(nullptr);
  RecordingBoxes boxes;
  platform::installDialogService(&boxes);
  const std::filesystem::path folder =
      std::filesystem::path(fixtures::scratchPath("x")).parent_path();
  testing_support::openStereoApart((folder / "main.wav").string());
  // The left pass's name is taken by a folder: its box comes through the main thread.
  std::filesystem::create_directories(folder / "xL.sf2");

  exporting::KeymapSnapshot keymap;
  bool done = false;
  exporting::BankSaveResult result;
  exporting::startFontSaveThread(
      std::make_unique<exporting::tfontsave>(
          exporting::makeBankJob((folder / "x.sf2").string(), keymap, 30, false, false, false)),
      [&](const exporting::tfontsave& thread) {
        result = thread.result();
        done = true;
      });
  int64_t seen = 0;
  const bool ended = testing_support::serveMainLoop(
      [&] { return done; }, std::chrono::seconds(60), [&] {
        seen += doc::SegmentPoints[size_t(1 + seen % 4)].Position + doc::LeftLocator;
        doc::SegmentPoints[1].Position = uint32_t(seen % 1000) * 4;
        doc::RightLocator = 300000 + seen % 1000;
        exporting::KeymapNote = int(60 + seen % 12);
      });
  EXPECT_TRUE(ended);
  EXPECT_EQ(boxes.texts, std::vector<std::string>{exporting::kSf2SaveErrorText});
  EXPECT_EQ(result.failed, std::vector<std::string>{(folder / "xL.sf2").string()});
  ASSERT_EQ(result.written, std::vector<std::string>{(folder / "xR.sf2").string()});
  EXPECT_GT(std::filesystem::file_size(folder / "xR.sf2"), 176400u);

  platform::installDialogService(nullptr);
  doc::SampleStream.clear();
  doc::FileLoaded = false;
  std::filesystem::remove_all(folder);
}

}  // namespace
