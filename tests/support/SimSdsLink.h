#pragma once
// The simulated Sample Dump sampler on the MIDI loopback: every block an output sends
// reaches SimSdsSampler::receive at its wire time, and each answer is pushed into the
// loopback inputs at the time the sampler gives it, on platform::timers(). It also keeps
// what crossed in each direction, with the time (µs).

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/MidiLoopback.h"
#include "support/SimSdsSampler.h"

namespace testing_support {

class SimSdsLink final : public platform::midi::LoopbackPeer {
 public:
  using Bytes = std::vector<uint8_t>;
  struct Block {
    int64_t atMicros = 0;
    Bytes bytes;
  };

  // Becomes the loopback's peer until destroyed.
  explicit SimSdsLink(SimSdsSampler& sampler);
  ~SimSdsLink() override;
  SimSdsLink(const SimSdsLink&) = delete;
  SimSdsLink& operator=(const SimSdsLink&) = delete;

  void midiReceived(int output, const Bytes& block) override;
  // Pushes what the sampler has queued (after startDump, say) at its times.
  void carry();
  // A message of the test's own into the inputs, at once.
  void push(const Bytes& bytes);

  std::vector<Block> sent;    // our blocks, when they reached the sampler
  std::vector<Block> pushed;  // what reached our inputs

 private:
  SimSdsSampler& sampler_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace testing_support
