/*
 * Reads a RIFF file's chunk headers through a descriptor opened only for a regular file. Reads use
 * pread at a position the object tracks itself. descend walks sibling headers from that position
 * up to the parent's end. On a match it leaves the position at the chunk's data, past the form
 * type for RIFF and LIST.
 */
#include "analysis/RiffFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Bytes.h"

namespace analysis {

namespace {
constexpr int64_t kHeaderBytes = 8;
constexpr uint32_t kRiff = fourCC("RIFF");
constexpr uint32_t kList = fourCC("LIST");

bool isForm(uint32_t id) { return id == kRiff || id == kList; }
}  // namespace

bool RiffFile::open(const std::string& path) {
  // Any previously open file is closed first, so one object can be opened again.
  close();
  const int fd = openRegularFile(path);
  if (fd < 0) return false;
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  // The size is read once here, and descend bounds its walks by it.
  fileSize_ = int64_t(info.st_size);
  position_ = 0;
  return true;
}

bool opensAsRegularFile(const std::string& path) {
  RiffFile file;
  return file.open(path);
}

void RiffFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  fileSize_ = 0;
  position_ = 0;
}

bool RiffFile::seek(int64_t offset) {
  // A seek past the end is accepted; a later read then returns a short count.
  if (!isOpen() || offset < 0) return false;
  position_ = offset;
  return true;
}

int64_t RiffFile::read(void* dst, int64_t n) {
  if (!isOpen() || n <= 0) return 0;
  auto* out = static_cast<uint8_t*>(dst);
  int64_t done = 0;
  while (done < n) {
    const ssize_t got = ::pread(fd_, out + done, size_t(n - done), off_t(position_ + done));
    // A read interrupted by a signal is retried. A return of 0 at end of file stops the loop with
    // a short count.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += got;
  }
  // The position advances only by the bytes actually read.
  position_ += done;
  return done;
}

bool RiffFile::readHeader(int64_t at, ChunkInfo& out) {
  uint8_t header[kHeaderBytes];
  if (!seek(at) || read(header, kHeaderBytes) != kHeaderBytes) return false;
  out.ckid = platform::readLE32(header);
  out.cksize = platform::readLE32(header + 4);
  out.fccType = 0;
  out.dwDataOffset = at + kHeaderBytes;
  out.dwFlags = 0;
  // Only RIFF and LIST carry a four-byte form type after the header; other chunks keep fccType 0.
  if (!isForm(out.ckid)) return true;
  uint8_t type[4];
  if (read(type, 4) != 4) return false;
  out.fccType = platform::readLE32(type);
  return true;
}

bool RiffFile::descend(ChunkInfo& out, const ChunkInfo* parent, Find find) {
  if (!isOpen()) return false;
  // Find::Riff looks for a RIFF form of out.fccType. Otherwise any chunk with out.ckid matches,
  // whatever its type.
  const uint32_t wantedId = find == Find::Riff ? kRiff : out.ckid;
  const uint32_t wantedType = out.fccType;
  // Inside a parent, the walk stops at the parent's end or the file's end, whichever comes first.
  const int64_t end = parent ? std::min(parent->end(), fileSize_) : fileSize_;

  int64_t at = position_;
  ChunkInfo chunk;
  // Odd sizes are padded to even: a chunk at 12 of size 5 has its next sibling at 12 + 8 + 5 + 1 =
  // 26.
  while (at + kHeaderBytes <= end && readHeader(at, chunk)) {
    const bool found =
        chunk.ckid == wantedId && (find != Find::Riff || chunk.fccType == wantedType);
    if (found) {
      out = chunk;
      // For a form, the data starts 4 bytes later, past its type.
      return seek(chunk.dwDataOffset + (isForm(chunk.ckid) ? 4 : 0));
    }
    // Every step moves forward by at least the header, so the walk ends.
    at = chunk.dwDataOffset + int64_t(chunk.cksize) + (chunk.cksize & 1);
  }
  // Without a match, the position is left where the walk stopped.
  seek(at);
  return false;
}

}  // namespace analysis
