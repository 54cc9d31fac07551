#pragma once
// Bytes of an open file addressed by offset, over pread/pwrite on a descriptor the
// caller owns (a TempFile's). No shared file position, so a reader and the descriptor's
// other users never move each other. Every call is checked: a short read or write, an
// error or a negative argument gives false, never a partial success.

#include <cstdint>
#include <optional>

namespace platform {

class TempFile;

class FileStream {
 public:
  explicit FileStream(int fd) : fd_(fd) {}
  explicit FileStream(const TempFile& file);

  // The file cut or grown (with zero bytes) to size.
  bool truncate(int64_t size);
  // All n bytes from offset, or false (the file ends first, or the read failed).
  bool readAt(int64_t offset, void* dst, int64_t n) const;
  // All n bytes at offset; the file grows when the write runs past its end.
  bool writeAt(int64_t offset, const void* src, int64_t n);
  std::optional<int64_t> size() const;

 private:
  int fd_ = -1;
};

}  // namespace platform
