/*
 * Sets up and drives plug-in runs against a TMainForm for the processing tests. SetUp makes an
 * empty scan folder and points LADSPA_PATH at it. scan links plug-in files into that folder and
 * comes before openLoop, which writes loop.wav, builds the window with the chosen bridge library
 * and waits for load and analysis to settle. runPlugin triggers a menu item by caption and waits
 * until doc::Busy and the progress window clear; the readers then report the sample bytes, title,
 * undo item, message boxes and the player's and DXBridgeFake's call logs.
 */
#include "PluginRunFixture.h"

#include <QApplication>
#include <QMenu>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <system_error>
#include <thread>

#include "analysis/Document.h"
#include "platform/Library.h"
#include "support/MouseDocument.h"
#include "support/PcmBytes.h"
#include "support/ScriptedDialogs.h"
#include "support/Settle.h"
#include "support/WaveFixtures.h"

namespace processing_testing {

namespace fs = std::filesystem;

// A 2000-sample sawtooth rising from −16000 in steps of 16 to 15984, repeated over 44100 samples;
// n = 4410 gives 410 × 16 − 16000 = −9440.
Samples ramps() {
  Samples samples(44100);
  for (size_t n = 0; n < samples.size(); ++n) samples[n] = int16_t(int(n % 2000) * 16 - 16000);
  return samples;
}

void PluginRunFixture::SetUp() {
  MainFormFixture::SetUp();
  editor_testing::clearMouseDocument();
  scanFolder = fs::path(fixtures::scratchPath("plugin-scan"));
  std::error_code ignored;
  // Clears links left by an earlier test, since create_symlink throws on an existing name.
  fs::remove_all(scanFolder, ignored);
  fs::create_directories(scanFolder);
  // Held until TearDown, so every window built in the test scans only this folder.
  ladspaPath = std::make_unique<testing_support::EnvVar>("LADSPA_PATH", scanFolder.c_str());
}

void PluginRunFixture::TearDown() {
  // The window goes first, so its work settles before the shared undo globals are zeroed.
  window.reset();
  testing_support::settleLoadAndAnalysis();
  editor_testing::clearMouseDocument();
  doc::UndoEnabled = false;
  doc::UndoSize = 0;
  doc::UndoState = 0;
  ladspaPath.reset();
  fake_.reset();
  MainFormFixture::TearDown();
}

void PluginRunFixture::scan(const std::vector<fs::path>& files) {
  // Makes one link per file, named by its file name; two files with the same name would throw.
  for (const fs::path& file : files) fs::create_symlink(file, scanFolder / file.filename());
}

void PluginRunFixture::openLoop(const Samples& samples, const std::string& bridge,
                                uint16_t channels) {
  const std::string path = fixtures::scratchPath("loop.wav");
  fixtures::writeFile(path, fixtures::wavFile({.channels = channels},
                                              fixtures::pcm16(samples, fixtures::Order::Little)));
  MainFormOptions options;
  options.bridgeLibrary = bridge;
  options.cpuProbeLibrary = "NoCpuProbeHere.dll";
  window = std::make_unique<TMainForm>(std::make_unique<testing_support::PlayerStandIn>(playerLog),
                                       playback::TThreadedTimer::ThreadMode::OwnThread, options);
  window->setCommandLine({"brackenloop", QString::fromStdString(path)});
  window->FormShow();
  window->show();
  testing_support::settleLoadAndAnalysis();
  // The file holds 16-bit samples, two bytes each.
  ASSERT_EQ(doc::SampleSize, int64_t(samples.size()) * 2);
  // Turned on for every test; rows that need it off set it afterwards.
  doc::UndoEnabled = true;
  // Cleared so that call counts see only what follows the load.
  playerLog->clear();
}

void PluginRunFixture::fakeScript(const std::string& script) {
  // Loaded once and kept in fake_ until TearDown, so later scripts and the log reads reach the
  // same loaded library.
  if (!fake_) fake_ = platform::Library::load("DXBridgeFake.dll");
  ASSERT_TRUE(fake_);
  auto fn = fake_->function<void(const char*)>("FakeBridgeScript");
  ASSERT_NE(fn, nullptr);
  fn(script.c_str());
}

std::vector<std::string> PluginRunFixture::fakeLog() const {
  std::vector<std::string> lines;
  // Returns empty when no script was ever sent or the log function is absent.
  if (!fake_) return lines;
  auto fn = fake_->function<const char*()>("FakeBridgeLog");
  if (!fn) return lines;
  std::istringstream in(fn());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

int PluginRunFixture::fakeCalls(const std::string& call) const {
  const std::vector<std::string> lines = fakeLog();
  // Counts only whole lines equal to call.
  return int(std::count(lines.begin(), lines.end(), call));
}

QAction* PluginRunFixture::pluginItem(const QString& name) const {
  // Returns the first item across the plug-in menus whose caption matches exactly, or nullptr when
  // none does.
  for (QMenu* menu : window->PluginMenus)
    for (QAction* item : menu->actions())
      if (item->text() == name) return item;
  return nullptr;
}

void PluginRunFixture::runPlugin(const QString& name) {
  QAction* item = pluginItem(name);
  ASSERT_NE(item, nullptr) << name.toStdString();
  item->trigger();
  waitForRunEnd();
}

void PluginRunFixture::waitForRunEnd() {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Waits up to 30 s while the run is busy or a progress window remains, sleeping 1 ms a turn; the
  // assert after the loop reports a timeout.
  while ((doc::Busy || window->ProcessForm) && std::chrono::steady_clock::now() < until) {
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_FALSE(doc::Busy);
  testing_support::settleLoadAndAnalysis();
}

Samples PluginRunFixture::sampleNow() const {
  // Reads no further than the stream holds, nor past SampleSize when the stream is longer.
  const int64_t n = std::min<int64_t>(doc::SampleSize, doc::SampleStream.size());
  std::vector<uint8_t> bytes(static_cast<size_t>(n));
  doc::SampleStream.readAt(0, bytes.data(), n);
  return testing_support::pcmSamples(bytes);
}

std::string PluginRunFixture::title() const { return window->windowTitle().toStdString(); }

bool PluginRunFixture::undoEnabled() const {
  return editor_testing::enabledAsSet(window->action("mnuUndo"));
}

int PluginRunFixture::playerCalls(const std::string& call) const {
  return int(std::count(playerLog->begin(), playerLog->end(), call));
}

std::vector<std::string> PluginRunFixture::boxTexts() const {
  std::vector<std::string> texts;
  // Returns the texts in the order the boxes were raised.
  for (const auto& box : testing_support::dialogs().boxes()) texts.push_back(box.request.text);
  return texts;
}

}  // namespace processing_testing
