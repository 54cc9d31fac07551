#pragma once
// A player on the virtual device with a sample whose value i is i mod 32768, so a
// misplaced byte shows. Time moves on the virtual clock, with a pump every 10 ms as the
// event loop would; any misuse of a header the device holds fails the test.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/MemoryStream.h"
#include "platform/WaveOutVirtual.h"
#include "playback/WaveAudiotest.h"

namespace player_testing {

using Virtual = platform::waveout::VirtualAudio;

constexpr uint64_t kStep = 441;  // 10 ms at 44.1 kHz
// A full buffer of the player on the virtual device: four seconds of mono 44,100 Hz.
constexpr int64_t C = 352800;

// Byte b of the sample: little-endian halves of (b / 2) mod 32768.
inline uint8_t sampleByte(int64_t b) {
  const uint16_t v = uint16_t((b / 2) % 32768);
  return b % 2 ? uint8_t(v >> 8) : uint8_t(v);
}

inline std::vector<uint8_t> sampleBytes(int64_t from, int64_t n) {
  std::vector<uint8_t> out(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) out[size_t(i)] = sampleByte(from + i);
  return out;
}

// Writes what was played under the test's temp folder, for listening to it.
inline void dumpPlayed(const std::vector<uint8_t>& played, const std::string& name) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / (name + "-played.raw");
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(played.data(), 1, played.size(), f);
    std::fclose(f);
  }
  ADD_FAILURE() << "played stream written to " << path;
}

// True when played[from, from + n) is the range [start, start + length) of the sample
// repeated from its beginning.
inline testing::AssertionResult repeatsRange(const std::vector<uint8_t>& played, size_t from,
                                             size_t n, int64_t start, int64_t length) {
  if (played.size() < from + n)
    return testing::AssertionFailure() << "only " << played.size() << " bytes played";
  for (size_t i = 0; i < n; ++i) {
    const uint8_t want = sampleByte(start + int64_t(i % size_t(length)));
    if (played[from + i] != want)
      return testing::AssertionFailure() << "played byte " << from + i << " is "
                                         << int(played[from + i]) << ", not " << int(want);
  }
  return testing::AssertionSuccess();
}

class PlayerTest : public testing::Test {
 protected:
  explicit PlayerTest(int64_t sampleBytes = 2646000 + 4096) {
    std::vector<uint8_t> bytes(static_cast<size_t>(sampleBytes));
    for (int64_t i = 0; i < sampleBytes; ++i) bytes[size_t(i)] = sampleByte(i);
    stream.assign(std::move(bytes));
    player.Stream = &stream;
    player.Channels = 1;
    player.Rate = 44100;
    player.BufferSeconds = 4;
    player.BufferCount = 6;
    player.setDeviceID(0);
    player.OnWaveoutput = [this](playback::twabeAudio* sender) {
      EXPECT_EQ(sender, &player);
      waveoutputAt.push_back(audio.now());
    };
  }

  void TearDown() override {
    EXPECT_EQ(audio.takeViolations(), std::vector<std::string>{});
    if (HasFailure() && !audio.played().empty())
      dumpPlayed(audio.played(), testing::UnitTest::GetInstance()->current_test_info()->name());
  }

  // Plays on until the clock reads `frames`, pumping every `pumpEvery` frames.
  void runTo(uint64_t frames, uint64_t pumpEvery = kStep) {
    while (audio.now() < frames) {
      const uint64_t step = std::min(kStep, frames - audio.now());
      audio.advance(step);
      sincePump_ += step;
      if (sincePump_ >= pumpEvery) {
        Virtual::pump();
        sincePump_ = 0;
      }
    }
  }
  void runToSecond(double seconds, uint64_t pumpEvery = kStep) {
    runTo(uint64_t(seconds * 44100 + 0.5), pumpEvery);
  }

  // Which ring slot (1..8) a write went to.
  int slotOf(const platform::waveout::Header* h) const {
    for (int i = 0; i < 8; ++i)
      if (&player.WaveHeaders[size_t(i)] == h) return i + 1;
    return 0;
  }
  std::vector<int> writeSlots() const {
    std::vector<int> out;
    for (const auto& w : audio.writes()) out.push_back(slotOf(w.header));
    return out;
  }

  Virtual& audio = Virtual::manual();
  platform::MemoryStream stream;
  playback::twabeAudio player;
  std::vector<uint64_t> waveoutputAt;

 private:
  uint64_t sincePump_ = 0;
};

}  // namespace player_testing
