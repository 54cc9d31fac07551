/*
 * Positional reads and writes on a descriptor, each looping until every byte has moved. pread and
 * pwrite are retried on EINTR and advanced by what each call moved, in steps of at most
 * kLargestStep, so larger requests still complete.
 */
#include "platform/FileStream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "platform/TempFiles.h"

namespace platform {

namespace {

// One call moves at most this much; Linux caps a transfer a little below 2 GiB anyway.
constexpr int64_t kLargestStep = int64_t(1) << 30;

// Refuses a closed descriptor, negative values and a range whose end would pass off_t's maximum;
// written as n <= max - offset so the check itself cannot overflow.
bool validRange(int fd, int64_t offset, int64_t n) {
  return fd >= 0 && offset >= 0 && n >= 0 &&
         n <= std::numeric_limits<off_t>::max() - offset;
}

}  // namespace

FileStream::FileStream(const TempFile& file) : fd_(file.fd()) {}

bool FileStream::truncate(int64_t size) {
  if (fd_ < 0 || size < 0) return false;
  int result = 0;
  // An ftruncate interrupted by a signal is retried.
  do {
    result = ::ftruncate(fd_, off_t(size));
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

bool FileStream::readAt(int64_t offset, void* dst, int64_t n) const {
  if (!validRange(fd_, offset, n)) return false;
  auto* out = static_cast<char*>(dst);
  while (n > 0) {
    // Example: n of 3 GiB moves in 1 GiB steps, or shorter ones when the kernel returns less; each
    // pass resumes from what got reports.
    const ssize_t got = ::pread(fd_, out, size_t(std::min(n, kLargestStep)), off_t(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;  // an error, or the file ended first
    out += got;
    offset += got;
    n -= got;
  }
  return true;
}

bool FileStream::writeAt(int64_t offset, const void* src, int64_t n) {
  if (!validRange(fd_, offset, n)) return false;
  const auto* in = static_cast<const char*>(src);
  while (n > 0) {
    const ssize_t put = ::pwrite(fd_, in, size_t(std::min(n, kLargestStep)), off_t(offset));
    if (put < 0 && errno == EINTR) continue;
    // Zero bytes written counts as failure too, so the loop cannot spin without progress.
    if (put <= 0) return false;
    in += put;
    offset += put;
    n -= put;
  }
  return true;
}

std::optional<int64_t> FileStream::size() const {
  struct stat info {};
  // Nullopt for a closed descriptor or a failed fstat.
  if (fd_ < 0 || ::fstat(fd_, &info) != 0) return std::nullopt;
  return int64_t(info.st_size);
}

}  // namespace platform
