// A plug-in's click through the main window: its set-up and the failures that change
// nothing, and the question for a plug-in without pages.

#include <gtest/gtest.h>

#include <QMenu>

#include <QTimer>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "BridgeFixture.h"
#include "PluginRunFixture.h"
#include "analysis/Document.h"
#include "support/CurrentFolder.h"
#include "support/LongSample.h"
#include "support/LoopGaps.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedModalDialogs.h"
#include "support/Settle.h"
#include "support/TempFolder.h"
#include "support/WaveFixtures.h"

namespace {

using platform::BoxButton;
using platform::BoxIcon;
using processing_testing::PluginRunFixture;
using processing_testing::Samples;
using processing_testing::systemPlugin;
using testing_support::dialogs;
using testing_support::modalDialogs;

constexpr char kNoPages[] = "Plugin has no property pages - process?";
constexpr char kSetupFailed[] =
    "An error occurred when initialising the plugin -\r\n\r\nA possible cause is that it "
    "cannot accept mono data.";

class PluginRun : public PluginRunFixture {
 protected:
  void expectEndedCleanly() {
    EXPECT_FALSE(doc::Busy);
    EXPECT_TRUE(window->isEnabled());
    EXPECT_EQ(window->PlugInForm, nullptr);
    EXPECT_EQ(window->ProcessForm, nullptr);
    EXPECT_EQ(playerCalls("Open"), 1);
  }
};

TEST_F(PluginRun, NoPagesAsksAndYesProcessesTheWholeSample) {
  if (const std::string missing = processing_testing::systemPluginsMissing(); !missing.empty())
    GTEST_SKIP() << missing;
  scan({systemPlugin("inv_1429.so")});
  const Samples input{0, 1000, -1000, 32576, -32768, 32767};
  for (const bool yes : {true, false}) {
    SCOPED_TRACE(yes);
    openLoop(input);
    doc::LeftLocator = 4;
    doc::RightLocator = 8;
    dialogs().reset();
    dialogs().answer(yes ? BoxButton::Yes : BoxButton::No);
    runPlugin("Inverter");
    ASSERT_EQ(dialogs().boxes().size(), 1u);
    EXPECT_EQ(dialogs().boxes()[0].request.text, kNoPages);
    EXPECT_EQ(dialogs().boxes()[0].request.icon, BoxIcon::Warning);
    EXPECT_EQ(dialogs().boxes()[0].request.buttons,
              (std::vector<BoxButton>{BoxButton::Yes, BoxButton::No}));
    if (yes) {
      EXPECT_EQ(sampleNow(), (Samples{0, -1000, 1000, -32576, 32767, -32767}));
      EXPECT_EQ(title(), "loop.wav* - Brackenloop");
    } else {
      EXPECT_EQ(sampleNow(), input);
      EXPECT_EQ(title(), "loop.wav - Brackenloop");
    }
    expectEndedCleanly();
    window.reset();
    testing_support::settleLoadAndAnalysis();
  }
}

TEST_F(PluginRun, FailedSetUpsAndAStartThatThrowsChangeNothing) {
  const Samples input{5, 6, 7, 8};
  struct Row {
    const char* name;
    const char* script;
    bool undoOn;
    // TMPDIR for the run: unchanged (null), a plain file, or a folder that does not exist.
    const char* temp;
    const char* box;
    bool killFilter;
  };
  for (const Row& row : {Row{"refused", "setup=1\n", true, nullptr, kSetupFailed, false},
                         Row{"no DirectShow", "setup=-808\n", true, nullptr,
                             "Error initialising DirectShow - \r\n\r\nPlease check DirectMedia is "
                             "installed before continuing!",
                             false},
                         Row{"no work file", "tabs=One\n", false, "not-a-folder",
                             "A plugin error occurred!", true},
                         Row{"no temporary folder", "tabs=One\n", false, "missing",
                             "A plugin error occurred!", true},
                         Row{"no pages, No", "", true, nullptr, kNoPages, true}}) {
    SCOPED_TRACE(row.name);
    fakeScript("reset\nnames=Fake\n" + std::string(row.script));
    openLoop(input, "DXBridgeFake.dll");
    doc::UndoEnabled = row.undoOn;
    dialogs().reset();
    modalDialogs().reset();
    dialogs().answer(std::string(row.box) == kNoPages ? BoxButton::No : BoxButton::Ok);
    if (row.temp) modalDialogs().answerOk("PlugInForm");
    // A plain file where the temporary folder should be: no work file can be made there.
    std::ofstream(fixtures::scratchPath("not-a-folder")) << "x";
    // Nor in the current folder, when the temporary folder is missing.
    const testing_support::TempFolder here;
    ASSERT_FALSE(here.path().empty());
    {
      std::unique_ptr<testing_support::CurrentFolder> inHere;
      std::unique_ptr<testing_support::EnvVar> temp;
      if (row.temp) {
        inHere = std::make_unique<testing_support::CurrentFolder>(here.path());
        temp = std::make_unique<testing_support::EnvVar>(
            "TMPDIR", fixtures::scratchPath(row.temp).c_str());
      }
      runPlugin("Fake");
    }
    EXPECT_TRUE(std::filesystem::is_empty(here.path()));
    EXPECT_EQ(boxTexts(), std::vector<std::string>{row.box});
    EXPECT_EQ(sampleNow(), input);
    EXPECT_EQ(title(), "loop.wav - Brackenloop");
    EXPECT_EQ(fakeCalls("KillFilter(0)"), row.killFilter ? 1 : 0);
    EXPECT_EQ(fakeCalls("Connect()"), 0);
    expectEndedCleanly();
    window.reset();
    testing_support::settleLoadAndAnalysis();
  }
}

// Twenty minutes of mono (the bytes of ten minutes of stereo), "Loop" over its first
// 8192 bytes: the window's loop turns while the undo copy of the whole sample is
// written, and at least every 100 ms from the click to the run's end; the copy is the
// run's undo.
TEST_F(PluginRun, TheWindowKeepsPaintingThroughALongSample) {
  fakeScript("reset\nnames=Fake\ntabs=One\n");
  openLoop(Samples(1000, 5), "DXBridgeFake.dll");
  ASSERT_TRUE(doc::UndoStream);
  constexpr int64_t kBytes = int64_t(20) * 60 * 44100 * 2;
  testing_support::makeSampleLong(kBytes);
  doc::RightLocator = 8192;
  dialogs().reset();
  modalDialogs().reset();
  modalDialogs().answerOk("PlugInForm", {{"ProcessBox", "Loop"}});

  // The timer's ticks when the undo file first held part of the copy, and when all of it.
  std::atomic<int> ticks{0};
  QTimer timer;
  timer.setInterval(2);
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start();
  std::atomic<bool> stop{false};
  int ticksAtPart = -1;
  int ticksAtWhole = -1;
  std::thread watcher([&, fd = doc::UndoStream->fd()] {
    while (!stop) {
      struct stat st {};
      if (::fstat(fd, &st) == 0) {
        if (ticksAtPart < 0 && st.st_size > 0 && st.st_size < kBytes) ticksAtPart = ticks;
        if (ticksAtPart >= 0 && st.st_size >= kBytes) {
          ticksAtWhole = ticks;
          return;
        }
      }
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  });

  bool clicked = false;
  testing_support::LoopGaps gaps([&] { return !clicked || doc::Busy; });
  testing_support::serveEventsFor(std::chrono::milliseconds(20));
  QAction* item = pluginItem("Fake");
  ASSERT_NE(item, nullptr);
  item->trigger();
  clicked = true;
  waitForRunEnd();
  stop = true;
  watcher.join();
  ASSERT_GE(ticksAtPart, 0);
  ASSERT_GE(ticksAtWhole, 0);
  EXPECT_GE(ticksAtWhole - ticksAtPart, 3);
  EXPECT_LT(gaps.longestMs(), 100);
  EXPECT_TRUE(boxTexts().empty());
  EXPECT_EQ(doc::SampleSize, 8192);
  EXPECT_EQ(doc::UndoState, 2);
  EXPECT_EQ(doc::UndoSize, kBytes);
  EXPECT_TRUE(undoEnabled());
}

}  // namespace
