// Faults the player must not have: loops that spin on nothing, refills into blocks that
// are stale or too small, a closed device refilled by its own notices, a position that
// wraps, a device left open, and settings that would write past the ring.

#include "PlayerFixture.h"
#include "support/PcmBytes.h"

#include <cstring>

namespace player_testing {
namespace {

class PlayerFaults : public PlayerTest {};

// A frame here is two bytes, so lengths 0 and 1 hold no whole frame; such a loop must not start,
// so Playing stays 0 and nothing reaches the device.
TEST_F(PlayerFaults, LoopOfLessThanAFrameQueuesNothing) {
  ASSERT_EQ(player.Open(), 0);
  for (int64_t length : {0, 1}) {
    player.PlayRange(10, length, true);
    EXPECT_EQ(player.Playing, 0) << length;
  }
  EXPECT_TRUE(audio.writes().empty());
}

TEST_F(PlayerFaults, EmptyOneShotStillEndsItsPlay) {
  ASSERT_EQ(player.Open(), 0);
  // A one-shot of zero bytes still queues one empty write, and its return is what fires
  // OnWaveoutput once and clears Playing.
  player.PlayRange(0, 0, false);
  ASSERT_EQ(audio.writes().size(), 1u);
  EXPECT_EQ(audio.writes()[0].length, 0u);
  runToSecond(0.1);
  EXPECT_EQ(waveoutputAt.size(), 1u);
  EXPECT_EQ(player.Playing, 0);
}

TEST_F(PlayerFaults, RangePastTheStreamEndPlaysZerosAndMovesOn) {
  ASSERT_EQ(player.Open(), 0);
  // Cut to 88,200 bytes (one second), the stream leaves the range 44,100..132,300 running 44,100
  // bytes past its end.
  stream.setSize(88200);
  player.PlayRange(44100, 88200, true);  // half of it lies past the end
  runToSecond(10);
  // One pass heard is the stream's last 44,100 bytes, then 44,100 zero bytes; ten seconds at
  // 88,200 bytes a second are exactly ten such passes.
  std::vector<uint8_t> pass = sampleBytes(44100, 44100);
  pass.resize(88200, 0);
  const std::vector<uint8_t>& played = audio.played();
  ASSERT_EQ(played.size(), 10u * 88200);
  for (size_t at = 0; at < played.size(); at += 88200)
    ASSERT_TRUE(std::equal(pass.begin(), pass.end(), played.begin() + long(at))) << at;
}

TEST_F(PlayerFaults, ReloadAfterStopTouchesNoBlock) {
  ASSERT_EQ(player.Open(), 0);
  player.PlayRange(0, 2646000, false);  // its refills fill blocks 7 and 8
  runToSecond(9);
  // Stopping, then starting and stopping a loop, leaves no current play, and RingLoop back at 0
  // shows the loop state went with the stop.
  player.Stop();
  player.PlayRange(0, 88200, true);
  player.Stop();
  EXPECT_EQ(player.RingLoop, 0);
  const std::vector<uint8_t> ring(player.block(1), player.block(1) + 16);
  const std::vector<uint8_t> stream7(player.block(7), player.block(7) + 16);
  // Changing every stream byte makes any reread visible in the blocks.
  std::memset(stream.data(), 0x11, size_t(stream.size()));
  // With no current play, Reload must leave block 1 as the last loop filled it.
  player.Reload();
  EXPECT_EQ(std::vector<uint8_t>(player.block(1), player.block(1) + 16), ring);
  // A larger format makes every chunk larger than the blocks of the stopped plays.
  player.Close();
  player.Channels = 2;
  player.Rate = 96000;
  ASSERT_EQ(player.Open(), 0);
  // Reload after reopening in the larger format must leave block 7 holding the stopped stream's
  // bytes.
  player.Reload();
  EXPECT_EQ(std::vector<uint8_t>(player.block(7), player.block(7) + 16), stream7);
}

TEST_F(PlayerFaults, ReloadAfterACropEndsAndZeroFills) {
  ASSERT_EQ(player.Open(), 0);
  player.PlayRange(0, 88200, true);
  // Cropping to 1,000 bytes leaves most of the 88,200-byte loop past the end; Reload reads what is
  // left and zero-fills the rest of each pass.
  stream.setSize(1000);
  player.Reload();
  for (int i = 1; i <= 6; ++i) {
    const uint8_t* b = player.block(i);
    EXPECT_TRUE(std::equal(b, b + 1000, sampleBytes(0, 1000).begin())) << i;
    EXPECT_TRUE(std::all_of(b + 1000, b + 88200, [](uint8_t x) { return x == 0; })) << i;
  }
  // The first thing heard is those 1,000 bytes.
  runToSecond(1);
  EXPECT_TRUE(repeatsRange(audio.played(), 0, 1000, 0, 1000));
}

TEST_F(PlayerFaults, ReloadRereadsOnlyTheBlocksOfTheCurrentPlay) {
  ASSERT_EQ(player.Open(), 0);
  player.PlayRange(0, 2646000, false);  // streamed: blocks 1..6, later 7 and 8
  runToSecond(9);
  player.Stop();
  player.PlayRange(1000, 5000, false);  // one block of 5000 bytes
  // Block 2 still holds the stopped stream's bytes; only block 1 belongs to the current play.
  const std::vector<uint8_t> stale2(player.block(2), player.block(2) + C);
  std::memset(stream.data(), 0x22, size_t(stream.size()));
  player.Reload();
  EXPECT_EQ(std::vector<uint8_t>(player.block(2), player.block(2) + C), stale2);
  EXPECT_EQ(std::vector<uint8_t>(player.block(1), player.block(1) + 5000),
            std::vector<uint8_t>(5000, 0x22));
  // Everything heard after this point must be the 5,000 reloaded bytes and nothing more.
  const size_t heardBefore = audio.played().size();
  runToSecond(10);
  EXPECT_EQ(testing_support::bytesSince(audio.played(), heardBefore),
            std::vector<uint8_t>(5000, 0x22));
}

TEST_F(PlayerFaults, CloseWithoutStopLeavesTheNoticesNothingToRefill) {
  ASSERT_EQ(player.Open(), 0);
  player.PlayRange(0, 88200, true);
  // Close on a running loop must count its six queued buffers as notices to swallow and clear both
  // Playing and DeviceOpen.
  player.Close();
  EXPECT_EQ(player.SwallowCount, 6);
  EXPECT_EQ(player.Playing, 0);
  EXPECT_EQ(player.DeviceOpen, 0);
  // The pump delivers those notices; each is swallowed and none refills, so the writes stay at the
  // first six.
  Virtual::pump();
  EXPECT_EQ(player.SwallowCount, 0);
  EXPECT_EQ(audio.writes().size(), 6u);
  EXPECT_EQ(audio.openDevice(), nullptr);
}

TEST_F(PlayerFaults, PositionPassesTwoToTheThirtyTwo) {
  ASSERT_EQ(player.Open(), 0);
  player.PlayRange(0, 88200, true);
  runToSecond(1);
  // 100 bytes short of 2^32; one more second adds 88,200 bytes and crosses 2^32, and GetPosition
  // must give the full 64-bit sum.
  const uint64_t near = (uint64_t(1) << 32) - 100;
  audio.setPlayedCount(near);
  runToSecond(2);  // one second more
  EXPECT_EQ(player.GetPosition(), near + 88200);
}

TEST_F(PlayerFaults, DestructionClosesTheDevice) {
  {
    // A second player on the same stream and virtual device; leaving the block destroys it with no
    // Close or Stop.
    playback::twabeAudio other;
    other.Stream = &stream;
    ASSERT_EQ(other.Open(), 0);
    other.PlayRange(0, 88200, true);
    ASSERT_NE(audio.openDevice(), nullptr);
  }
  EXPECT_EQ(audio.openDevice(), nullptr);
  Virtual::pump();  // the notices of the reset find no player
}

// One pair of settings with the number of writes PlayRange must queue and each write's length in
// bytes.
struct Clamp {
  int bufferCount, bufferSeconds;
  size_t writes;
  uint32_t chunk;
};

void PrintTo(const Clamp& c, std::ostream* os) {
  *os << "BufferCount " << c.bufferCount << ", BufferSeconds " << c.bufferSeconds;
}

class PlayerSettings : public PlayerTest, public testing::WithParamInterface<Clamp> {};

TEST_P(PlayerSettings, AreClampedIntoTheRing) {
  const Clamp& c = GetParam();
  player.BufferCount = uint8_t(c.bufferCount);
  player.BufferSeconds = uint8_t(c.bufferSeconds);
  ASSERT_EQ(player.Open(), 0);
  player.PlayRange(0, 88200, true);
  ASSERT_EQ(audio.writes().size(), c.writes);
  for (const auto& w : audio.writes()) EXPECT_EQ(w.length, c.chunk);
  EXPECT_EQ(player.BufferCount, c.bufferCount);  // the stored setting is untouched
  // Thirty seconds from the clamped ring must still repeat the one-second range with no misplaced
  // byte.
  runToSecond(30);
  EXPECT_TRUE(repeatsRange(audio.played(), 0, audio.played().size(), 0, 88200));
}

// Counts of 0 and 1 give two writes and 20 gives eight; 0 seconds gives 88,200-byte chunks (one
// second) and 50 gives 882,000 (ten).
INSTANTIATE_TEST_SUITE_P(Clamps, PlayerSettings,
                         testing::Values(Clamp{0, 4, 2, 352800}, Clamp{1, 4, 2, 352800},
                                         Clamp{20, 4, 8, 352800}, Clamp{6, 0, 6, 88200},
                                         Clamp{6, 50, 6, 882000}),
                         [](const testing::TestParamInfo<Clamp>& info) {
                           return "Count" + std::to_string(info.param.bufferCount) + "Seconds" +
                                  std::to_string(info.param.bufferSeconds);
                         });

// A loop with BufferCount 1 gets two writes, but this one-shot keeps one write and gets one
// OnWaveoutput after it plays.
TEST_F(PlayerFaults, OneBufferOneShotKeepsItsSingleBuffer) {
  player.BufferCount = 1;
  ASSERT_EQ(player.Open(), 0);
  player.PlayRange(0, 1000, false);
  EXPECT_EQ(audio.writes().size(), 1u);
  runToSecond(1);
  EXPECT_EQ(waveoutputAt.size(), 1u);
}

}  // namespace
}  // namespace player_testing
