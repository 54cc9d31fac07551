#pragma once
// The loopback's other end for tests: every block an output sent, with its output and
// the time it came (manual clock, microseconds).

#include <cstdint>
#include <vector>

#include "platform/MidiLoopback.h"
#include "platform/Timers.h"

namespace testing_support {

struct RecordingMidiPeer final : platform::midi::LoopbackPeer {
  struct Block {
    int output = 0;
    std::vector<uint8_t> bytes;
    int64_t at = 0;
  };
  std::vector<Block> blocks;
  void midiReceived(int output, const std::vector<uint8_t>& block) override {
    blocks.push_back({output, block, platform::timers().nowMicros()});
  }
  std::vector<std::vector<uint8_t>> bytes() const {
    std::vector<std::vector<uint8_t>> out;
    for (const Block& b : blocks) out.push_back(b.bytes);
    return out;
  }
};

}  // namespace testing_support
