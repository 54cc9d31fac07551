#pragma once
// Sleeping for the timers, on the monotonic clock, and cut short from another thread so
// a timer that is switched off or destroyed need not wait out a long sleep.

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform {

class Sleeper {
 public:
  virtual ~Sleeper() = default;
  // Sleeps ms milliseconds, or until wake().
  virtual void sleep(std::uint32_t ms) = 0;
  // A pause well under a millisecond: the last stretch of a wait to the millisecond,
  // without spinning a core.
  virtual void nap() = 0;
  // From any thread: ends the sleep under way, or else the next one.
  virtual void wake() = 0;
  // Forgets a wake that no sleep has taken yet.
  virtual void clearWake() = 0;
};

class SystemSleeper final : public Sleeper {
 public:
  void sleep(std::uint32_t ms) override;
  void nap() override;
  void wake() override;
  void clearWake() override;

 private:
  std::mutex mutex_;
  std::condition_variable woken_;
  bool wakePending_ = false;
};

}  // namespace platform
