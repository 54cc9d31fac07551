#pragma once
// The main thread of a test without Qt's event loop: runs the calls queued for it until
// a condition holds, doing something of its own between them.

#include <chrono>
#include <functional>

namespace testing_support {

// Serves the main-thread queue until done() holds or `most` has passed (false then);
// meanwhile() runs whenever the queue is empty, before a short wait for the next call.
bool serveMainLoop(const std::function<bool()>& done, std::chrono::milliseconds most,
                   const std::function<void()>& meanwhile = {});

}  // namespace testing_support
