/*
 * Test fixtures point the config folder, TMPDIR and audio at fresh temporary folders and the
 * virtual device for each test, then restore them and reset the document globals. They also start
 * main windows, read and write the config store, and list undo files in the test's temporary
 * folder.
 */
#include "support/MainFormFixture.h"

#include <QApplication>
#include <QFile>

#include <cstdlib>

#include "analysis/Document.h"
#include "editor/ConfigValues.h"
#include "editor/EditState.h"
#include "playback/LoopPlayer.h"
#include "playback/ThdTimer.h"
#include "platform/Registry.h"
#include "support/FileText.h"
#include "support/PlayerStandIn.h"
#include "support/Settle.h"

namespace fs = std::filesystem;

namespace editor_testing {

namespace {

fs::path makeFolder(const std::string& base, const char* name) {
  std::string pattern = base + "/" + name + "-XXXXXX";
  // mkdtemp fills in the XXXXXX in place; failure gives an empty path, which SetUp's assertions
  // catch.
  if (!mkdtemp(pattern.data())) return {};
  return pattern;
}

std::optional<platform::RegistryKey> configKey(bool create) {
  return platform::Registry().open(platform::RegistryRoot::LocalMachine, editor::kConfigKeyPath,
                                   create);
}

}  // namespace

// A hidden action is shown just long enough to read its enabled state and then hidden again, so
// its visibility is left as found.
bool enabledAsSet(QAction* action) {
  if (action->isVisible()) return action->isEnabled();
  action->setVisible(true);
  const bool enabled = action->isEnabled();
  action->setVisible(false);
  return enabled;
}

void MainFormFixture::SetUp() {
  outerConfig_ = std::getenv("BRACKENLOOP_CONFIG_DIR");
  outerTemp_ = std::getenv("TMPDIR");
  // The audio setting is held as optional so TearDown can unset it when it was absent before.
  if (const char* audio = std::getenv("BRACKENLOOP_AUDIO")) outerAudio_ = audio;
  configFolder = makeFolder(outerTemp_, "config");
  tempFolder = makeFolder(outerTemp_, "tmp");
  ASSERT_FALSE(configFolder.empty());
  ASSERT_FALSE(tempFolder.empty());
  setenv("BRACKENLOOP_CONFIG_DIR", configFolder.c_str(), 1);
  setenv("TMPDIR", tempFolder.c_str(), 1);
  setenv("BRACKENLOOP_AUDIO", "virtual", 1);
}

void MainFormFixture::TearDown() {
  setenv("BRACKENLOOP_CONFIG_DIR", outerConfig_.c_str(), 1);
  setenv("TMPDIR", outerTemp_.c_str(), 1);
  if (outerAudio_)
    setenv("BRACKENLOOP_AUDIO", outerAudio_->c_str(), 1);
  else
    unsetenv("BRACKENLOOP_AUDIO");
  doc::Busy = false;
  doc::FileLoaded = false;
  doc::CurrentFile.clear();
  // An empty document a test made for a paste that never came is no paste's of the next.
  doc::PasteIntoNew = false;
}

void LoadingFixture::SetUp() {
  MainFormFixture::SetUp();
  clearOpenDocument();
}

void LoadingFixture::TearDown() {
  // Load and analysis settle before the document is cleared, and the base TearDown runs last.
  testing_support::settleLoadAndAnalysis();
  clearOpenDocument();
  MainFormFixture::TearDown();
}

std::unique_ptr<TMainForm> MainFormFixture::startWindow(const QStringList& commandLine,
                                                        std::unique_ptr<editor::Player> player) {
  if (!player) player = std::make_unique<testing_support::PlayerStandIn>();
  auto window = std::make_unique<TMainForm>(std::move(player));
  window->setCommandLine(commandLine);
  // FormShow runs before show, as the real start-up would.
  window->FormShow();
  window->show();
  return window;
}

std::unique_ptr<TMainForm> MainFormFixture::startWindowWithLoopPlayer(
    playback::LoopPlayer*& player) {
  auto made = std::make_unique<playback::LoopPlayer>();
  player = made.get();
  auto window =
      std::make_unique<TMainForm>(std::move(made), playback::TThreadedTimer::ThreadMode::NoThread);
  window->FormShow();
  window->show();
  // One turn of the event loop runs anything the start-up queued.
  QApplication::processEvents();
  return window;
}

void MainFormFixture::clearOpenDocument() {
  doc::SampleStream.clear();
  doc::SampleSize = 0;
  doc::CurrentFile.clear();
  doc::FileLoaded = false;
  doc::StereoLinked = false;
  doc::FoundPoints = {};
  doc::FoundCount = 0;
  doc::SegmentPoints = {};
  doc::SegmentCount = 0;
  doc::clearFoundOverflow();
  editor::resetEditState();
}

void MainFormFixture::storeValue(const std::string& name, const std::string& text) const {
  const std::optional<platform::RegistryKey> key = configKey(true);
  // The stream puts the value's name in the failure message.
  ASSERT_TRUE(key && key->writeString(name, text)) << name;
}

std::optional<std::string> MainFormFixture::storedValue(const std::string& name) const {
  const std::optional<platform::RegistryKey> key = configKey(false);
  if (!key) return std::nullopt;
  return key->readString(name);
}

size_t MainFormFixture::storedValueCount() const {
  const std::optional<platform::RegistryKey> key = configKey(false);
  // A missing key counts as zero values.
  return key ? key->valueNames().size() : 0;
}

std::string MainFormFixture::storeBytes() const {
  // The two ini files are joined with a "\n--\n" line, so a test can compare the whole store as
  // one string.
  return testing_support::wholeText(configFolder / "HKLM.ini") + "\n--\n" +
         testing_support::wholeText(configFolder / "HKCU.ini");
}

std::vector<fs::path> MainFormFixture::undoFiles() const {
  std::vector<fs::path> found;
  std::error_code error;
  // Undo files are those whose names begin with "BLT". The error code makes a missing folder give
  // an empty list instead of an exception.
  for (const fs::directory_entry& entry : fs::directory_iterator(tempFolder, error))
    if (entry.path().filename().string().rfind("BLT", 0) == 0) found.push_back(entry.path());
  return found;
}

}  // namespace editor_testing
