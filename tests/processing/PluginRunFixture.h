#pragma once
// The main window over T/loop.wav with a plug-in host library of the test's choice (ours
// scanning a folder of this test's own plug-ins, or the scripted stand-in), its player
// the recording stand-in: click a plug-in item, serve the run to its end, read the
// sample, the boxes and the calls.

#include <QAction>
#include <QString>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/forms/MainForm.h"
#include "platform/Library.h"
#include "support/EnvVar.h"
#include "support/MainFormFixture.h"
#include "support/PlayerStandIn.h"

namespace processing_testing {

using Samples = std::vector<int16_t>;

// n = (n mod 2000) × 16 − 16000 over 44100 frames (88200 bytes).
Samples ramps();

class PluginRunFixture : public editor_testing::MainFormFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // LADSPA_PATH holds links to these files only.
  void scan(const std::vector<std::filesystem::path>& files);
  // The window with this host library, T/loop.wav (44100 Hz, mono unless told) loaded,
  // undo on.
  void openLoop(const Samples& samples, const std::string& bridge = "DXBridge.dll",
                uint16_t channels = 1);
  // The stand-in's script and log, before and after the window loads it (one library).
  void fakeScript(const std::string& script);
  std::vector<std::string> fakeLog() const;
  int fakeCalls(const std::string& call) const;

  // The item of that name in any Plug-ins menu, or null.
  QAction* pluginItem(const QString& name) const;
  // Clicks it and serves the main loop until the run has ended.
  void runPlugin(const QString& name);
  void waitForRunEnd();

  Samples sampleNow() const;
  std::string title() const;
  bool undoEnabled() const;
  int playerCalls(const std::string& call) const;
  std::vector<std::string> boxTexts() const;

  std::filesystem::path scanFolder;
  std::unique_ptr<testing_support::EnvVar> ladspaPath;
  std::shared_ptr<testing_support::PlayerStandIn::Log> playerLog =
      std::make_shared<testing_support::PlayerStandIn::Log>();
  std::unique_ptr<TMainForm> window;

 private:
  std::optional<platform::Library> fake_;
};

}  // namespace processing_testing
