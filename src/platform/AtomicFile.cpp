#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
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

AtomicSave::AtomicSave(const std::string& name)
    : name_(name), file_(QFile::decodeName(QByteArray::fromStdString(name))) {
  file_.setDirectWriteFallback(false);
}

AtomicSave::~AtomicSave() {
  if (open_) file_.cancelWriting();
}

bool AtomicSave::fail(int error) {
  if (reason_.empty())
    reason_ = error != 0 ? std::strerror(error) : file_.errorString().toStdString();
  if (open_) file_.cancelWriting();
  return false;
}

bool AtomicSave::open() {
  std::error_code ec;
  const auto type = std::filesystem::status(name_, ec).type();
  if (type == std::filesystem::file_type::directory) return fail(EISDIR);
  if (type != std::filesystem::file_type::not_found &&
      type != std::filesystem::file_type::regular)
    return fail(EINVAL);
  errno = 0;
  if (!file_.open(QIODevice::WriteOnly)) return fail(errno);
  open_ = true;
  return true;
}

bool AtomicSave::write(const uint8_t* data, int64_t n) {
  if (!open_) return false;
  errno = 0;
  if (file_.write(reinterpret_cast<const char*>(data), n) == n) return true;
  return fail(errno);
}

bool AtomicSave::writeAt(int64_t offset, const uint8_t* data, int64_t n) {
  if (!open_) return false;
  const qint64 end = file_.pos();
  errno = 0;
  if (!file_.seek(offset)) return fail(errno);
  if (file_.write(reinterpret_cast<const char*>(data), n) != n) return fail(errno);
  if (!file_.seek(end)) return fail(errno);
  return true;
}

bool AtomicSave::commit() {
  if (!open_) return false;
  errno = 0;
  if (!file_.flush()) return fail(errno);
  if (::fsync(file_.handle()) != 0 && errno != EINVAL) return fail(errno);
  errno = 0;
  if (!file_.commit()) {
    open_ = false;
    return fail(errno);
  }
  open_ = false;
  return true;
}

SaveStatus saveFileAtomically(const std::string& name, const std::vector<uint8_t>& bytes) {
  AtomicSave file(name);
  const bool saved = file.open() && file.write(bytes.data(), int64_t(bytes.size())) && file.commit();
  return {saved, saved ? std::string() : file.reason()};
}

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
