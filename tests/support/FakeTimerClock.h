#pragma once
// A millisecond clock and a sleeper for stepping timers by hand. Each reading takes a
// millisecond: it advances the clock by one and returns the new value. sleep(n) advances
// n, nap() nothing. Past its budget of readings the clock throws, so a wait that would
// never end fails its test instead of spinning through 2^31 readings.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/MsClock.h"
#include "platform/Sleeper.h"

namespace testing_support {

class FakeMsClock final : public platform::MsClock {
 public:
  explicit FakeMsClock(std::uint32_t readBudget = 10'000) : budget_(readBudget) {}

  std::uint32_t now() override {
    if (reads_ == budget_) throw std::runtime_error("the clock was read past its budget");
    ++reads_;
    return ++value_;
  }

  // The time without reading it (a reading would advance it).
  std::uint32_t peek() const { return value_; }
  void set(std::uint32_t value) { value_ = value; }
  void advance(std::uint32_t ms) { value_ += ms; }
  std::uint32_t reads() const { return reads_; }

 private:
  std::uint32_t value_ = 0;
  std::uint32_t reads_ = 0;
  const std::uint32_t budget_;
};

class FakeSleeper final : public platform::Sleeper {
 public:
  explicit FakeSleeper(FakeMsClock& clock) : clock_(clock) {}

  void sleep(std::uint32_t ms) override {
    sleeps_.push_back(ms);
    clock_.advance(ms);
    if (!duringNextSleep_) return;
    // A one-shot: what another thread does while the timer's thread sleeps.
    const std::function<void()> during = std::exchange(duringNextSleep_, nullptr);
    during();
  }
  void nap() override { ++naps_; }
  void wake() override { ++wakes_; }
  void clearWake() override {}

  void duringNextSleep(std::function<void()> fn) { duringNextSleep_ = std::move(fn); }
  const std::vector<std::uint32_t>& sleeps() const { return sleeps_; }
  int naps() const { return naps_; }
  int wakes() const { return wakes_; }

 private:
  FakeMsClock& clock_;
  std::vector<std::uint32_t> sleeps_;
  int naps_ = 0;
  int wakes_ = 0;
  std::function<void()> duringNextSleep_;
};

}  // namespace testing_support
