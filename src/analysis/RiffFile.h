#pragma once
// Read-only access to a RIFF-style file: seek, read, and descend into chunks. Only
// regular files open, so a pipe, a device or a folder can never stall or flood a read.
// Sizes from the file are unsigned 32-bit and positions 64-bit, and every walk stops at
// the end of its parent chunk or of the file, so no declared size can make it loop.

#include <cstdint>
#include <string>

#include "platform/RegularFile.h"

namespace analysis {

// Four characters as the file stores them, first character in the low byte.
constexpr uint32_t fourCC(const char (&id)[5]) {
  return uint32_t(uint8_t(id[0])) | uint32_t(uint8_t(id[1])) << 8 |
         uint32_t(uint8_t(id[2])) << 16 | uint32_t(uint8_t(id[3])) << 24;
}

struct ChunkInfo {
  uint32_t ckid = 0;
  uint32_t cksize = 0;     // as declared; the bytes present may be fewer
  uint32_t fccType = 0;    // form type of a RIFF or LIST chunk
  int64_t dwDataOffset = 0;  // first data byte (the form type of a RIFF or LIST chunk)
  uint32_t dwFlags = 0;

  int64_t end() const { return dwDataOffset + int64_t(cksize); }
};

using platform::openRegularFile;

// The check every open makes before it reads: true only for a regular file that opens, so
// a folder, a device or a FIFO is refused without a read.
bool opensAsRegularFile(const std::string& path);

class RiffFile {
 public:
  enum class Find { Chunk, Riff };

  RiffFile() = default;
  RiffFile(const RiffFile&) = delete;
  RiffFile& operator=(const RiffFile&) = delete;
  ~RiffFile() { close(); }

  // False when the path is no regular file that can be read.
  bool open(const std::string& path);
  void close();
  bool isOpen() const { return fd_ >= 0; }

  // The size the file had when it was opened.
  int64_t fileSize() const { return fileSize_; }
  int64_t position() const { return position_; }
  bool seek(int64_t offset);
  // Reads up to n bytes at the position and moves past them; returns the count read.
  int64_t read(void* dst, int64_t n);

  // From the position, finds the chunk with out.ckid (Find::Chunk) or the RIFF chunk of
  // form type out.fccType (Find::Riff), stopping at the parent's end (when given) or
  // the file's end, whichever comes first. On success the position is the chunk's first
  // data byte, past the form type of a RIFF chunk.
  bool descend(ChunkInfo& out, const ChunkInfo* parent, Find find);

 private:
  bool readHeader(int64_t at, ChunkInfo& out);

  int fd_ = -1;
  int64_t fileSize_ = 0;
  int64_t position_ = 0;
};

}  // namespace analysis
