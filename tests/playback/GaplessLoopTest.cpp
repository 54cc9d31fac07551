// Loops play the range repeated with no gap, for every buffer count: the one-second
// ring loop, the thirty-second loop, and a loop whose length does not divide a buffer.
// A loop that fits the ring also survives the event loop arriving late by all but the
// audio it still has queued.

#include "PlayerFixture.h"

namespace player_testing {
namespace {

struct Loop {
  const char* name;
  int64_t start;
  int64_t length;
};

constexpr Loop kLoops[] = {
    {"OneSecond", 0, 88200},
    {"ThirtySeconds", 0, 2646000},
    {"NotDividingABuffer", 2002, 100002},
};

constexpr int64_t kChunk = 352800;

struct GaplessCase {
  Loop loop;
  int buffers;
  bool latePumps;
};

void PrintTo(const GaplessCase& c, std::ostream* os) {
  *os << c.loop.name << ", " << c.buffers << " buffers" << (c.latePumps ? ", late pumps" : "");
}

class GaplessLoop : public PlayerTest, public testing::WithParamInterface<GaplessCase> {};

TEST_P(GaplessLoop, PlaysTheRangeRepeated) {
  const GaplessCase& c = GetParam();
  player.BufferCount = uint8_t(c.buffers);
  ASSERT_EQ(player.Open(), 0);
  const bool fitsTheRing = c.loop.length <= c.buffers * kChunk;

  player.PlayRange(c.loop.start, c.loop.length, true);
  EXPECT_EQ(player.RingLoop, fitsTheRing);
  // Late by the queued audio less one step: (N - 1) x 4 s - 10 ms.
  const uint64_t pumpEvery = c.latePumps ? uint64_t(c.buffers - 1) * 4 * 44100 - kStep : kStep;
  const double seconds = std::max(2.0 * double(c.loop.length) / 88200, (c.buffers + 3) * 4.0);
  runToSecond(seconds + 1, pumpEvery);

  const std::vector<uint8_t>& played = audio.played();
  EXPECT_EQ(played.size(), size_t(audio.now()) * 2);
  EXPECT_TRUE(repeatsRange(played, 0, played.size(), c.loop.start, c.loop.length));
  EXPECT_EQ(audio.starvedFrames(), 0u);
  EXPECT_TRUE(waveoutputAt.empty());
}

std::vector<GaplessCase> gaplessCases() {
  std::vector<GaplessCase> out;
  for (const Loop& loop : kLoops)
    for (int n = 2; n <= 8; ++n)
      for (bool late : {false, true}) {
        // A streamed loop's shorter seam buffer leaves less than the ring holds.
        if (late && loop.length > n * kChunk) continue;
        out.push_back({loop, n, late});
      }
  return out;
}

INSTANTIATE_TEST_SUITE_P(Table, GaplessLoop, testing::ValuesIn(gaplessCases()),
                         [](const testing::TestParamInfo<GaplessCase>& info) {
                           return std::string(info.param.loop.name) + "_" +
                                  std::to_string(info.param.buffers) + "Buffers" +
                                  (info.param.latePumps ? "_LatePumps" : "");
                         });

}  // namespace
}  // namespace player_testing
