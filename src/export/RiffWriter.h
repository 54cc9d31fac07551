#pragma once
// A RIFF file written front to back through the atomic save: chunks and lists nest, each
// with its size set once its contents are complete and a pad byte after odd contents.
// Fields go out one by one in little-endian order; the audio as the wave writer takes
// it, large runs straight into the file. After the first failure every call does nothing and
// commit() fails, so a writer checks once at the end; the old file then stays.
// A measuring writer lays the same file out without opening or reading anything, so a
// file whose sizes, counts or indexes do not fit their fields is refused before a byte
// of it is written.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AtomicFile.h"

namespace exporting {

using FourCC = std::string_view;  // exactly four characters

class RiffWriter {
 public:
  enum class Mode { Write, Measure };
  explicit RiffWriter(const std::string& name, Mode mode = Mode::Write);

  bool open();
  // "RIFF" or "LIST" with its form or list type; end() closes it.
  void beginList(FourCC id, FourCC type);
  void beginChunk(FourCC id);
  // Closes the innermost chunk or list: sets its size, pads odd contents.
  void end();

  void id(FourCC id);
  void le16(uint16_t v);
  void le32(uint32_t v);
  // A count or an index in a 16- or 32-bit field: a value the field cannot hold fails
  // the writer instead of wrapping.
  void count16(int64_t v);
  void count32(int64_t v);
  void bytes(const uint8_t* data, size_t n);
  void fill(size_t n, uint8_t value = 0);
  // The text cut to `width` bytes, then `value` up to width.
  void field(std::string_view text, size_t width, uint8_t value = 0);
  // A 32-bit value at an offset already written (a table filled in later).
  void patchLE32(int64_t offset, uint32_t v);
  void patchCount32(int64_t offset, int64_t v);

  // SmoothedLength(length, level) bytes of SampleStream's audio from `start`, as the
  // wave writer takes them (stride 2 for one channel of stereo).
  void audio(uint8_t level, int64_t start, int stride, int outChannels, int64_t length);

  // Bytes written so far: the offset of the next byte.
  int64_t position() const { return flushed_ + int64_t(buffer_.size()); }
  bool ok() const { return ok_; }
  // Every chunk closed, the file on disk under its name. False after any failure.
  bool commit();
  const std::string& reason() const;

 private:
  bool flush();
  void fail(const char* why);

  const bool measuring_;
  platform::AtomicSave file_;
  std::vector<uint8_t> buffer_;  // not yet handed to the file, from offset flushed_
  int64_t flushed_ = 0;
  std::vector<int64_t> open_;  // offsets of the open chunks' ids
  bool ok_ = true;
  std::string reason_;
};

// Everything a file holds, written to the writer it is given.
using RiffLayout = std::function<void(RiffWriter&)>;
// The layout measured: why its file cannot be written, empty when it can.
std::string riffMisfit(const RiffLayout& layout);
// Measures the layout, then writes it under `name`; a file that does not fit is refused
// with nothing written, the old one left as it was.
platform::SaveStatus saveRiffFile(const std::string& name, const RiffLayout& layout);

}  // namespace exporting
