/*
 * Gives each load test a clean document and a way to drive a load through to its analysis. SetUp
 * empties the document globals, the focus reload and the recent files, installs the scripted
 * dialog and hooks paint so that a pending analysis gets started. TearDown waits for work still
 * running before it removes the dialog and empties the document again. settle is the common wait:
 * it runs queued calls, and while a worker thread or an analysis is still alive it waits in steps
 * of 20 ms. The other helpers write fixture files and read the host's recorded calls back by exact
 * string.
 */
#include "LoadFixture.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "analysis/Analysis.h"
#include "analysis/Document.h"
#include "analysis/FocusReload.h"
#include "analysis/LoadFile.h"
#include "analysis/RecentFiles.h"
#include "platform/MainLoop.h"

namespace testing_support {

// The player is closed before the choice is looked at, so a cancel closes it too; runs counts
// cancels as well as picks.
bool ScriptedLoadDialog::execute() {
  ++runs;
  analysis::documentHost().closePlayer();
  if (!choice) return false;
  FileName = *choice;
  return true;
}

namespace {

// Called at both ends of a test, so no document state from one test reaches the next.
void clearDocument() {
  doc::CurrentFile.clear();
  doc::PendingFileName.clear();
  doc::FileLoaded = false;
  doc::Busy = false;
  doc::SampleStream.clear();
  doc::SampleSize = 0;
  doc::FoundCount = 0;
  doc::SegmentCount = 0;
  doc::AnalysisPending = false;
  doc::FileReadOnly = false;
  doc::FileDate = {};
}

}  // namespace

void LoadTest::SetUp() {
  HostTest::SetUp();
  clearDocument();
  analysis::ResetFocusReload();
  analysis::recentFiles() = {};
  analysis::installLoadDialog(&dialog);
  startAnalysisOnPaint();
}

// The settle comes first so a load still running can finish while its dialog is still installed;
// only then are the dialog and the document cleared.
void LoadTest::TearDown() {
  settle();
  analysis::installLoadDialog(nullptr);
  analysis::ResetFocusReload();
  clearDocument();
  HostTest::TearDown();
}

void LoadTest::startAnalysisOnPaint() {
  host.onPaintWaveform = [] {
    // The AnalysisRunning test keeps a second start from being posted while one runs. Posting,
    // rather than calling, lets the start run after the paint has returned.
    if (doc::AnalysisPending && !doc::AnalysisRunning)
      platform::mainloop::post(analysis::StartAnalysis);
  };
}

void LoadTest::settle() {
  for (;;) {
    // A call that runs may post more calls, so the loop goes round again without waiting. It waits
    // only when nothing ran.
    if (platform::mainloop::runPending()) continue;
    if (!doc::WorkerThread && !doc::AnalysisRunning) return;
    platform::mainloop::waitForPosted(std::chrono::milliseconds(20));
  }
}

std::string LoadTest::wav(const std::string& name, int channels, size_t frames, int bits) {
  fixtures::WavFormat format;
  format.channels = uint16_t(channels);
  format.bits = uint16_t(bits);
  const std::string path = fixtures::scratchPath(name);
  fixtures::writeFile(path, fixtures::wavFile(format, fixtures::pattern(frames, channels, bits,
                                                                        fixtures::Order::Little)));
  return path;
}

std::string LoadTest::textFile(const std::string& name) {
  const std::string path = fixtures::scratchPath(name);
  const std::string text = "not a sound file, only words\n";
  fixtures::writeFile(path, fixtures::Bytes(text.begin(), text.end()));
  return path;
}

void LoadTest::loadDocument(const std::string& path) {
  // An ASSERT fails only this helper. The caller goes on unless it checks for the failure.
  ASSERT_TRUE(analysis::LoadFile(path));
  settle();
  ASSERT_TRUE(doc::FileLoaded);
  ASSERT_FALSE(doc::Busy);
  // Clearing here means later counts and boxes see only what the test itself does.
  host.calls().clear();
  dialogs().reset();
}

void LoadTest::markModified() {
  // Uses only the file name part of CurrentFile, for example loop.wav from /tmp/x/loop.wav.
  host.caption_ = std::filesystem::path(doc::CurrentFile).filename().string() + " * - Brackenloop";
  host.promptOnClose_ = true;
}

int LoadTest::count(const std::string& call) const {
  const auto& calls = host.calls();
  return int(std::count(calls.begin(), calls.end(), call));
}

std::optional<bool> LoadTest::lastEnabled(const std::string& name) const {
  const auto& calls = host.calls();
  // The scan runs from the newest call, so the latest setting wins; nullopt means the command was
  // not set since the calls were last cleared.
  for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
    if (*it == "setCommandEnabled(" + name + ",1)") return true;
    if (*it == "setCommandEnabled(" + name + ",0)") return false;
  }
  return std::nullopt;
}

std::vector<std::string> LoadTest::boxTexts() {
  std::vector<std::string> texts;
  for (const auto& record : dialogs().boxes()) texts.push_back(record.request.text);
  return texts;
}

}  // namespace testing_support
