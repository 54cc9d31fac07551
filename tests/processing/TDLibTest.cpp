// The main window's plug-in host component: loading, binding and its one box.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "editor/forms/MainBlock.h"
#include "editor/forms/MainForm.h"
#include "processing/TDLib.h"
#include "processing/forms/ProcessForm.h"
#include "support/CancellingOpenDialog.h"
#include "support/EnvVar.h"
#include "support/PlayerStandIn.h"
#include "support/ScriptedDialogs.h"
#include "support/WaveFixtures.h"

namespace {

using platform::BoxButton;
using platform::BoxIcon;
using testing_support::dialogs;

// The one box text shown whenever the host library or one of its entry points cannot be bound.
constexpr char kFailure[] = "Error initialising plug-ins!";

// Splits text at each newline into lines; a null pointer gives an empty vector.
std::vector<std::string> lines(const char* text) {
  std::vector<std::string> out;
  std::stringstream in(text ? text : "");
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Each name fails to bind, whether the file cannot be found or loaded or an export is absent. The
// component then sets Unavailable to 1, holds no library, leaves its pointers null and shows
// exactly one Error box with only an OK button.
TEST(TDLib, AMissingLibraryOrEntryPointGivesOneBoxAndLeavesItUnavailable) {
  for (const char* name : {"NoSuchBridge.dll", "DXBridgeNoRepaint.dll", "../bin/DXBridgeFake.dll"}) {
    SCOPED_TRACE(name);
    dialogs().reset();
    dialogs().answer(BoxButton::Ok);
    const TDLib bridge(name);
    EXPECT_EQ(bridge.Unavailable, 1);
    EXPECT_FALSE(bridge.Library);
    EXPECT_EQ(bridge.InitPlugins, nullptr);
    EXPECT_EQ(bridge.Disconnect, nullptr);
    ASSERT_EQ(dialogs().boxes().size(), 1u);
    const platform::BoxRequest& box = dialogs().boxes()[0].request;
    EXPECT_EQ(box.icon, BoxIcon::Error);
    EXPECT_EQ(box.caption, "Error");
    EXPECT_EQ(box.text, kFailure);
    EXPECT_EQ(box.buttons, std::vector<BoxButton>{BoxButton::Ok});
  }
}

// Every pointer reaches the export of its own name; the last call is the destructor's.
TEST(TDLib, TheFakeBindsEveryEntryPointByName) {
  // This separate load keeps the fake's FakeBridgeScript and FakeBridgeLog callable after the
  // bridge below is destroyed, so the log can be read at the end.
  std::optional<platform::Library> keep = platform::Library::load("DXBridgeFake.dll");
  ASSERT_TRUE(keep);
  const auto script = keep->function<void(const char*)>("FakeBridgeScript");
  const auto log = keep->function<const char*()>("FakeBridgeLog");
  ASSERT_TRUE(script && log);
  // Scripts the fake's answers: two plug-in names, one tab, a sheet of 360 x 60 and a CLSID
  // string.
  script("reset\nnames=One|Two\ntabs=Settings\nsheet=360,60\nclsid=FAKE-1\n");
  {
    // An inner scope, so the bridge's destructor runs before the log is read.
    TDLib bridge("DXBridgeFake.dll");
    EXPECT_EQ(bridge.Unavailable, 0);
    EXPECT_TRUE(dialogs().boxes().empty());
    EXPECT_EQ(bridge.InitPlugins(0), 0);
    EXPECT_EQ(std::u16string(bridge.GetNextPlugInName(1)), u"Two");
    EXPECT_EQ(bridge.GetNumPlugs(), 2);
    EXPECT_EQ(bridge.GetDevBuf(), nullptr);
    EXPECT_EQ(bridge.GetNumPages(), 1);
    bridge.SetupFilter(1, nullptr);
    bridge.KillFilter(0);
    bridge.KillPage(2);
    bridge.ShowPage(3);
    EXPECT_EQ(bridge.GetSheetSizeX(0), 360);
    EXPECT_EQ(bridge.GetSheetSizeY(0), 60);
    EXPECT_EQ(std::u16string(bridge.GetTabName(0)), u"Settings");
    bridge.SetSampleParams(16, 22050, 2);
    EXPECT_EQ(bridge.GetBufferSize(), 8192);
    bridge.Deliver(4);
    bridge.ReConnectSink();
    bridge.SetCallback(nullptr);
    bridge.SetOrig(5, 6);
    bridge.SavePersistData("");
    bridge.LoadPersistData("p");
    bridge.Repaint();
    EXPECT_STREQ(bridge.GetCLSID(), "FAKE-1");
    bridge.SetPath("/x/");
    EXPECT_EQ(bridge.GetOutRate(), 22050);
    bridge.StartGraph();
    EXPECT_EQ(bridge.GetNumOutChans(), 2);
    bridge.StopGraph();
    bridge.Connect();
    bridge.Disconnect();
  }
  // The log follows the call order above. The final KillFilter(0) comes from the destructor, not
  // from the test.
  EXPECT_EQ(lines(log()),
            (std::vector<std::string>{
                "InitPlugins(0)", "GetNextPlugInName(1)", "GetNumPlugs()", "GetDevBuf()",
                "GetNumPages()", "SetupFilter(1, null)", "KillFilter(0)", "KillPage(2)",
                "ShowPage(3)", "GetSheetSizeX(0)", "GetSheetSizeY(0)", "GetTabName(0)",
                "SetSampleParams(16, 22050, 2)", "GetBufferSize()", "Deliver(4)", "ReConnectSink()",
                "SetCallback(null)", "SetOrig(5, 6)", "SavePersistData()", "LoadPersistData(p)",
                "Repaint()", "GetCLSID()", "SetPath(/x/)", "GetOutRate()", "StartGraph()",
                "GetNumOutChans()", "StopGraph()", "Connect()", "Disconnect()", "KillFilter(0)"}));
}

// The program's start with the window's plug-in host library named so, closed at once;
// whether the window found plug-ins unavailable.
bool startAndClose(const std::string& bridge) {
  const testing_support::EnvVar audio("BRACKENLOOP_AUDIO", "virtual");
  const testing_support::CancellingOpenDialog startUpOpen;
  MainBlockSteps steps;
  steps.makePlayer = testing_support::makePlayerStandIn;
  steps.commandLine = QStringList{"brackenloop"};
  steps.options.bridgeLibrary = bridge;
  bool unavailable = false;
  // This replaces the event loop: it records whether the window found plug-ins unavailable, closes
  // the window and returns 0.
  steps.runLoop = [&](TMainForm& window) {
    unavailable = window.pluginsUnavailable();
    EXPECT_TRUE(window.close());
    return 0;
  };
  runMainBlock(steps);
  return unavailable;
}

// The component is made while the window's parts load, before its create handler: its
// box comes before the create handler's own, and the window runs on without plug-ins.
TEST(TDLib, AtStartUpItsBoxComesBeforeAnyOfTheCreateHandler) {
  namespace fs = std::filesystem;
  // The config dir is placed under a regular file named plain. Creating it therefore fails, which
  // makes the two registry boxes that follow the plug-in box.
  const fs::path folder = fixtures::scratchPath("startup");
  fs::create_directories(folder);
  std::ofstream(folder / "plain") << "x";
  const testing_support::EnvVar store("BRACKENLOOP_CONFIG_DIR", (folder / "plain" / "config").c_str());
  // One OK answer is scripted for each of the three boxes expected.
  for (int i = 0; i < 3; ++i) dialogs().answer(BoxButton::Ok);
  EXPECT_TRUE(startAndClose("NoSuchBridge.dll"));
  std::vector<std::string> texts;
  for (const auto& box : dialogs().boxes()) texts.push_back(box.request.text);
  EXPECT_EQ(texts, (std::vector<std::string>{kFailure, "An error occured when accessing the registry!",
                                             "Registry Update Failed!"}));
}

TEST(TDLib, TheWindowOffersPluginsWhenTheLibraryBinds) {
  // With the fake bound, start-up shows no box and the window reports plug-ins available.
  EXPECT_FALSE(startAndClose("DXBridgeFake.dll"));
  EXPECT_TRUE(dialogs().boxes().empty());
}

// The plug-ins here are LADSPA effects: no text the user meets names DirectX.
TEST(TDLib, ItsTextsNamePlugInsAndNotDirectX) {
  std::optional<platform::Library> keep = platform::Library::load("DXBridgeFake.dll");
  ASSERT_TRUE(keep);
  const auto script = keep->function<void(const char*)>("FakeBridgeScript");
  ASSERT_TRUE(script);
  // With this script the window finds plug-ins unavailable and shows one box, whose text is
  // checked below.
  script("reset\ninit=1\n");
  dialogs().answer(BoxButton::Ok);
  EXPECT_TRUE(startAndClose("DXBridgeFake.dll"));
  // Resets the fake, so later loads start from a clean script.
  script("reset\n");
  std::vector<std::string> texts;
  for (const auto& box : dialogs().boxes()) texts.push_back(box.request.text);
  // Built only to read its label text; the callback does nothing.
  const TProcessForm progress([] {});
  const struct {
    const char* where;
    std::string text;
    const char* expected;
  } rows[] = {
      {"the host's list failed", texts.empty() ? "" : texts[0], "Error initialising plug-ins!"},
      {"the progress window", progress.CoolLabel1->text().toStdString(), "Processing plug-in:"},
      {"a missing entry point", EHandInvalid().what(), "Error initialising the plug-in host"},
  };
  // Exactly one box came from the failed start-up.
  EXPECT_EQ(texts.size(), 1u);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.where);
    EXPECT_EQ(row.text, row.expected);
  }
}

}  // namespace
