#include "editor/ClipboardImage.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/Bytes.h"

namespace editor {

namespace {

constexpr uint32_t kFmtBytes = 18;
// After "RIFF" and its size: "WAVE", the "fmt " chunk's head and body, the "data" head.
constexpr uint32_t kRiffSizeBeyondData = 4 + 8 + kFmtBytes + 8;

void appendText(std::vector<uint8_t>& out, const char* text) {
  out.insert(out.end(), text, text + 4);
}
void append16(std::vector<uint8_t>& out, uint16_t value) {
  uint8_t bytes[2];
  platform::writeLE16(bytes, value);
  out.insert(out.end(), bytes, bytes + 2);
}
void append32(std::vector<uint8_t>& out, uint32_t value) {
  uint8_t bytes[4];
  platform::writeLE32(bytes, value);
  out.insert(out.end(), bytes, bytes + 4);
}

// The first place at or after `from` where the four bytes of id stand.
std::optional<size_t> scanFor(const uint8_t* bytes, size_t size, size_t from, const char* id) {
  for (size_t at = from; at + 4 <= size; ++at)
    if (std::memcmp(bytes + at, id, 4) == 0) return at;
  return std::nullopt;
}

ClipboardAudio refused(const char* why) {
  ClipboardAudio audio;
  audio.refusal = why;
  return audio;
}

}  // namespace

const char* const kPasteNot16Bit = "Pasted sample must be 16 bit!";
const char* const kPasteNotUsable = "Clipboard does not hold a usable 16-bit PCM sample!";

std::vector<uint8_t> buildClipboardImage(uint16_t channels, uint32_t rate, uint32_t byteRate,
                                         const uint8_t* data, size_t n) {
  std::vector<uint8_t> out;
  out.reserve(kClipboardHeaderBytes + n);
  appendText(out, "RIFF");
  append32(out, uint32_t(n) + kRiffSizeBeyondData);
  appendText(out, "WAVE");
  appendText(out, "fmt ");
  append32(out, kFmtBytes);
  append16(out, 1);
  append16(out, channels);
  append32(out, rate);
  append32(out, byteRate);
  append16(out, uint16_t(2 * channels));
  append16(out, 16);
  append16(out, 0);
  appendText(out, "data");
  append32(out, uint32_t(n));
  if (n > 0) out.insert(out.end(), data, data + n);
  return out;
}

ClipboardAudio parseClipboardImage(const uint8_t* bytes, size_t size) {
  if (size < 4 || std::memcmp(bytes, "RIFF", 4) != 0) return refused(kPasteNotUsable);
  const std::optional<size_t> fmt = scanFor(bytes, size, 4, "fmt ");
  // The chunk size, tag, channels, rate, bytes per second, block align and bits.
  constexpr size_t kFields = 4 + 2 + 2 + 4 + 4 + 2 + 2;
  if (!fmt || size - *fmt - 4 < kFields) return refused(kPasteNotUsable);
  const uint8_t* field = bytes + *fmt + 4;
  const uint16_t tag = platform::readLE16(field + 4);
  const uint16_t channels = platform::readLE16(field + 6);
  const uint32_t rate = platform::readLE32(field + 8);
  const uint16_t bits = platform::readLE16(field + 18);
  if (bits != 16) return refused(kPasteNot16Bit);
  if (tag != 1 || channels < 1 || channels > 2 || rate == 0) return refused(kPasteNotUsable);

  const std::optional<size_t> data = scanFor(bytes, size, *fmt + 4 + kFields, "data");
  if (!data || size - *data < 8) return refused(kPasteNotUsable);
  const size_t offset = *data + 8;
  const size_t frame = size_t(2) * channels;
  size_t n = std::min<size_t>(platform::readLE32(bytes + *data + 4), size - offset);
  n -= n % frame;
  if (n == 0) return refused(kPasteNotUsable);

  ClipboardAudio audio;
  audio.channels = channels;
  audio.rate = rate;
  audio.dataOffset = offset;
  audio.dataSize = n;
  return audio;
}

}  // namespace editor
