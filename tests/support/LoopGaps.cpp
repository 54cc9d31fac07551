/*
 * A precise 5 ms timer on the event loop measures gaps between its ticks. serveEventsFor turns the
 * loop by hand for a fixed time.
 */
#include "support/LoopGaps.h"

#include <QCoreApplication>
#include <QObject>

#include <algorithm>
#include <thread>
#include <utility>

namespace testing_support {

LoopGaps::LoopGaps(std::function<bool()> during) : during_(std::move(during)) {
  clock_.start();
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setInterval(5);
  QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
  timer_.start();
}

void LoopGaps::tick() {
  if (!during_()) {
    // Forgetting the last tick means a span when during() was false never counts as a gap.
    last_ = -1;
    return;
  }
  const int64_t now = clock_.elapsed();
  // Ticks at 100, 105 and 130 ms leave longest_ at 25.
  if (last_ >= 0) longest_ = std::max(longest_, now - last_);
  last_ = now;
  ++ticks_;
}

void serveEventsFor(std::chrono::milliseconds time) {
  const auto until = std::chrono::steady_clock::now() + time;
  while (std::chrono::steady_clock::now() < until) {
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace testing_support
