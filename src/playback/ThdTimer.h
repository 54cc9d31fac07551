#pragma once
// A timer whose ticks are timed by a thread of its own rather than by the event loop, so
// it keeps a steady period of a few tens of milliseconds while the main thread paints.
// The tick handler still runs on the main thread. Use a timer on the main thread only.

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {
class MsClock;
class Sleeper;
}  // namespace platform

namespace playback {

enum class TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

// platform::Thread's nice-value hint for a priority (0 normal, negative higher).
int niceHint(TThreadPriority priority);

class TThreadedTimer;
class TTimerThread;
struct TimerCore;

using TNotifyEvent = std::function<void(TThreadedTimer& Sender)>;
// Runs a call on the main thread and returns once it has run there.
using MainThreadInvoker = std::function<void(const std::function<void()>&)>;

class TThreadedTimer {
 public:
  enum class ThreadMode { OwnThread, NoThread };

  // Ticks from its own thread on the system clock.
  TThreadedTimer() : TThreadedTimer(ThreadMode::OwnThread) {}
  // On the system clock; NoThread for a timer whose ticks are called by hand.
  explicit TThreadedTimer(ThreadMode mode);
  // Reads time from clock and sleeps on sleeper, which outlive the timer and its thread.
  // Without a thread nothing ticks unless RunPeriod() or Timer() is called.
  TThreadedTimer(platform::MsClock& clock, platform::Sleeper& sleeper, ThreadMode mode);
  // Drops a pending tick without calling OnTimer. Inside a tick the thread ends after
  // the tick has returned; elsewhere it has ended when this returns.
  ~TThreadedTimer();
  TThreadedTimer(const TThreadedTimer&) = delete;
  TThreadedTimer& operator=(const TThreadedTimer&) = delete;

  bool Enabled() const { return Enabled_; }
  // False to true resets Elapsed.
  void SetEnabled(bool value);
  std::uint16_t Interval() const { return Interval_; }
  void SetInterval(std::uint16_t value);
  const TNotifyEvent& OnTimer() const { return OnTimer_; }
  void SetOnTimer(TNotifyEvent handler);
  TThreadPriority ThreadPriority() const { return ThreadPriority_; }
  void SetThreadPriority(TThreadPriority value);

  // The clock value the thread read last.
  std::uint32_t NowTime() const;
  // The clock value at which the current period ends.
  std::uint32_t ThreadNextTime() const;
  // The sum of Interval over the ticks since the timer was last enabled.
  std::uint32_t Elapsed() const;
  void SetElapsed(std::uint32_t value);

  // Ticking needs Enabled, Interval != 0 and OnTimer; otherwise the thread is parked.
  bool Active() const;
  // The thread waits, parked (or has never been started); true without a thread.
  bool ThreadSuspended() const;

  // The tick, on the main thread: Elapsed += Interval, then OnTimer.
  void Timer();

  // One pass of the thread's loop, for a timer without a thread: sleeps, ticks through
  // invoke, waits out the period. False, at once or as soon as it notices, when the
  // timer is not active, and always for a timer with a thread.
  bool RunPeriod(const MainThreadInvoker& invoke);

 private:
  TThreadedTimer(std::shared_ptr<TimerCore> core, ThreadMode mode);
  void UpdateTimer();
  void endThread();

  std::shared_ptr<TimerCore> core_;
  std::unique_ptr<TTimerThread> TimerThread;
  TNotifyEvent OnTimer_;
  bool Enabled_ = true;
  std::uint16_t Interval_ = 1000;
  TThreadPriority ThreadPriority_ = TThreadPriority::tpNormal;
  std::uint32_t lastActivation_ = 0;
  bool threadStarted_ = false;
};

}  // namespace playback
