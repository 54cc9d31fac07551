#include "editor/ClipboardImage.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "analysis/FormatChunk.h"
#include "platform/Bytes.h"

namespace editor {

namespace {

constexpr uint32_t kFmtBytes = 18;
// After "RIFF" and its size: "WAVE", the "fmt " chunk's head and body, the "data" head.
constexpr uint32_t kRiffSizeBeyondData = 4 + 8 + kFmtBytes + 8;

// Each writes at `at` and gives the place after what it wrote.
uint8_t* putText(uint8_t* at, const char* text) {
  std::memcpy(at, text, 4);
  return at + 4;
}
uint8_t* put16(uint8_t* at, uint16_t value) {
  platform::writeLE16(at, value);
  return at + 2;
}
uint8_t* put32(uint8_t* at, uint32_t value) {
  platform::writeLE32(at, value);
  return at + 4;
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

namespace {

void writeHeader(uint8_t* into, uint16_t channels, uint32_t rate, uint32_t byteRate, size_t n) {
  uint8_t* at = putText(into, "RIFF");
  at = put32(at, uint32_t(n) + kRiffSizeBeyondData);
  at = putText(at, "WAVE");
  at = putText(at, "fmt ");
  at = put32(at, kFmtBytes);
  at = put16(at, 1);
  at = put16(at, channels);
  at = put32(at, rate);
  at = put32(at, byteRate);
  at = put16(at, uint16_t(2 * channels));
  at = put16(at, 16);
  at = put16(at, 0);
  at = putText(at, "data");
  put32(at, uint32_t(n));
}

}  // namespace

void writeClipboardImage(uint8_t* into, uint16_t channels, uint32_t rate, uint32_t byteRate,
                         const uint8_t* data, size_t n) {
  writeHeader(into, channels, rate, byteRate, n);
  if (n > 0) std::memcpy(into + kClipboardHeaderBytes, data, n);
}

ClipboardAudio parseClipboardImage(const uint8_t* bytes, size_t size) {
  if (size < 4 || std::memcmp(bytes, "RIFF", 4) != 0) return refused(kPasteNotUsable);
  const std::optional<size_t> fmt = scanFor(bytes, size, 4, "fmt ");
  // The chunk size, tag, channels, rate, bytes per second, block align and bits.
  constexpr size_t kBodyFields = 2 + 2 + 4 + 4 + 2 + 2;
  constexpr size_t kFields = 4 + kBodyFields;
  if (!fmt || size - *fmt - 4 < kFields) return refused(kPasteNotUsable);
  const uint8_t* field = bytes + *fmt + 4;
  // The fields are read whatever size the chunk gives; an extensible record must be whole.
  const size_t body = std::max<size_t>(
      kBodyFields, std::min<size_t>(platform::readLE32(field), size - *fmt - 8));
  const analysis::TWaveFormatEx format = analysis::decodeFormatChunk(field + 4, body);
  const uint16_t channels = format.nChannels;
  const uint32_t rate = format.nSamplesPerSec;
  if (format.wBitsPerSample != 16) return refused(kPasteNot16Bit);
  if (format.wFormatTag != 1 || channels < 1 || channels > 2 || rate == 0)
    return refused(kPasteNotUsable);
  // As a file's check: the byte rate must fit its field, or a device would be sized by it.
  if (!analysis::byteRateFits(channels, rate, 16)) return refused(kPasteNotUsable);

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
