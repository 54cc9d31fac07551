#include "platform/TempFiles.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <utility>

namespace platform {

TempFile::TempFile(TempFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

TempFile& TempFile::operator=(TempFile&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

TempFile::~TempFile() { close(); }

bool TempFile::close() {
  if (fd_ < 0) return true;
  // No retry on EINTR: on Linux the descriptor is gone either way.
  return ::close(std::exchange(fd_, -1)) == 0;
}

bool TempFile::remove() {
  close();
  if (path_.empty()) return false;
  const bool ok = ::unlink(path_.c_str()) == 0;
  path_.clear();
  return ok;
}

std::optional<TempFile> createTempFileIn(const std::filesystem::path& folder,
                                         std::string_view prefix, std::string_view suffix) {
  if (prefix.find('/') != std::string_view::npos || suffix.find('/') != std::string_view::npos)
    return std::nullopt;
  std::string name = (folder / std::string(prefix)).string();
  name += "XXXXXX";
  name += suffix;
  // mkostemps opens with O_CREAT | O_EXCL and mode 0600.
  const int fd = ::mkostemps(name.data(), int(suffix.size()), O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  return TempFile(fd, std::filesystem::path(name));
}

// Qt answers "" for a TMPDIR that does not exist: that is no folder, never the current one.
std::optional<TempFile> createTempFile(std::string_view prefix, std::string_view suffix) {
  const std::filesystem::path folder(QFile::encodeName(QDir::tempPath()).toStdString());
  if (!folder.is_absolute()) return std::nullopt;
  return createTempFileIn(folder, prefix, suffix);
}

}  // namespace platform
