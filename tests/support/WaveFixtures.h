#pragma once
// Writes WAV and AIFF images chunk by chunk for the reader's tests: any chunk order,
// odd chunks with or without their pad, declared sizes unlike the bytes present, cut
// files and rates given as literal 80-bit bytes. Its byte routines are its own, apart
// from the program's, so that one mistake cannot hide on both sides.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fixtures {

using Bytes = std::vector<uint8_t>;
using Extended80 = std::array<uint8_t, 10>;

enum class Order { Little, Big };

// Appends the low `width` bytes of value in the given order.
void append(Bytes& out, uint64_t value, int width, Order order);
void appendText(Bytes& out, std::string_view text);

struct Chunk {
  Chunk(std::string chunkId, Bytes chunkBody, std::optional<uint32_t> size = {})
      : id(std::move(chunkId)), body(std::move(chunkBody)), declaredSize(size) {}

  std::string id;  // four characters
  Bytes body;
  std::optional<uint32_t> declaredSize;  // the body's size unless given
  bool pad = true;                       // one zero byte after an odd body
};

// Header and body of one chunk (RIFF sizes little-endian, AIFF big-endian).
Bytes chunkBytes(const Chunk& chunk, Order order);
// "RIFF" + size + form type + chunks; the size covers what follows it unless given.
Bytes riffImage(const std::vector<Chunk>& chunks, std::string_view formType = "WAVE",
                std::optional<uint32_t> declaredSize = {});
// "FORM" + size + form type + chunks.
Bytes formImage(const std::vector<Chunk>& chunks, std::string_view formType = "AIFF",
                std::optional<uint32_t> declaredSize = {});

struct WavFormat {
  uint16_t tag = 1;
  uint16_t channels = 1;
  uint32_t rate = 44100;
  uint16_t bits = 16;
  size_t length = 16;  // bytes of the "fmt " body: 16, 18, or shorter to break it
};
// Byte rate and block align follow from the fields.
Chunk fmtChunk(const WavFormat& format);
Chunk dataChunk(Bytes samples);

// A WAVE_FORMAT_EXTENSIBLE "fmt " body (tag 0xFFFE): the 18 bytes with extraSize, then
// valid bits, a channel mask and the sub-format GUID, whose first two bytes are subTag
// (1 PCM, 3 float) before the rest of the standard GUID.
struct ExtensibleFormat {
  uint16_t channels = 2;
  uint32_t rate = 44100;
  uint16_t bits = 16;
  uint16_t validBits = 16;
  uint16_t subTag = 1;
  uint16_t extraSize = 22;
  size_t length = 40;
};
Chunk extensibleFmtChunk(const ExtensibleFormat& format);

// A whole rate as the 80-bit number AIFF stores.
Extended80 extendedRate(uint32_t rate);
Chunk commChunk(uint16_t channels, uint32_t frames, uint16_t bits, const Extended80& rate,
                size_t length = 18);
// offset bytes of junk come before the samples, as the offset field says.
Chunk ssndChunk(const Bytes& samples, uint32_t offset = 0, uint32_t blockSize = 0);

// A plain file: "fmt " then "data".
Bytes wavFile(const WavFormat& format, const Bytes& samples);
// A plain file: COMM then SSND; frames follow from the data.
Bytes aiffFile(uint16_t channels, uint16_t bits, uint32_t rate, const Bytes& samples);

// Interleaved samples of a known pattern, bits/8 bytes each, in the given order.
Bytes pattern(size_t frames, int channels, int bits, Order order);
// 16-bit samples in the given order.
Bytes pcm16(const std::vector<int16_t>& samples, Order order);
// The 16-bit samples of a big-endian block, byte-swapped to little-endian.
Bytes swapped16(const Bytes& bigEndian);

void writeFile(const std::string& path, const Bytes& bytes);
// A path in the running test's own folder of the temporary folder.
std::string scratchPath(const std::string& name);
Bytes readWholeFile(const std::string& path);

}  // namespace fixtures
