#pragma once
// A growable block of bytes addressed by offset: the store behind SampleStream.
// Readers never move a shared position, so concurrent readers are safe; writers and
// resizes must not run while anyone reads.

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/RawBytes.h"
#include "platform/SampleSource.h"

namespace platform {

class MemoryStream final : public SampleSource {
 public:
  void clear();
  int64_t size() const override { return int64_t(bytes_.size()); }
  // Grows with zero bytes or cuts; throws std::bad_alloc when memory runs out.
  void setSize(int64_t n);
  // Room for n bytes, so that writes up to there never move the bytes; false (and the
  // stream as it was) when memory runs out.
  bool reserve(int64_t n) noexcept;
  // Writes n bytes at offset, growing the stream when the write runs past its end.
  void writeAt(int64_t offset, const void* src, int64_t n);
  int64_t readAt(int64_t offset, void* dst, int64_t n) const override;
  const uint8_t* bytesInPlace() const override { return bytes_.data(); }

  // Takes over a finished buffer in one step (a load commits only on success).
  void assign(RawBytes&& bytes) { bytes_ = std::move(bytes); }
  // Hands the bytes over in one step and leaves the stream empty.
  RawBytes release() { return std::exchange(bytes_, RawBytes()); }
  // Trades contents with another stream in one step, without a copy.
  void swap(MemoryStream& other) noexcept { bytes_.swap(other.bytes_); }
  // A copy of plain bytes, into the stream's own storage where they fit.
  void assign(const uint8_t* bytes, size_t n) { bytes_.assign(bytes, bytes + n); }
  void assign(const std::vector<uint8_t>& bytes) { assign(bytes.data(), bytes.size()); }

  uint8_t* data() { return bytes_.data(); }
  const uint8_t* data() const { return bytes_.data(); }

 private:
  RawBytes bytes_;
};

}  // namespace platform
