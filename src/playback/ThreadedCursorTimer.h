#pragma once
// The transport's cursor timer on a TThreadedTimer.

#include <algorithm>
#include <cstdint>

#include "playback/ThdTimer.h"
#include "playback/Transport.h"

namespace playback {

class ThreadedCursorTimer final : public CursorTimer {
 public:
  explicit ThreadedCursorTimer(TThreadedTimer& timer) : timer_(timer) {}
  bool enabled() const override { return timer_.Enabled(); }
  void setEnabled(bool on) override { timer_.SetEnabled(on); }
  // The interval is a 16-bit count of milliseconds.
  void setInterval(int ms) override {
    timer_.SetInterval(static_cast<std::uint16_t>(std::clamp(ms, 0, 0xFFFF)));
  }

 private:
  TThreadedTimer& timer_;
};

}  // namespace playback
