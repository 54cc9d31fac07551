#pragma once
// What the load tests share: a recording host whose player follows open and close, an
// open dialog that answers from the test, WAV files in the test's own folder, and a
// main loop served until the load and the analysis after it have ended.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "HostFixture.h"
#include "analysis/LoadDialog.h"
#include "support/ScriptedDialogs.h"
#include "support/WaveFixtures.h"

namespace testing_support {

// The open dialog window's dialog: it closes the player's device as the real one does
// when it shows, then answers with choice, or cancels without one.
class ScriptedLoadDialog final : public analysis::LoadDialog {
 public:
  bool execute() override;

  std::optional<std::string> choice;
  int runs = 0;
};

class LoadTest : public HostTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Each paint that finds AnalysisPending starts the hit finder after it, as the window's
  // does; SetUp installs it, so a load ends with Busy clear.
  void startAnalysisOnPaint();
  // Serves the main loop until no load thread, analysis or queued call is left.
  static void settle();

  // A 16-bit WAV of a known pattern (or 8-bit when bits says so) in the test's folder.
  static std::string wav(const std::string& name, int channels = 2, size_t frames = 44100,
                         int bits = 16);
  static std::string textFile(const std::string& name);
  // Loads through LoadFile and forgets the calls and boxes of that load.
  void loadDocument(const std::string& path);
  // The title of a document with unsaved changes.
  void markModified();

  // Loads started since the calls were last cleared.
  int loadsStarted() const { return count("setStatusText(1,Loading...)"); }
  // How many times the host was asked exactly this.
  int count(const std::string& call) const;
  // The last value the host was given for a command's enabled state.
  std::optional<bool> lastEnabled(const std::string& name) const;
  static std::vector<std::string> boxTexts();

  ScriptedLoadDialog dialog;
};

}  // namespace testing_support
