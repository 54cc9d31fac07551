/*
 * Sets up main-window tests of the processing commands. openLoop writes the given samples as a WAV
 * in the scratch folder and opens it in a fresh TMainForm whose player records each call in
 * playerLog. It then waits for loading and analysis, turns undo on and clears the log. A test runs
 * a command, calls finish to serve events until ProcessingThread has stopped, and checks the
 * outcome through sampleNow, title, undoEnabled and playerCalls. failThrough and
 * failEveryCopyThrough route the work store through a FailingWork, and TearDown restores the hooks
 * and globals the fixture changes.
 */
#pragma once
// The processing commands' window fixture: T/loop.wav opened in a main window with a
// recording player, undo on, and the helpers that run a command's thread to its end and
// look at the sample, the title, the undo item and the player's calls.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "WorkStores.h"
#include "analysis/Document.h"
#include "editor/EditState.h"
#include "editor/Settings.h"
#include "platform/Shell.h"
#include "platform/TimeOfDay.h"
#include "processing/ProcessCommand.h"
#include "support/MainFormFixture.h"
#include "support/MouseDocument.h"
#include "support/PcmBytes.h"
#include "support/PlayerStandIn.h"
#include "support/ScriptedDialogs.h"
#include "support/Settle.h"
#include "support/WaveFixtures.h"

namespace processing_testing {

using Samples = std::vector<int16_t>;
using editor_testing::enabledAsSet;
using testing_support::dialogs;

// Lists the entries of the system temporary folder whose names begin with BLRND, the prefix the
// tests give work files; rfind at position 0 is a prefix test.
inline std::vector<std::filesystem::path> workFiles() {
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::directory_iterator(QDir::tempPath().toStdString()))
    if (entry.path().filename().string().rfind("BLRND", 0) == 0) found.push_back(entry.path());
  return found;
}

class ProcessWindow : public editor_testing::MainFormFixture {
 protected:
  void SetUp() override {
    MainFormFixture::SetUp();
    editor_testing::clearMouseDocument();
  }
  // The hooks go back to their defaults first, because the lambdas below hold a FailingWork by
  // reference and would outlive it. Only then is the window destroyed, the remaining loading
  // settled and the globals reset.
  void TearDown() override {
    processing::processThreadFactory() = processing::makeProcessThread;
    processing::workStoreHook() = nullptr;
    processing::randomiseShuffledHook() = nullptr;
    platform::installTimeOfDay(nullptr);
    platform::installShell(nullptr);
    editor::settings.EditorPath.clear();
    window.reset();
    testing_support::settleLoadAndAnalysis();
    editor_testing::clearMouseDocument();
    // openLoop set UndoEnabled; both undo globals return to false and 0 here.
    doc::UndoEnabled = false;
    doc::UndoSize = 0;
    MainFormFixture::TearDown();
  }

  void openLoop(const Samples& samples, uint16_t channels = 1, const std::string& name = "loop.wav") {
    path = fixtures::scratchPath(name);
    fixtures::writeFile(path, fixtures::wavFile({.channels = channels},
                                                fixtures::pcm16(samples, fixtures::Order::Little)));
    window =
        std::make_unique<TMainForm>(std::make_unique<testing_support::PlayerStandIn>(playerLog));
    window->setCommandLine({"brackenloop", QString::fromStdString(path)});
    window->FormShow();
    window->show();
    testing_support::settleLoadAndAnalysis();
    // Two bytes a sample confirms the whole 16-bit file was loaded.
    ASSERT_EQ(doc::SampleSize, int64_t(samples.size()) * 2);
    doc::UndoEnabled = true;
    // Cleared after loading, so calls made while opening are not counted.
    playerLog->clear();
  }

  // Serves the event loop until the processing thread's completion has run.
  void finish() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Polls every millisecond for up to 30 seconds, then waits for load and analysis to settle as
    // openLoop does.
    while (processing::ProcessingThread.alive() && std::chrono::steady_clock::now() < until) {
      QCoreApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(processing::ProcessingThread.alive());
    testing_support::settleLoadAndAnalysis();
  }

  // Every command's thread works through `failing`.
  void failEveryCopyThrough(FailingWork& failing) {
    // failing must outlive every command run while this hook is set. Each call points failing at
    // the real store and hands failing out in its place.
    processing::workStoreHook() = [&failing](processing::WorkStore& real) -> processing::WorkStore& {
      failing.inner = &real;
      return failing;
    };
  }

  // Every frame thread the commands make works through `failing`.
  void failThrough(FailingWork& failing) {
    // Builds the real frame thread over failing, whose inner is the store the command passed; the
    // same lifetime rule applies.
    processing::processThreadFactory() = [&failing](const processing::ProcessJob& job,
                                                    platform::MemoryStream& sample,
                                                    processing::WorkStore& work) {
      failing.inner = &work;
      return processing::makeProcessThread(job, sample, failing);
    };
  }

  Samples sampleNow() const {
    // The stream may hold more than the sample (a loaded file keeps its tail).
    const int64_t n = std::min<int64_t>(doc::SampleSize, doc::SampleStream.size());
    std::vector<uint8_t> bytes(static_cast<size_t>(n));
    doc::SampleStream.readAt(0, bytes.data(), n);
    return testing_support::pcmSamples(bytes);
  }
  std::string title() const { return window->windowTitle().toStdString(); }
  bool undoEnabled() const { return enabledAsSet(window->action("mnuUndo")); }
  void undo() { window->action("mnuUndo")->trigger(); }
  int playerCalls(const std::string& call) const {
    return int(std::count(playerLog->begin(), playerLog->end(), call));
  }

  // The failure box once, and the window as before the command.
  void expectFailedCleanly(const Samples& before) {
    ASSERT_EQ(dialogs().boxes().size(), 1u);
    EXPECT_EQ(dialogs().boxes()[0].request.text,
              "A processing error has occured!\r\n\r\nPlease check that there is sufficient "
              "disk space available for temporary \r\nfiles.");
    EXPECT_EQ(dialogs().boxes()[0].request.icon, platform::BoxIcon::Error);
    EXPECT_EQ(sampleNow(), before);
    EXPECT_EQ(title(), "loop.wav - Brackenloop");
    EXPECT_EQ(doc::UndoState, 0);
    EXPECT_FALSE(undoEnabled());
    EXPECT_FALSE(doc::Busy);
    EXPECT_TRUE(window->isEnabled());
    // cursorBefore starts at 0, so a test sets it before the command for this check to mean
    // anything.
    EXPECT_EQ(editor::ShownCursor, cursorBefore);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }

  std::string path;
  std::unique_ptr<TMainForm> window;
  std::shared_ptr<testing_support::PlayerStandIn::Log> playerLog =
      std::make_shared<testing_support::PlayerStandIn::Log>();
  int16_t cursorBefore = 0;
};

}  // namespace processing_testing
