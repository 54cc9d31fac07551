// The loop player behind the main window: the window's device count, settings, open,
// plays and close reach the real player on the virtual device.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "PlayerFixture.h"
#include "analysis/Document.h"
#include "editor/ConfigValues.h"
#include "editor/forms/MainForm.h"
#include "platform/Registry.h"
#include "playback/LoopPlayer.h"
#include "support/OutsideTools.h"
#include "support/PcmBytes.h"
#include "support/ScriptedDialogs.h"
#include "support/Settle.h"
#include "support/WaveFixtures.h"

namespace player_testing {
namespace {

namespace fs = std::filesystem;
using platform::BoxButton;
using platform::BoxIcon;
using testing_support::dialogs;

constexpr char kNoSoundcard[] = "Error! - no soundcard found - check system control panel";

class LoopPlayerWindow : public testing::Test {
 protected:
  void SetUp() override {
    // Every window starts from an empty settings store.
    const fs::path store = platform::Registry::defaultFolder();
    std::error_code ignored;
    fs::remove(store / "HKLM.ini", ignored);
    fs::remove(store / "HKCU.ini", ignored);
  }

  void TearDown() override {
    window.reset();
    EXPECT_EQ(audio.takeViolations(), std::vector<std::string>{});
    doc::FileLoaded = false;
    doc::CurrentFile.clear();
  }

  static void storeValue(const std::string& name, const std::string& text) {
    const auto key = platform::Registry().open(platform::RegistryRoot::LocalMachine,
                                               editor::kConfigKeyPath, true);
    ASSERT_TRUE(key && key->writeString(name, text)) << name;
  }

  // The window as the program builds it, with the player the program installs.
  void start(const QStringList& commandLine = {"brackenloop"}) {
    auto made = std::make_unique<playback::LoopPlayer>();
    player = made.get();
    window = std::make_unique<TMainForm>(std::move(made));
    window->setCommandLine(commandLine);
    window->FormShow();
    window->show();
  }

  // A mono 44.1 kHz file of the fixture's sample, loaded from the command line.
  void startLoaded(int64_t bytes) {
    const std::string path = fixtures::scratchPath("loop.wav");
    fixtures::writeFile(path, fixtures::wavFile({}, sampleBytes(0, bytes)));
    start({"brackenloop", QString::fromStdString(path)});
    testing_support::settleLoadAndAnalysis();
  }

  void runToSecond(double seconds) {
    const uint64_t end = uint64_t(seconds * 44100 + 0.5);
    while (audio.now() < end) {
      audio.advance(std::min(kStep, end - audio.now()));
      Virtual::pump();
    }
  }

  std::vector<uint32_t> writeLengths() const {
    std::vector<uint32_t> lengths;
    for (const auto& w : audio.writes()) lengths.push_back(w.length);
    return lengths;
  }

  Virtual& audio = Virtual::manual();
  playback::LoopPlayer* player = nullptr;
  std::unique_ptr<TMainForm> window;
};

TEST_F(LoopPlayerWindow, NoSoundcardBoxFollowsTheBackendsDeviceList) {
  struct Case {
    std::vector<std::string> devices;
    bool box;
  } cases[] = {{{}, true}, {{"Virtual Output"}, false}, {{"One", "Two", "Three"}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.devices.size());
    dialogs().reset();
    audio.setDevices(c.devices);
    if (c.box) dialogs().answer(BoxButton::Ok);
    start();
    EXPECT_EQ(window->player().deviceCount(), int(c.devices.size()));
    const auto& boxes = dialogs().boxes();
    ASSERT_EQ(boxes.size(), c.box ? 1u : 0u);
    if (c.box) {
      EXPECT_EQ(boxes[0].request.text, kNoSoundcard);
      EXPECT_EQ(boxes[0].request.icon, BoxIcon::Error);
    }
    window.reset();
  }
}

TEST_F(LoopPlayerWindow, ALoadedDocumentOpensTheStoredDeviceAndPlaysItsBytes) {
  audio.setDevices({"First", "Second"});
  storeValue("WaveID", "1");
  // 1 s buffers, two of them: a chunk of 88,200 bytes of mono 44.1 kHz.
  storeValue("Seconds", "1");
  storeValue("Buffers", "2");
  startLoaded(352800);
  EXPECT_TRUE(dialogs().boxes().empty());

  ASSERT_TRUE(window->player().isOpen());
  ASSERT_EQ(audio.opens().size(), 1u);
  EXPECT_EQ(audio.opens()[0].id, 1);
  EXPECT_EQ(audio.opens()[0].format.channels, 1);
  EXPECT_EQ(audio.opens()[0].format.rate, 44100u);
  EXPECT_EQ(player->waveAudio1.ProductName(), "Second");

  // Start and length: 200,000 bytes from byte 2,000, more than the two buffers hold,
  // so it streams and the last refill carries the rest.
  window->player().PlayRange(2000, 200000, false);
  runToSecond(5);
  EXPECT_EQ(writeLengths(), (std::vector<uint32_t>{88200, 88200, 23600}));
  EXPECT_EQ(audio.played(), sampleBytes(2000, 200000));
  EXPECT_EQ(player->waveAudio1.Playing, 0);
  EXPECT_EQ(audio.starvedFrames(), 0u);
}

TEST_F(LoopPlayerWindow, ANewFileReopensTheDeviceOnItsFormat) {
  startLoaded(88200);
  window->player().PlayRange(0, 88200, true);
  runToSecond(0.5);
  const std::string stereo = fixtures::scratchPath("stereo.wav");
  fixtures::writeFile(stereo,
                      fixtures::wavFile({.channels = 2, .rate = 22050}, sampleBytes(0, 88200)));
  window->LoadFile(QString::fromStdString(stereo));
  testing_support::settleLoadAndAnalysis();

  ASSERT_EQ(audio.opens().size(), 2u);
  EXPECT_EQ(audio.opens()[1].format.channels, 2);
  EXPECT_EQ(audio.opens()[1].format.rate, 22050u);
  ASSERT_NE(audio.openDevice(), nullptr);
  EXPECT_TRUE(window->player().isOpen());
  EXPECT_EQ(player->waveAudio1.Playing, 0);
}

TEST_F(LoopPlayerWindow, CloseGivesBackTheVolumeStopsTheLoopAndClosesTheDevice) {
  // Right at half, left full: both channels then get the louder, full volume, so the
  // loop plays its bytes unchanged.
  audio.setStartVolume(0x8000FFFF);
  startLoaded(88200);
  ASSERT_FALSE(audio.volumes().empty());
  EXPECT_EQ(audio.volumes().back().volume, 0xFFFFFFFFu);

  window->player().PlayRange(0, 88200, true);
  runToSecond(2);
  const size_t resetsBefore = audio.resets().size();
  window->close();

  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(window->player().isOpen());
  EXPECT_EQ(audio.openDevice(), nullptr);
  EXPECT_EQ(audio.volumes().back().volume, 0x8000FFFFu);
  EXPECT_EQ(platform::waveout::storedVolume(0), 0x8000FFFFu);
  EXPECT_GT(audio.resets().size(), resetsBefore);
  // Two seconds of the loop, up to the close.
  EXPECT_EQ(audio.played().size(), 176400u);
  EXPECT_TRUE(repeatsRange(audio.played(), 0, audio.played().size(), 0, 88200));

  // The stopped loop's notices refill nothing.
  const size_t writes = audio.writes().size();
  runToSecond(30);
  EXPECT_EQ(audio.writes().size(), writes);
}

TEST_F(LoopPlayerWindow, PlayFilePreviewsOnTheStoredDeviceWithTheFilesFormat) {
  if (const std::string why = testing_support::soxMissing(); !why.empty()) GTEST_SKIP() << why;
  audio.setDevices({"First", "Second"});
  storeValue("WaveID", "1");
  startLoaded(88200);
  const std::string tone = fixtures::scratchPath("tone.wav");
  ASSERT_EQ(testing_support::runTool("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", tone,
                                             "synth", "1", "sine", "440"})
                .exitCode,
            0);
  const auto expected = testing_support::soxSamples({tone});
  ASSERT_TRUE(expected[0].has_value());
  int ends = 0;
  window->player().setOnWaveoutput([&ends] { ++ends; });

  window->player().Close();
  const size_t before = audio.played().size();
  ASSERT_EQ(window->player().PlayFile(tone), 0);
  ASSERT_EQ(audio.opens().size(), 2u);
  EXPECT_EQ(audio.opens()[1].id, 1);
  EXPECT_EQ(audio.opens()[1].format.channels, 2);
  EXPECT_EQ(audio.opens()[1].format.rate, 44100u);
  runToSecond(audio.now() / 44100.0 + 3);
  const std::vector<uint8_t> played = testing_support::bytesSince(audio.played(), before);
  EXPECT_EQ(std::string(played.begin(), played.end()), *expected[0]);
  EXPECT_EQ(ends, 1);
  // A preview's end closes the device; the loaded sample's plays open it again.
  EXPECT_FALSE(window->player().isOpen());
}

TEST_F(LoopPlayerWindow, PlayFileThatCannotStartSaysSo) {
  startLoaded(88200);
  EXPECT_NE(window->player().PlayFile(fixtures::scratchPath("missing.wav")), 0);
}

}  // namespace
}  // namespace player_testing
