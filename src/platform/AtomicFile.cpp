/*
 * Replaces a file so a reader or a crash sees the old contents or the new, in two ways. AtomicSave
 * wraps QSaveFile for streamed writes: open() checks what the target is, write() and writeAt()
 * fill the temporary, and commit() flushes, fsyncs and renames it; any failure keeps the first
 * reason and cancels. replaceFileDurably writes a whole buffer at once. It follows a symbolic link
 * to its target, tries an O_TMPFILE file linked under a random name, falls back to a named
 * temporary from createTempFileIn, and syncs the folder after the rename. removeStaleTemporaries
 * deletes leftovers whose names follow the temporaries' pattern.
 */
#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <system_error>

#include "platform/TempFiles.h"

namespace platform {
namespace {

// Retries on EINTR and moves past partial writes. A write of zero bytes counts as a failure, so
// the loop cannot spin forever.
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
  // If the folder cannot be opened, the sync is skipped without a word and the caller still
  // reports success.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Copies only the permission bits of an existing regular file. For a new target, or when stat
// fails, the descriptor keeps the mode it was created with (0600 on the O_TMPFILE path).
void keepModeOf(const std::filesystem::path& target, int fd) {
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::fchmod(fd, st.st_mode & 07777);
}

// A settings file linked from elsewhere (a dotfiles folder) stays a link: the file it
// points to is the one replaced.
std::filesystem::path followLinks(const std::filesystem::path& file) {
  std::error_code ec;
  // canonical resolves every link in the chain. On error the link's own path is used, so the
  // rename then replaces the link itself.
  if (!std::filesystem::is_symlink(file, ec)) return file;
  const std::filesystem::path real = std::filesystem::canonical(file, ec);
  return ec ? file : real;
}

}  // namespace

AtomicSave::AtomicSave(const std::string& name)
    : name_(name), file_(QFile::decodeName(QByteArray::fromStdString(name))) {
  // With the fallback off, QSaveFile does not write into the target directly when it cannot make a
  // temporary file, so open() fails instead.
  file_.setDirectWriteFallback(false);
}

AtomicSave::~AtomicSave() {
  if (open_) file_.cancelWriting();
}

// Only the first reason is kept, so later failures do not overwrite it. An errno of 0 means Qt
// failed without a system error, and Qt's own errorString is used instead.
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
  // errno is cleared so that a stale value is not reported when Qt fails without setting it.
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
  // The current end is remembered so that, after patching earlier bytes, later write() calls carry
  // on appending.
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
  // A fsync that fails with EINVAL is tolerated; any other error stops the commit before the
  // rename.
  if (::fsync(file_.handle()) != 0 && errno != EINVAL) return fail(errno);
  errno = 0;
  if (!file_.commit()) {
    // open_ is cleared before fail(), so fail() does not call cancelWriting on a write that
    // commit() has already ended.
    open_ = false;
    return fail(errno);
  }
  open_ = false;
  return true;
}

SaveStatus saveFileAtomically(const std::string& name, const std::vector<uint8_t>& bytes) {
  AtomicSave file(name);
  // The calls short-circuit, so nothing is written after a failed open, and the reason comes from
  // the first step that failed.
  const bool saved = file.open() && file.write(bytes.data(), int64_t(bytes.size())) && file.commit();
  return {saved, saved ? std::string() : file.reason()};
}

namespace {

// The six characters mkostemps puts in a temporary's name.
constexpr std::string_view kNameLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t kUniqueLetters = 6;

std::string temporaryPrefix(const std::filesystem::path& target) {
  return target.filename().string() + ".";
}

// Needs the exact length and only letters and digits after the prefix. For target "a.conf",
// "a.conf.Xy3k9Q" (13 characters) matches, while "a.conf.bak" (10 characters) does not.
bool isTemporaryName(const std::string& name, const std::string& prefix) {
  if (name.size() != prefix.size() + kUniqueLetters || !name.starts_with(prefix)) return false;
  return std::all_of(name.begin() + ptrdiff_t(prefix.size()), name.end(),
                     [](char c) { return kNameLetters.find(c) != std::string_view::npos; });
}

// A name for an unnamed file that is complete: "<prefix>XXXXXX" in folder, new.
std::optional<std::filesystem::path> linkUnnamed(int fd, const std::filesystem::path& folder,
                                                 const std::string& prefix) {
  // linkat with AT_SYMLINK_FOLLOW on /proc/self/fd/N gives the unnamed file a name. EEXIST tries
  // another random name, up to 100 times; any other error stops at once and leaves errno for the
  // caller.
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  std::random_device random;
  std::uniform_int_distribution<size_t> letter(0, kNameLetters.size() - 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = prefix;
    for (size_t i = 0; i < kUniqueLetters; ++i) name += kNameLetters[letter(random)];
    const std::filesystem::path path = folder / name;
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
      return path;
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

// The contents in an unnamed file, named only once they are on disk; nullopt when the
// file system has no unnamed files, and false inside when a step failed.
std::optional<bool> replaceThroughUnnamedFile(const std::filesystem::path& target,
                                              const std::filesystem::path& folder,
                                              std::string_view contents) {
  // A bare file name has an empty parent, so "." is used. EOPNOTSUPP, EISDIR and EINVAL mean the
  // file system lacks O_TMPFILE, and the caller then falls back.
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC,
                        0600);
  if (fd < 0) {
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return std::nullopt;
    return false;
  }
  keepModeOf(target, fd);
  const bool written = writeAll(fd, contents) && ::fsync(fd) == 0;
  const std::optional<std::filesystem::path> named =
      written ? linkUnnamed(fd, folder, temporaryPrefix(target)) : std::nullopt;
  // No /proc to link it through: the named temporary's way, from the start.
  const bool noProc = written && !named && errno == ENOENT;
  const bool closed = ::close(fd) == 0;
  if (noProc) return std::nullopt;
  if (!named) return false;
  // If the close or the rename fails, the name that was just made is unlinked, so no temporary
  // stays behind.
  if (!closed || std::rename(named->c_str(), target.c_str()) != 0) {
    ::unlink(named->c_str());
    return false;
  }
  return true;
}

}  // namespace

bool replaceFileDurably(const std::filesystem::path& link, std::string_view contents) {
  const std::filesystem::path target = followLinks(link);
  const std::filesystem::path folder = target.parent_path();
  std::error_code ec;
  // An existing folder is not an error; any other failure to create it stops the replacement.
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  if (ec) return false;

  // nullopt means go on to the named-temporary path; a value is the final result. The folder is
  // synced only after a successful rename.
  if (const std::optional<bool> replaced = replaceThroughUnnamedFile(target, folder, contents)) {
    if (*replaced) syncFolder(folder);
    return *replaced;
  }
  std::optional<TempFile> temp = createTempFileIn(folder, temporaryPrefix(target));
  if (!temp) return false;
  keepModeOf(target, temp->fd());
  const bool written = writeAll(temp->fd(), contents) && ::fsync(temp->fd()) == 0;
  // The close is checked before the rename, and the temporary is removed on any failure.
  if (!temp->close() || !written || std::rename(temp->path().c_str(), target.c_str()) != 0) {
    temp->remove();
    return false;
  }
  syncFolder(folder);
  return true;
}

// An error while listing the folder ends the loop quietly. Only regular, non-link files that match
// the pattern are removed, and errors from removing them are ignored.
void removeStaleTemporaries(const std::filesystem::path& link) {
  const std::filesystem::path target = followLinks(link);
  const std::string prefix = temporaryPrefix(target);
  std::error_code ec;
  std::filesystem::directory_iterator entries(target.parent_path(), ec);
  for (; !ec && entries != std::filesystem::directory_iterator(); entries.increment(ec)) {
    const std::filesystem::directory_entry& entry = *entries;
    std::error_code ignored;
    if (isTemporaryName(entry.path().filename().string(), prefix) &&
        entry.is_regular_file(ignored) && !entry.is_symlink(ignored))
      std::filesystem::remove(entry.path(), ignored);
  }
}

}  // namespace platform
