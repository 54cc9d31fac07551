/*
 * Writes a RIFF file through a buffer handed to the atomic save in runs of at least 1 MiB, or,
 * when measuring, only counts bytes in flushed_ so position() advances exactly as it would when
 * writing. beginChunk records the chunk's offset on open_ and writes a zero size, and end() pops
 * it and patches the real size in place, in the buffer or in the file. The first failure clears
 * ok_ and keeps its reason, and every later call returns at once. saveRiffFile runs the same
 * layout twice, once measuring and once writing, so the measured file is the written one only when
 * the layout emits the same fields both times.
 */
#include "export/RiffWriter.h"

#include <algorithm>

#include "analysis/WaveWriter.h"
#include "platform/Bytes.h"

namespace exporting {

namespace {

constexpr size_t kFlushBytes = 1 << 20;  // a bank of many short waves writes in few calls
constexpr int64_t kMaxRiffBytes = 0xFFFFFFFFll;
constexpr int64_t kMax16 = 0xFFFF;
constexpr int64_t kMax32 = 0xFFFFFFFFll;
constexpr const char* kPast16 = "a count or an index past its 16-bit field";
constexpr const char* kPast32 = "a count or an index past its 32-bit field";

// Negative values fail too, so count16(-1) is refused rather than written as 0xFFFF.
bool within(int64_t v, int64_t top) { return v >= 0 && v <= top; }

// The smoother's output into the writer, buffered like every other field.
class WriterSink final : public analysis::ByteSink {
 public:
  explicit WriterSink(RiffWriter& writer) : writer_(writer) {}
  // Returning ok() lets the smoother stop at the first failed write instead of pushing the rest of
  // the audio into a dead writer.
  bool write(const uint8_t* data, int64_t n) override {
    writer_.bytes(data, size_t(n));
    return writer_.ok();
  }

 private:
  RiffWriter& writer_;
};

}  // namespace

RiffWriter::RiffWriter(const std::string& name, Mode mode)
    : measuring_(mode == Mode::Measure), file_(name) {}

bool RiffWriter::open() {
  if (!measuring_ && !file_.open()) fail(nullptr);
  return ok_;
}

// Only the first failure with a reason keeps it. A failure passed nullptr leaves reason_ empty, so
// reason() reports the file's own message instead.
void RiffWriter::fail(const char* why) {
  if (ok_ && why) reason_ = why;
  ok_ = false;
}

const std::string& RiffWriter::reason() const {
  return reason_.empty() ? file_.reason() : reason_;
}

bool RiffWriter::flush() {
  if (!ok_) return false;
  if (measuring_) return true;
  if (!buffer_.empty() && !file_.write(buffer_.data(), int64_t(buffer_.size())))
    fail(nullptr);
  flushed_ += int64_t(buffer_.size());
  buffer_.clear();
  return ok_;
}

// In measure mode nothing is stored, only counted. When writing, bytes already buffered are
// flushed first, so a large run lands after them and the file order stays the call order.
void RiffWriter::bytes(const uint8_t* data, size_t n) {
  if (!ok_) return;
  if (measuring_) {
    flushed_ += int64_t(n);
    return;
  }
  if (n >= kFlushBytes) {
    // Large runs go to the file as they are, after what is buffered.
    if (!flush()) return;
    if (!file_.write(data, int64_t(n))) fail(nullptr);
    flushed_ += int64_t(n);
    return;
  }
  buffer_.insert(buffer_.end(), data, data + n);
  // A flush failure here is only recorded in ok_, and the next call or commit() sees it.
  if (buffer_.size() >= kFlushBytes) flush();
}

void RiffWriter::id(FourCC id) {
  uint8_t four[4];
  // A shorter id is padded with spaces and a longer one is cut to four characters, so "fmt" goes
  // out as "fmt ".
  for (size_t i = 0; i < 4; ++i) four[i] = i < id.size() ? uint8_t(id[i]) : uint8_t(' ');
  bytes(four, 4);
}

void RiffWriter::le16(uint16_t v) {
  uint8_t b[2];
  platform::writeLE16(b, v);
  bytes(b, 2);
}

void RiffWriter::le32(uint32_t v) {
  uint8_t b[4];
  platform::writeLE32(b, v);
  bytes(b, 4);
}

void RiffWriter::fill(size_t n, uint8_t value) {
  if (!ok_) return;
  if (measuring_) {
    flushed_ += int64_t(n);
    return;
  }
  buffer_.insert(buffer_.end(), n, value);
  if (buffer_.size() >= kFlushBytes) flush();
}

void RiffWriter::count16(int64_t v) {
  if (!within(v, kMax16)) return fail(kPast16);
  le16(uint16_t(v));
}

void RiffWriter::count32(int64_t v) {
  if (!within(v, kMax32)) return fail(kPast32);
  le32(uint32_t(v));
}

void RiffWriter::field(std::string_view text, size_t width, uint8_t value) {
  const size_t n = std::min(text.size(), width);
  bytes(reinterpret_cast<const uint8_t*>(text.data()), n);
  fill(width - n, value);
}

// An offset at or past flushed_ is still in the buffer and is overwritten there. An earlier one
// has already gone to the file and is rewritten with writeAt. Measuring skips it, since only sizes
// matter.
void RiffWriter::patchLE32(int64_t offset, uint32_t v) {
  if (!ok_ || measuring_) return;
  uint8_t b[4];
  platform::writeLE32(b, v);
  if (offset >= flushed_) {
    std::copy_n(b, 4, buffer_.begin() + (offset - flushed_));
    return;
  }
  if (!file_.writeAt(offset, b, 4)) fail(nullptr);
}

void RiffWriter::patchCount32(int64_t offset, int64_t v) {
  if (!within(v, kMax32)) return fail(kPast32);
  patchLE32(offset, uint32_t(v));
}

// The size is written as 0 for now, and end() patches it at the recorded offset + 4.
void RiffWriter::beginChunk(FourCC chunk) {
  open_.push_back(position());
  id(chunk);
  le32(0);
}

void RiffWriter::beginList(FourCC list, FourCC type) {
  beginChunk(list);
  id(type);
}

void RiffWriter::end() {
  if (open_.empty()) return fail("a chunk closed twice");
  const int64_t start = open_.back();
  open_.pop_back();
  // The 8 covers the id and the size field. For example, a chunk opened at 12 with position 25 now
  // has size 5, which is patched at 16 and followed by one pad byte. The pad is not counted in the
  // size.
  const int64_t size = position() - start - 8;
  if (size > kMaxRiffBytes) return fail("the file would pass 4 GB");
  patchLE32(start + 4, uint32_t(size));
  if (size % 2) fill(1);
}

void RiffWriter::audio(uint8_t level, int64_t start, int stride, int outChannels,
                       int64_t length) {
  if (!ok_) return;
  // Measuring counts the smoothed length without reading any audio.
  if (measuring_) {
    flushed_ += analysis::SmoothedLength(length, level);
    return;
  }
  WriterSink sink(*this);
  // A failed write has failed the writer already; then the reason stays the file's.
  if (!analysis::copySmoothedData(level, sink, start, stride, outChannels, false, length))
    fail("the smoother is in use");
}

// An open chunk makes the commit fail, and the flush still runs so that any buffered failure is
// reported through the same reason.
bool RiffWriter::commit() {
  if (!open_.empty()) fail("a chunk left open");
  if (!flush()) return false;
  if (!measuring_ && !file_.commit()) fail(nullptr);
  return ok_;
}

// The measuring writer is given no name and never opens a file. The generic reason covers a layout
// that failed without naming why.
std::string riffMisfit(const RiffLayout& layout) {
  RiffWriter measure({}, RiffWriter::Mode::Measure);
  layout(measure);
  if (measure.commit()) return {};
  return measure.reason().empty() ? std::string("the layout failed") : measure.reason();
}

// Nothing is opened unless the measured layout fits, so a misfit leaves the old file untouched.
platform::SaveStatus saveRiffFile(const std::string& name, const RiffLayout& layout) {
  if (std::string why = riffMisfit(layout); !why.empty()) return {false, std::move(why)};
  RiffWriter w(name);
  if (!w.open()) return {false, w.reason()};
  layout(w);
  if (!w.commit()) return {false, w.reason()};
  return {true, {}};
}

}  // namespace exporting
