#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <system_error>

#include "platform/TempFiles.h"

namespace platform {
namespace {

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(size_t(n));
  }
  return true;
}

// The rename itself is durable only once the folder's entry is on disk.
void syncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

void keepModeOf(const std::filesystem::path& target, int fd) {
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::fchmod(fd, st.st_mode & 07777);
}

// A settings file linked from elsewhere (a dotfiles folder) stays a link: the file it
// points to is the one replaced.
std::filesystem::path followLinks(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_symlink(file, ec)) return file;
  const std::filesystem::path real = std::filesystem::canonical(file, ec);
  return ec ? file : real;
}

}  // namespace

bool replaceFileDurably(const std::filesystem::path& link, std::string_view contents) {
  const std::filesystem::path target = followLinks(link);
  const std::filesystem::path folder = target.parent_path();
  std::error_code ec;
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  if (ec) return false;

  std::optional<TempFile> temp = createTempFileIn(folder, target.filename().string() + ".");
  if (!temp) return false;
  keepModeOf(target, temp->fd());
  const bool written = writeAll(temp->fd(), contents) && ::fsync(temp->fd()) == 0;
  if (!temp->close() || !written || std::rename(temp->path().c_str(), target.c_str()) != 0) {
    temp->remove();
    return false;
  }
  syncFolder(folder);
  return true;
}

}  // namespace platform
