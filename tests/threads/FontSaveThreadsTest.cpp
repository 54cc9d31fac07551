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
#include "support/ServeMainLoop.h"
#include "threads/PassFailureFixture.h"

namespace {

using FontSaveThreads = testing_support::PassFailureFixture;

TEST_F(FontSaveThreads, PassesWriteWhileTheMainThreadWorks) {
  open(".sf2");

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
  EXPECT_EQ(boxes.texts, std::vector<std::string>{std::string(exporting::kSf2SaveErrorText) +
                                                  "\r\n\r\nIs a directory"});
  EXPECT_EQ(result.failed, std::vector<std::string>{(folder / "xL.sf2").string()});
  ASSERT_EQ(result.written, std::vector<std::string>{(folder / "xR.sf2").string()});
  EXPECT_GT(std::filesystem::file_size(folder / "xR.sf2"), 176400u);
}

}  // namespace
