/*
 * Opens without blocking and keeps the descriptor only when fstat reports a regular file.
 */
#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

int openRegularFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) return fd;
  ::close(fd);
  // Set after close, so whatever close does to errno cannot replace the reported EINVAL.
  errno = EINVAL;
  return -1;
}

}  // namespace platform
