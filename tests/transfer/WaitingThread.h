#pragma once
// A send thread's stand-in: waits in suspend() and counts each time it is let go, until
// terminated.

#include <atomic>
#include <chrono>
#include <functional>

#include "platform/Thread.h"
#include "support/ServeMainLoop.h"

namespace testing_support {

class WaitingThread final : public platform::Thread {
 public:
  std::atomic<int> wakes{0};
  ~WaitingThread() override {
    terminate();
    resume();
    waitFor();
  }

 protected:
  void execute() override {
    while (!terminated()) {
      suspend();
      ++wakes;
    }
  }
};

inline bool serveFor(const std::function<bool()>& done) {
  return serveMainLoop(done, std::chrono::seconds(5));
}

}  // namespace testing_support
