/*
 * Forks a child that sets the limit and runs the save, while the parent polls its status every 5
 * ms for up to 60 seconds.
 */
#include "support/FileSizeLimit.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace testing_support {

int runUnderFileSizeLimit(const std::function<bool()>& failingSave, long limitBytes) {
  // Stdio buffers are flushed first, so output still buffered is not written again by the child.
  std::fflush(nullptr);
  const pid_t child = fork();
  // -2 means the fork itself failed.
  if (child < 0) return -2;
  if (child == 0) {
    const FileSizeLimit limit{rlim_t(limitBytes)};
    const bool failed = failingSave();
    // _exit skips exit handlers and stdio flushing in the copied process.
    _exit(failed ? kLimitedSaveFailed : kLimitedSaveWritten);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // A child ended by a signal also gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testing_support
