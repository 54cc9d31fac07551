/*
 * Runs fn and turns any exception into one stderr line naming what, with the message of a
 * std::exception.
 */
#include "platform/Guarded.h"

#include <cstdio>
#include <exception>

namespace platform {

void runGuarded(const char* what, const std::function<void()>& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s ended by an exception: %s\n", what, e.what());
  } catch (...) {
    std::fprintf(stderr, "%s ended by an exception\n", what);
  }
}

}  // namespace platform
