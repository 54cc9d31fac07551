#pragma once
// No exception leaves a worker thread, an end handler or a queued main-thread call:
// what was thrown is reported on stderr and the caller goes on.

#include <functional>

namespace platform {

void runGuarded(const char* what, const std::function<void()>& fn);

}  // namespace platform
