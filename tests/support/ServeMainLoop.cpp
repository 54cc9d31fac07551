/*
 * Alternates running queued main-thread calls with the caller's own work until the condition holds
 * or the deadline passes.
 */
#include "support/ServeMainLoop.h"

#include "platform/MainLoop.h"

namespace testing_support {

bool serveMainLoop(const std::function<bool()>& done, std::chrono::milliseconds most,
                   const std::function<void()>& meanwhile) {
  const auto end = std::chrono::steady_clock::now() + most;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    // After a call ran, done() is checked again at once, without waiting or running meanwhile().
    if (platform::mainloop::runPending()) continue;
    if (meanwhile) meanwhile();
    platform::mainloop::waitForPosted(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace testing_support
