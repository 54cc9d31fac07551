#include "platform/Sleeper.h"

#include <time.h>

#include <chrono>

namespace platform {

namespace {
// Short against a millisecond, long against the scheduler's wake-up cost.
constexpr long kNapNanoseconds = 100'000;
}  // namespace

void SystemSleeper::sleep(std::uint32_t ms) {
  std::unique_lock lock(mutex_);
  // libstdc++ waits on the steady clock, so a change of the wall clock cannot stretch it.
  woken_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return wakePending_; });
  wakePending_ = false;
}

void SystemSleeper::nap() {
  const timespec pause{0, kNapNanoseconds};
  clock_nanosleep(CLOCK_MONOTONIC, 0, &pause, nullptr);
}

void SystemSleeper::wake() {
  {
    std::lock_guard lock(mutex_);
    wakePending_ = true;
  }
  woken_.notify_all();
}

void SystemSleeper::clearWake() {
  std::lock_guard lock(mutex_);
  wakePending_ = false;
}

}  // namespace platform
