#pragma once
// A file-size limit standing in for a full disk: a write past it fails with EFBIG, and the
// signal it raises is ignored.

#include <sys/resource.h>

#include <csignal>
#include <functional>

namespace testing_support {

// While it lives, no file of the process may grow beyond a number of bytes.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limited = previous_;
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousSignal_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit previous_{};
  void (*previousSignal_)(int) = SIG_DFL;
};

// A save's body run in a forked child under the limit, so the test process itself is never
// limited; the child only saves and exits.
// The child's exit status: the body said the save failed, or that it was written.
inline constexpr int kLimitedSaveFailed = 10;
inline constexpr int kLimitedSaveWritten = 11;

// kLimitedSaveFailed or kLimitedSaveWritten as `failingSave` answers true or false; -1
// when the child did not end by itself within a minute (a lock held by another thread
// at the fork can hang it) and was killed.
int runUnderFileSizeLimit(const std::function<bool()>& failingSave, long limitBytes = 4096);

}  // namespace testing_support
