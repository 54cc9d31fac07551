// The main of every test program: Qt on the offscreen platform, settings, temporary
// files, the plug-in path, data and cache in a fresh folder removed at exit, and the
// scripted responders (boxes, save dialogs, modal dialogs) installed with nothing queued,
// so an unexpected box or dialog fails instead of waiting offscreen; wave-out goes to the
// virtual device on its manual clock; MIDI goes to the backend BRACKENLOOP_MIDI names
// (./test.sh: the loopback).

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "platform/Aspi.h"
#include "platform/Dialogs.h"
#include "platform/MidiBackend.h"
#include "platform/MidiLoopback.h"
#include "platform/ModalDialogs.h"
#include "platform/QtMainLoop.h"
#include "platform/Thread.h"
#include "platform/Timers.h"
#include "platform/WaveOutVirtual.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedModalDialogs.h"
#include "support/ScriptedSaveDialogs.h"

namespace {

class ResetDialogsBetweenTests : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override {
    testing_support::dialogs().reset();
    testing_support::saveDialogs().reset();
    testing_support::modalDialogs().reset();
    // Every test plays on the virtual device, on a clock it moves itself.
    platform::waveout::VirtualAudio::manual().clear();
    platform::aspi::SimBus::manual().clear();
    platform::timers().clear();
    platform::midi::loopback().reset();
  }
  void OnTestEnd(const testing::TestInfo& info) override {
    if (testing_support::dialogs().pendingAnswers() != 0)
      std::fprintf(stderr, "%s.%s left message box answers unused\n", info.test_suite_name(),
                   info.name());
    if (testing_support::saveDialogs().pendingAnswers() != 0)
      std::fprintf(stderr, "%s.%s left save dialog answers unused\n", info.test_suite_name(),
                   info.name());
    if (testing_support::modalDialogs().pendingAnswers() != 0)
      std::fprintf(stderr, "%s.%s left modal dialog answers unused\n", info.test_suite_name(),
                   info.name());
  }
};

std::filesystem::path makeScratchFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/bltest-XXXXXX";
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  return pattern;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const std::filesystem::path scratch = makeScratchFolder();
  // The plug-in scan of every window reads an empty folder; its caches and presets stay
  // in the scratch folder.
  for (const auto& [variable, name] : {std::pair{"BRACKENLOOP_CONFIG_DIR", "config"},
                                       {"TMPDIR", "tmp"}, {"LADSPA_PATH", "ladspa"},
                                       {"XDG_DATA_HOME", "data"}, {"XDG_CACHE_HOME", "cache"}}) {
    std::filesystem::create_directories(scratch / name);
    setenv(variable, (scratch / name).c_str(), 1);
  }

  testing::InitGoogleTest(&argc, argv);
  int result = 0;
  {
    QApplication app(argc, argv);
    platform::installQtMainLoop();
    platform::installDialogService(&testing_support::dialogs());
    saving::installSaveDialogService(&testing_support::saveDialogs());
    platform::installModalDialogService(&testing_support::modalDialogs());
    platform::timers().useManualClock();
    platform::aspi::installLayerFactory([] { return platform::aspi::SimBus::manual().openLayer(); });
    platform::midi::installBackend(
        &platform::midi::backendNamed(std::getenv("BRACKENLOOP_MIDI")));
    testing::UnitTest::GetInstance()->listeners().Append(new ResetDialogsBetweenTests);

    result = RUN_ALL_TESTS();
    platform::Thread::shutdownAll();
    platform::installDialogService(nullptr);
    saving::installSaveDialogService(nullptr);
    platform::installModalDialogService(nullptr);
    platform::aspi::installLayerFactory(nullptr);
    platform::midi::installBackend(nullptr);
  }
  std::error_code ignored;
  std::filesystem::remove_all(scratch, ignored);
  return result;
}
