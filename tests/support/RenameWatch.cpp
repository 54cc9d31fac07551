#include "support/RenameWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace testing_support {

RenameWatch::RenameWatch(const std::filesystem::path& folder) {
  fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  // Both halves of a rename: the kernel merges identical events queued back to back, so
  // renames onto one name alone would read as one.
  if (fd_ >= 0)
    wd_ = ::inotify_add_watch(fd_, folder.c_str(), IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY);
}

RenameWatch::~RenameWatch() {
  if (fd_ >= 0) ::close(fd_);
}

int RenameWatch::renamesOnto(const std::string& name) {
  drain();
  const auto found = counts_.find(name);
  return found == counts_.end() ? 0 : found->second;
}

std::set<std::string> RenameWatch::namesWritten() {
  drain();
  return written_;
}

// Events of a finished rename or write are queued before the call returns.
void RenameWatch::drain() {
  alignas(inotify_event) char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    for (ssize_t at = 0; at < n;) {
      inotify_event event;
      std::memcpy(&event, buffer + at, sizeof event);
      if ((event.mask & IN_MOVED_TO) && event.len > 0)
        ++counts_[std::string(buffer + at + sizeof event)];
      if ((event.mask & IN_MODIFY) && event.len > 0)
        written_.insert(std::string(buffer + at + sizeof event));
      at += ssize_t(sizeof event + event.len);
    }
  }
}

}  // namespace testing_support
