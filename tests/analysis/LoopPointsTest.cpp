// The point tables of the loops the project's tests open, pinned in loop_points.txt beside
// this file: the points as found before the in-place reading, written down from the code
// of that time. Each loop is written as a file and opened through LoadFile, so the check,
// the read (with the byte swap of AIFF) and the hit finder all take part. Any change of a
// position, a channel, a strength or a flag of any record fails here.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../../bench/DrumLoop.h"
#include "LoadFixture.h"
#include "SampleFixture.h"
#include "analysis/Document.h"
#include "platform/Bytes.h"

namespace {

using fixtures::Bytes;
using fixtures::Order;

// One record as the file holds it: slot position channel strength enabled locked.
std::string recordLine(int slot, const doc::TPointRecord& p) {
  std::ostringstream line;
  line << slot << ' ' << p.Position << ' ' << int(p.Channel) << ' ' << p.Strength << ' '
       << int(p.Enabled) << ' ' << int(p.Locked);
  return line.str();
}

// "loop <name>" starts a loop's records; '#' lines are comments.
std::map<std::string, std::vector<std::string>> expectedTables() {
  std::ifstream in(BL_SOURCE_DIR "/tests/analysis/loop_points.txt");
  std::map<std::string, std::vector<std::string>> tables;
  std::vector<std::string>* current = nullptr;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("loop ", 0) == 0) {
      current = &tables[line.substr(5)];
    } else if (current) {
      current->push_back(line);
    }
  }
  return tables;
}

Bytes pcmBytes(const testing_support::Pcm& pcm, Order order) {
  return fixtures::pcm16(pcm.samples, order);
}

testing_support::Pcm bursts(int channels, int64_t frames, std::vector<std::pair<int64_t, int>> at) {
  testing_support::Pcm pcm(channels, frames);
  for (auto [frame, channel] : at) pcm.burst(frame, channel);
  return pcm;
}

testing_support::Pcm noise(int channels, int64_t frames, uint32_t seed) {
  testing_support::Pcm pcm(channels, frames);
  pcm.noise(seed);
  return pcm;
}

// The ramp of the player's tests: little-endian (b / 2) mod 32768.
Bytes ramp(int64_t bytes) {
  Bytes out(size_t(bytes), 0);
  for (int64_t b = 0; b + 1 < bytes; b += 2)
    platform::writeLE16(out.data() + b, uint16_t((b / 2) % 32768));
  return out;
}

Bytes drumLoop(int64_t frames, int bpm, int notesPerBeat) {
  Bytes out(size_t(frames * 4), 0);
  bench_support::makeDrumLoop(out.data(), frames, bpm, notesPerBeat);
  return out;
}

struct Loop {
  std::string name;  // the file's name, which also says WAV or AIFF
  Bytes file;
};

std::vector<Loop> loops() {
  using fixtures::aiffFile;
  using fixtures::pattern;
  using fixtures::wavFile;
  const testing_support::Pcm twoBursts = bursts(1, 44100, {{10250, 0}, {30750, 0}});
  const testing_support::Pcm apart = bursts(2, 44100, {{10250, 0}, {30750, 1}});
  const testing_support::Pcm both =
      bursts(2, 44100, {{10250, 0}, {10250, 1}, {30750, 0}, {30750, 1}});
  const testing_support::Pcm noisy = noise(1, 44100, 7);
  const testing_support::Pcm noisyStereo = noise(2, 44100, 11);
  return {
      {"pattern-stereo.wav", wavFile({.channels = 2}, pattern(44100, 2, 16, Order::Little))},
      {"pattern-mono.wav", wavFile({.channels = 1}, pattern(44100, 1, 16, Order::Little))},
      {"pattern-long.wav", wavFile({.channels = 2}, pattern(176400, 2, 16, Order::Little))},
      {"pattern-short.wav", wavFile({.channels = 2}, pattern(1000, 2, 16, Order::Little))},
      {"pattern-short.aiff", aiffFile(1, 16, 44100, pattern(1000, 1, 16, Order::Big))},
      {"pattern-tiny.aiff", aiffFile(1, 16, 44100, pattern(100, 1, 16, Order::Big))},
      {"bursts-mono.wav", wavFile({.channels = 1}, pcmBytes(twoBursts, Order::Little))},
      {"bursts-apart.wav", wavFile({.channels = 2}, pcmBytes(apart, Order::Little))},
      {"bursts-both.wav", wavFile({.channels = 2}, pcmBytes(both, Order::Little))},
      {"bursts-both.aiff", aiffFile(2, 16, 44100, pcmBytes(both, Order::Big))},
      {"noise-mono.wav", wavFile({.channels = 1}, pcmBytes(noisy, Order::Little))},
      {"noise-stereo.aiff", aiffFile(2, 16, 44100, pcmBytes(noisyStereo, Order::Big))},
      {"ramp-mono.wav", wavFile({}, ramp(352800))},
      {"ramp-stereo.wav", wavFile({.channels = 2, .rate = 22050}, ramp(88200))},
      {"drums.wav", wavFile({.channels = 2}, drumLoop(44100 * 4, 120, 2))},
      {"drums-fast.wav", wavFile({.channels = 2}, drumLoop(44100 * 6, 140, 4))},
  };
}

class LoopPoints : public testing_support::LoadTest {};

TEST_F(LoopPoints, EveryLoopFindsThePointsItFoundBefore) {
  const auto expected = expectedTables();
  ASSERT_FALSE(expected.empty()) << "loop_points.txt is missing";
  for (const Loop& loop : loops()) {
    SCOPED_TRACE(loop.name);
    const std::string path = fixtures::scratchPath(loop.name);
    fixtures::writeFile(path, loop.file);
    loadDocument(path);
    ASSERT_FALSE(doc::AnalysisPending);

    // Every record in use, both sentinels included.
    std::vector<std::string> found;
    for (int slot = 0; slot <= doc::FoundCount + 1; ++slot)
      found.push_back(recordLine(slot, doc::FoundPoints[size_t(slot)]));
    const auto table = expected.find(loop.name);
    if (table == expected.end()) {
      ADD_FAILURE() << "no points for this loop in loop_points.txt";
      continue;
    }
    EXPECT_EQ(found, table->second);
  }
}

}  // namespace
