#pragma once
// A main window on a fresh settings store and a fresh temporary folder, with one
// wave-out device, and the helpers its tests look at the store and the folder with.

#include <gtest/gtest.h>

#include <QAction>
#include <QStringList>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/forms/MainForm.h"

namespace playback {
class LoopPlayer;
}

namespace editor_testing {

// Qt reports every hidden action disabled; this is the state it was given, which it
// takes when shown.
bool enabledAsSet(QAction* action);

class MainFormFixture : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Built (FormCreate), then FormShow with the command line, then shown.
  std::unique_ptr<TMainForm> startWindow(const QStringList& commandLine = {},
                                         std::unique_ptr<editor::Player> player = nullptr);

  // With the real loop player, on the virtual device the tests drive by hand, and a
  // cursor timer without a thread whose ticks the test calls; shown, no file.
  std::unique_ptr<TMainForm> startWindowWithLoopPlayer(playback::LoopPlayer*& player);

  // No file open: no sample, no points, linked channels off and the edit state fresh;
  // for tests that load files, before and after.
  static void clearOpenDocument();

  // The Config key's values below HKEY_LOCAL_MACHINE, as stored.
  void storeValue(const std::string& name, const std::string& text) const;
  std::optional<std::string> storedValue(const std::string& name) const;
  size_t storedValueCount() const;
  // Both store files, byte for byte.
  std::string storeBytes() const;
  // The undo files (BLT*) in the temporary folder.
  std::vector<std::filesystem::path> undoFiles() const;

  std::filesystem::path configFolder;
  std::filesystem::path tempFolder;

 private:
  std::string outerConfig_;
  std::string outerTemp_;
  std::optional<std::string> outerAudio_;
};

// For tests that load files: no document before, and after, the load and its analysis
// settled and the document closed.
class LoadingFixture : public MainFormFixture {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace editor_testing
