/*
 * Wraps an open descriptor as a sample source read with pread at absolute offsets, so no shared
 * file position moves. The size is asked of the file on each call.
 */
#include "playback/PreviewFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "analysis/RiffFile.h"

namespace playback {

std::unique_ptr<PreviewFile> PreviewFile::open(const std::string& path) {
  // As the format check opens it: a file swapped for a FIFO in between never blocks.
  const int fd = analysis::openRegularFile(path);
  if (fd < 0) return nullptr;
  return std::unique_ptr<PreviewFile>(new PreviewFile(fd));
}

PreviewFile::~PreviewFile() { ::close(fd_); }

int64_t PreviewFile::size() const {
  struct stat st {};
  if (fstat(fd_, &st) != 0) return 0;
  return int64_t(st.st_size);
}

int64_t PreviewFile::readAt(int64_t offset, void* dst, int64_t n) const {
  if (n <= 0) return 0;
  auto* out = static_cast<uint8_t*>(dst);
  // The buffer is zeroed first, so bytes past the end or after a failed read come back as zeros,
  // and only bytes really read are counted.
  std::memset(out, 0, size_t(n));
  if (offset < 0) return 0;
  int64_t got = 0;
  while (got < n) {
    const ssize_t r = pread(fd_, out + got, size_t(n - got), off_t(offset + got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += r;
  }
  return got;
}

}  // namespace playback
