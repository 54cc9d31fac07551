#pragma once
// How long the main loop went without a turn: a 5 ms timer on it, and the longest gap
// between two of its ticks that both came while `during()` held. A window whose loop
// turns also repaints.

#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>

namespace testing_support {

class LoopGaps {
 public:
  explicit LoopGaps(std::function<bool()> during);
  LoopGaps(const LoopGaps&) = delete;
  LoopGaps& operator=(const LoopGaps&) = delete;

  int64_t longestMs() const { return longest_; }
  int ticks() const { return ticks_; }

 private:
  void tick();
  std::function<bool()> during_;
  QTimer timer_;
  QElapsedTimer clock_;
  int64_t last_ = -1;
  int64_t longest_ = 0;
  int ticks_ = 0;
};

// Turns Qt's event loop for that long.
void serveEventsFor(std::chrono::milliseconds time);

}  // namespace testing_support
