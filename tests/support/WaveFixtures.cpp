/*
 * Builds audio file images byte by byte for reader and writer tests. append() lays out numbers in
 * either byte order, chunks nest into RIFF or FORM containers, and helpers make fmt, data, COMM
 * and SSND bodies, PCM patterns and per-test scratch files. Declared sizes can be overridden and
 * bodies cut or padded to a set length, so malformed files are as easy to build as good ones.
 */
#include "support/WaveFixtures.h"

#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fixtures {

// Fills the field low byte first and reverses it for big-endian: 0x1234 in 2 bytes gives 34 12
// little-endian and 12 34 big-endian. Bits above width are dropped.
void append(Bytes& out, uint64_t value, int width, Order order) {
  Bytes field;
  for (int i = 0; i < width; ++i) field.push_back(uint8_t((value >> (8 * i)) & 0xFF));
  if (order == Order::Big) std::reverse(field.begin(), field.end());
  out.insert(out.end(), field.begin(), field.end());
}

void appendText(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

Bytes chunkBytes(const Chunk& chunk, Order order) {
  Bytes out;
  appendText(out, chunk.id);
  // A declared size overrides the body's real length. A pad byte for an odd body is added only
  // when asked for and is never counted in the size.
  append(out, chunk.declaredSize.value_or(uint32_t(chunk.body.size())), 4, order);
  out.insert(out.end(), chunk.body.begin(), chunk.body.end());
  if (chunk.pad && chunk.body.size() % 2 == 1) out.push_back(0);
  return out;
}

namespace {
Bytes formOf(std::string_view id, std::string_view formType, const std::vector<Chunk>& chunks,
             std::optional<uint32_t> declaredSize, Order order) {
  Bytes body;
  appendText(body, formType);
  for (const Chunk& chunk : chunks) {
    const Bytes bytes = chunkBytes(chunk, order);
    body.insert(body.end(), bytes.begin(), bytes.end());
  }
  Bytes out;
  appendText(out, id);
  // The form size covers the form type and the chunks, not the 8 bytes of id and size.
  append(out, declaredSize.value_or(uint32_t(body.size())), 4, order);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}
}  // namespace

Bytes riffImage(const std::vector<Chunk>& chunks, std::string_view formType,
                std::optional<uint32_t> declaredSize) {
  return formOf("RIFF", formType, chunks, declaredSize, Order::Little);
}

Bytes formImage(const std::vector<Chunk>& chunks, std::string_view formType,
                std::optional<uint32_t> declaredSize) {
  return formOf("FORM", formType, chunks, declaredSize, Order::Big);
}

Chunk fmtChunk(const WavFormat& f) {
  // 2 channels of 16 bits give a block of 4 bytes, so 44100 Hz gives 176400 bytes per second.
  const uint32_t block = uint32_t(f.channels) * (f.bits / 8u);
  Bytes body;
  append(body, f.tag, 2, Order::Little);
  append(body, f.channels, 2, Order::Little);
  append(body, f.rate, 4, Order::Little);
  append(body, uint64_t(f.rate) * block, 4, Order::Little);
  append(body, block, 2, Order::Little);
  append(body, f.bits, 2, Order::Little);
  append(body, 0, 2, Order::Little);  // extra size
  // The length cuts the body short or zero-pads it past the fields written.
  body.resize(f.length, 0);
  return {"fmt ", body};
}

Chunk dataChunk(Bytes samples) { return {"data", std::move(samples)}; }

Chunk extensibleFmtChunk(const ExtensibleFormat& f) {
  const uint32_t block = uint32_t(f.channels) * (f.bits / 8u);
  Bytes body;
  append(body, 0xFFFE, 2, Order::Little);
  append(body, f.channels, 2, Order::Little);
  append(body, f.rate, 4, Order::Little);
  append(body, uint64_t(f.rate) * block, 4, Order::Little);
  append(body, block, 2, Order::Little);
  append(body, f.bits, 2, Order::Little);
  append(body, f.extraSize, 2, Order::Little);
  append(body, f.validBits, 2, Order::Little);
  append(body, f.channels == 1 ? 0x4 : 0x3, 4, Order::Little);  // centre, or left and right
  // xxxxxxxx-0000-0010-8000-00aa00389b71 with the sub-format's tag in front.
  append(body, f.subTag, 4, Order::Little);
  for (uint8_t b : {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71})
    body.push_back(b);
  body.resize(f.length, 0);
  return {"fmt ", body};
}

// The exponent is 16383 plus the index of the rate's top bit, and the mantissa holds that bit at
// bit 63. For example, 44100 is 0xAC44 with top bit 15, so the head is 16398 (40 0E) and the
// mantissa starts AC 44.
Extended80 extendedRate(uint32_t rate) {
  Extended80 out{};
  if (rate == 0) return out;
  int top = 31;
  while (!(rate >> top & 1)) --top;
  const uint16_t head = uint16_t(16383 + top);
  out[0] = uint8_t(head >> 8);
  out[1] = uint8_t(head & 0xFF);
  const uint64_t mantissa = uint64_t(rate) << (63 - top);
  for (int i = 0; i < 8; ++i) out[2 + i] = uint8_t(mantissa >> (56 - 8 * i));
  return out;
}

Chunk commChunk(uint16_t channels, uint32_t frames, uint16_t bits, const Extended80& rate,
                size_t length) {
  Bytes body;
  append(body, channels, 2, Order::Big);
  append(body, frames, 4, Order::Big);
  append(body, bits, 2, Order::Big);
  body.insert(body.end(), rate.begin(), rate.end());
  body.resize(length, 0);
  return {"COMM", body};
}

Chunk ssndChunk(const Bytes& samples, uint32_t offset, uint32_t blockSize) {
  Bytes body;
  append(body, offset, 4, Order::Big);
  append(body, blockSize, 4, Order::Big);
  // Bytes 0xA0, 0xA1 and onward fill the declared offset before the audio, so a reader that
  // ignores the offset reads them as samples.
  for (uint32_t i = 0; i < offset; ++i) body.push_back(uint8_t(0xA0 + i));
  body.insert(body.end(), samples.begin(), samples.end());
  return {"SSND", body};
}

Bytes wavFile(const WavFormat& format, const Bytes& samples) {
  return riffImage({fmtChunk(format), dataChunk(samples)});
}

Bytes aiffFile(uint16_t channels, uint16_t bits, uint32_t rate, const Bytes& samples) {
  const uint32_t frameBytes = uint32_t(channels) * (bits / 8u);
  // Counts only whole frames; a bit depth below 8 gives 0 bytes per frame and 0 frames.
  const uint32_t frames = frameBytes ? uint32_t(samples.size() / frameBytes) : 0;
  return formImage({commChunk(channels, frames, bits, extendedRate(rate)), ssndChunk(samples)});
}

Bytes pattern(size_t frames, int channels, int bits, Order order) {
  Bytes out;
  const int width = bits / 8;
  for (size_t i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      // Distinct bytes in every position, so a swap or a shift shows.
      const uint64_t value = (i * 2654435761u + uint64_t(c) * 40503u + 17u) & 0xFFFFFFFFu;
      append(out, value, width, order);
    }
  }
  return out;
}

Bytes pcm16(const std::vector<int16_t>& samples, Order order) {
  // Byte by byte into one buffer: the writers' tables make samples by the megabyte.
  Bytes out;
  out.reserve(2 * samples.size());
  for (const int16_t s : samples) {
    // Writes two's complement, so −2 becomes FF FE big-endian.
    const uint8_t low = uint8_t(uint16_t(s) & 0xFF), high = uint8_t(uint16_t(s) >> 8);
    out.push_back(order == Order::Big ? high : low);
    out.push_back(order == Order::Big ? low : high);
  }
  return out;
}

Bytes swapped16(const Bytes& bigEndian) {
  Bytes out(bigEndian);
  // A trailing odd byte stays where it is.
  for (size_t i = 0; i + 1 < out.size(); i += 2) std::swap(out[i], out[i + 1]);
  return out;
}

void writeFile(const std::string& path, const Bytes& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + path);
}

std::string scratchPath(const std::string& name) {
  std::string folder = QDir::tempPath().toStdString();
  if (const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info()) {
    std::string own = std::string(test->test_suite_name()) + "." + test->name();
    // Each test gets its own folder under the temporary path, with slashes in parameterised names
    // turned into underscores. Outside a test, the temporary path itself is used.
    std::replace(own.begin(), own.end(), '/', '_');
    folder += "/" + own;
  }
  std::filesystem::create_directories(folder);
  return folder + "/" + name;
}

Bytes readWholeFile(const std::string& path) {
  // One read: the writers' tables read back files of megabytes.
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  // A missing or empty file gives no bytes, and a short read is cut to what arrived.
  if (!file) return {};
  const std::streamoff size = file.tellg();
  if (size <= 0) return {};
  file.seekg(0);
  Bytes bytes(static_cast<size_t>(size));
  file.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size));
  bytes.resize(static_cast<size_t>(file.gcount()));
  return bytes;
}

}  // namespace fixtures
