// A plug-in that crashes while processing ends the program (it runs in-process), and the
// sample as it was before the run stays on disk in the temporary folder. The crash runs
// in a fresh start of this test program (no fork of a process running Qt and threads),
// with a temporary folder of its own that the parent searches afterwards; the next start
// over that folder asks nothing about the file.

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QMenu>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BridgeFixture.h"
#include "PluginRunFixture.h"
#include "analysis/Document.h"
#include "support/EnvVar.h"
#include "support/ScriptedDialogs.h"
#include "support/Settle.h"
#include "support/WaveFixtures.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using processing_testing::Samples;
using processing_testing::ramps;

constexpr char kChildVariable[] = "BL_PLUGIN_CRASH_CHILD";

std::vector<uint8_t> readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class PluginCrashChild : public processing_testing::PluginRunFixture {};

// Only as the child the parent starts: "undo" or "noundo" in the variable.
TEST_F(PluginCrashChild, ProcessesThroughTheCrashingRun) {
  const char* mode = std::getenv(kChildVariable);
  if (!mode) GTEST_SKIP() << "runs only as the child of PluginCrash";
  scan({processing_testing::testPluginFolder() / "bl_test_special.so"});
  openLoop(ramps());
  doc::UndoEnabled = std::string(mode) == "undo";
  window->setCaption("loop.wav* - Brackenloop");
  testing_support::dialogs().answer(platform::BoxButton::Yes);
  runPlugin("Special crash");
  FAIL() << "the run came back";
}

class PluginCrash : public processing_testing::PluginRunFixture {};

TEST_F(PluginCrash, TheSampleBeforeTheRunStaysOnDiskAndTheNextStartAsksNothing) {
  if (std::getenv(kChildVariable)) GTEST_SKIP() << "the child runs its own test only";
  const Samples input = ramps();
  const std::vector<uint8_t> before(reinterpret_cast<const uint8_t*>(input.data()),
                                    reinterpret_cast<const uint8_t*>(input.data() + input.size()));
  for (const std::string mode : {"undo", "noundo"}) {
    SCOPED_TRACE(mode);
    const fs::path temp = fixtures::scratchPath("crash-" + mode);
    std::error_code ignored;
    fs::remove_all(temp, ignored);
    fs::create_directories(temp);

    std::vector<std::string> variables;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      if (entry.rfind("TMPDIR=", 0) == 0 || entry.rfind("ASAN_OPTIONS=", 0) == 0) continue;
      variables.push_back(entry);
    }
    const char* asan = std::getenv("ASAN_OPTIONS");
    // The sanitizer's own handlers would end the child with an exit code, not the signal.
    variables.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") +
                        "handle_segv=0:handle_abort=0");
    variables.push_back("TMPDIR=" + temp.string());
    variables.push_back(std::string(kChildVariable) + "=" + mode);
    std::vector<char*> envp;
    for (std::string& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string program = fs::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=PluginCrashChild.*";
    char* argv[] = {program.data(), filter.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_TRUE(WTERMSIG(status) == SIGSEGV || WTERMSIG(status) == SIGABRT) << WTERMSIG(status);

    const std::string prefix = mode == "undo" ? "BLT" : "BLDX";
    std::vector<fs::path> kept;
    for (const auto& entry : fs::recursive_directory_iterator(temp))
      if (entry.is_regular_file() && entry.path().filename().string().rfind(prefix, 0) == 0)
        kept.push_back(entry.path());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(readAll(kept[0]), before);

    // The next start, over the same temporary folder, shows no box and leaves the file.
    {
      testing_support::EnvVar tmpdir("TMPDIR", temp.c_str());
      auto next = startWindow();
      testing_support::settleLoadAndAnalysis();
      EXPECT_TRUE(testing_support::dialogs().boxes().empty());
    }
    EXPECT_EQ(readAll(kept[0]), before);
    fs::remove_all(temp, ignored);
  }
}

}  // namespace
