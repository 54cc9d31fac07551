// A plug-in's click through the main window: its set-up and the failures that change
// nothing, and the question for a plug-in without pages.

#include <gtest/gtest.h>

#include <QMenu>

#include <fstream>

#include "BridgeFixture.h"
#include "PluginRunFixture.h"
#include "analysis/Document.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedModalDialogs.h"
#include "support/Settle.h"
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
    bool noTemp;
    const char* box;
    bool killFilter;
  };
  for (const Row& row : {Row{"refused", "setup=1\n", true, false, kSetupFailed, false},
                         Row{"no DirectShow", "setup=-808\n", true, false,
                             "Error initialising DirectShow - \r\n\r\nPlease check DirectMedia is "
                             "installed before continuing!",
                             false},
                         Row{"no work file", "tabs=One\n", false, true, "A plugin error occurred!",
                             true},
                         Row{"no pages, No", "", true, false, kNoPages, true}}) {
    SCOPED_TRACE(row.name);
    fakeScript("reset\nnames=Fake\n" + std::string(row.script));
    openLoop(input, "DXBridgeFake.dll");
    doc::UndoEnabled = row.undoOn;
    dialogs().reset();
    modalDialogs().reset();
    dialogs().answer(std::string(row.box) == kNoPages ? BoxButton::No : BoxButton::Ok);
    if (row.noTemp) modalDialogs().answerOk("PlugInForm");
    // A plain file where the temporary folder should be: no work file can be made there.
    const std::string notAFolder = fixtures::scratchPath("not-a-folder");
    std::ofstream(notAFolder) << "x";
    std::unique_ptr<testing_support::EnvVar> temp;
    if (row.noTemp) temp = std::make_unique<testing_support::EnvVar>("TMPDIR", notAFolder.c_str());
    runPlugin("Fake");
    temp.reset();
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

}  // namespace
