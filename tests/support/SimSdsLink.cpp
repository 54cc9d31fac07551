/*
 * Joins a SimSdsSampler to the MIDI loopback. Each block an output sends is logged in sent and
 * handed to the sampler, and the sampler's queued answers are then scheduled on the platform
 * timers and pushed into the inputs.
 */
#include "support/SimSdsLink.h"

#include <algorithm>

#include "platform/Timers.h"

namespace testing_support {

SimSdsLink::SimSdsLink(SimSdsSampler& sampler) : sampler_(sampler) {
  platform::midi::loopback().setPeer(this);
}

SimSdsLink::~SimSdsLink() {
  *alive_ = false;
  platform::midi::loopback().setPeer(nullptr);
}

void SimSdsLink::midiReceived(int /*output*/, const Bytes& block) {
  sent.push_back({platform::timers().nowMicros(), block});
  sampler_.receive(block, platform::timers().now());
  carry();
}

void SimSdsLink::carry() {
  platform::Timers& clock = platform::timers();
  for (SimSdsSampler::Timed& reply : sampler_.takeReplies()) {
    // Due times are in ms and the clock is in µs: a reply due at 1500 ms with the clock at 1 200
    // 000 µs waits 300 000 µs, and a late one goes at once.
    const int64_t delay = std::max<int64_t>(0, reply.timeMs * 1000 - clock.nowMicros());
    clock.afterMicros(delay, [this, alive = std::weak_ptr<bool>(alive_), bytes = std::move(reply.bytes)] {
      if (const auto living = alive.lock(); living && *living) push(bytes);
    });
  }
}

void SimSdsLink::push(const Bytes& bytes) {
  pushed.push_back({platform::timers().nowMicros(), bytes});
  platform::midi::loopback().push(bytes);
}

}  // namespace testing_support
