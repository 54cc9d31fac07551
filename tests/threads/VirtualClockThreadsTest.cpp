// The loop player on the virtual device in real time: the device's clock thread plays
// the queued blocks and posts their done notices, while the main thread refills the
// ring, edits the sample in place and reloads, changes the volume, reads the position,
// stops, restarts and closes. No Qt event loop runs here, so the thread sanitizer's
// build of this program checks our code alone.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Bytes.h"
#include "platform/MainLoop.h"
#include "platform/MemoryStream.h"
#include "platform/WaveOut.h"
#include "platform/WaveOutVirtual.h"
#include "playback/LoopPlayer.h"
#include "support/ServeMainLoop.h"

namespace {

namespace wo = platform::waveout;
using testing_support::serveMainLoop;

constexpr uint32_t kRate = 8000;
constexpr int64_t kSecond = 2 * kRate;  // bytes of one second, 16-bit mono

class VirtualClockThreads : public testing::Test {
 protected:
  void SetUp() override {
    platform::mainloop::install(nullptr);
    wo::installBackend(&wo::VirtualAudio::realTime());
    std::vector<uint8_t> bytes(size_t(3 * kSecond));
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
      platform::writeLE16(bytes.data() + i, uint16_t(i * 37));
    sample.assign(std::move(bytes));
    // Made after the backend is in, so its device name comes from the virtual device.
    owned = std::make_unique<playback::LoopPlayer>();
    playback::LoopPlayer& player = *owned;
    player.setStream(&sample);
    player.setFormat(kRate, 1);
    // One-second buffers, two queued: a refill each second, none very far ahead.
    player.BufferSeconds = 1;
    player.BufferCount = 2;
    player.DeviceID = 0;
    player.setOnWaveoutput([this] { ++playedOut; });
  }
  void TearDown() override {
    owned.reset();
    wo::installBackend(nullptr);
  }

  platform::MemoryStream sample;
  std::unique_ptr<playback::LoopPlayer> owned;
  int playedOut = 0;
};

TEST_F(VirtualClockThreads, PlayerRefillsAndEditsWhileTheClockPlays) {
  playback::LoopPlayer& player = *owned;
  player.Open();
  ASSERT_TRUE(player.isOpen());

  // A streamed loop of 2.5 s through a ring of two 1 s buffers: refills on the main
  // thread while the clock thread reads the other buffer.
  player.PlayRange(0, 5 * kSecond / 2, true);
  int round = 0;
  const bool wrapped = serveMainLoop([&] { return player.GetPosition() > uint64_t(3 * kSecond); },
                                     std::chrono::seconds(20),
                                     [&] {
                                       // An in-place edit as silence or reverse makes, heard
                                       // through Reload, and the solo buttons' volumes.
                                       uint8_t word[2] = {uint8_t(round), 0};
                                       sample.writeAt((round * 2 * 97) % (3 * kSecond), word, 2);
                                       player.waveAudio1.Reload();
                                       player.SetChannelVolume(1 + round % 3);
                                       ++round;
                                     });
  EXPECT_TRUE(wrapped) << "the streamed loop did not play past its end";
  EXPECT_EQ(playedOut, 0);

  // A ring loop of a quarter second started over the stream, played into its refilled
  // buffer, then a segment played without a reset over it.
  player.PlayRange(kSecond / 2, kSecond / 4, true);
  EXPECT_TRUE(serveMainLoop([&] { return player.GetPosition() > uint64_t(3 * kSecond / 2); },
                            std::chrono::seconds(20)));
  player.setNoResetOnStop(true);
  player.Stop();
  player.PlayRange(0, kSecond / 10, false);
  player.setNoResetOnStop(false);
  // The one-shot play ends by itself, once; the stopped loop's notices are swallowed.
  EXPECT_TRUE(serveMainLoop([&] { return playedOut > 0; }, std::chrono::seconds(20)));
  serveMainLoop([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_EQ(playedOut, 1);

  // Close and open again while the clock runs, then close in mid-play.
  for (int i = 0; i < 3; ++i) {
    player.Close();
    EXPECT_FALSE(player.isOpen());
    player.Open();
    ASSERT_TRUE(player.isOpen());
    player.PlayRange(0, kSecond, false);
    serveMainLoop([] { return false; }, std::chrono::milliseconds(30));
  }
  player.Close();
  EXPECT_EQ(playedOut, 1);
}

}  // namespace
