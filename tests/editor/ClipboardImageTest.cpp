// The clipboard's RIFF WAVE image: built byte for byte as the copy commands give it, and
// read back only when the whole of it can be used, whatever another program put there.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/ClipboardImage.h"
#include "support/WaveFixtures.h"

namespace {

using editor::kPasteNot16Bit;
using editor::kPasteNotUsable;
using fixtures::Bytes;

// The image as the copy commands write it into the clipboard's buffer.
Bytes imageOf(uint16_t channels, uint32_t rate, uint32_t byteRate, const uint8_t* data, size_t n) {
  Bytes image(editor::kClipboardHeaderBytes + n, 0xEE);
  editor::writeClipboardImage(image.data(), channels, rate, byteRate, data, n);
  return image;
}

TEST(ClipboardImage, ACopyOf1000MonoBytesIs1046BytesWithThisHeader) {
  Bytes data(1000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7);
  const Bytes image = imageOf(1, 44100, 88200, data.data(), data.size());
  ASSERT_EQ(image.size(), 1046u);
  const Bytes header = {0x52, 0x49, 0x46, 0x46, 0x0E, 0x04, 0x00, 0x00, 0x57, 0x41, 0x56, 0x45,
                        0x66, 0x6D, 0x74, 0x20, 0x12, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00,
                        0x44, 0xAC, 0x00, 0x00, 0x88, 0x58, 0x01, 0x00, 0x02, 0x00, 0x10, 0x00,
                        0x00, 0x00, 0x64, 0x61, 0x74, 0x61, 0xE8, 0x03, 0x00, 0x00};
  EXPECT_EQ(Bytes(image.begin(), image.begin() + 46), header);
  EXPECT_EQ(Bytes(image.begin() + 46, image.end()), data);
}

TEST(ClipboardImage, OurOwnImageAndSoxLikeFilesAreAccepted) {
  const Bytes stereo = fixtures::pcm16({1, -1, 2, -2, 3, -3}, fixtures::Order::Little);
  const Bytes own = imageOf(2, 48000, 192000, stereo.data(), stereo.size());
  const editor::ClipboardAudio ours = editor::parseClipboardImage(own.data(), own.size());
  ASSERT_TRUE(ours.accepted()) << ours.refusal;
  EXPECT_EQ(ours.channels, 2);
  EXPECT_EQ(ours.rate, 48000u);
  EXPECT_EQ(ours.dataOffset, 46u);
  EXPECT_EQ(ours.dataSize, 12u);

  // A 16-byte "fmt " body, as sox writes it, with a LIST chunk before the data.
  const Bytes file = fixtures::riffImage(
      {fixtures::fmtChunk({.channels = 1, .rate = 22050}),
       fixtures::Chunk("LIST", Bytes(10, 'x')), fixtures::dataChunk(Bytes(8, 5))});
  const editor::ClipboardAudio sox = editor::parseClipboardImage(file.data(), file.size());
  ASSERT_TRUE(sox.accepted()) << sox.refusal;
  EXPECT_EQ(sox.channels, 1);
  EXPECT_EQ(sox.rate, 22050u);
  EXPECT_EQ(sox.dataSize, 8u);
  EXPECT_EQ(Bytes(file.begin() + ptrdiff_t(sox.dataOffset), file.end()), Bytes(8, 5));
}

// Before the fix, only the bits were looked at, and a declared size past the block was read
// beyond it.
TEST(ClipboardImage, AnImageIsRefusedUnlessItsFormatAndDataCanBeUsed) {
  using fixtures::Chunk;
  const Bytes pcm(40, 1);
  auto wav = [&](fixtures::WavFormat format, Bytes data = Bytes(40, 1)) {
    return fixtures::riffImage({fixtures::fmtChunk(format), fixtures::dataChunk(data)});
  };
  auto ext = [&](fixtures::ExtensibleFormat format) {
    return fixtures::riffImage({fixtures::extensibleFmtChunk(format), fixtures::dataChunk(pcm)});
  };
  struct Row {
    const char* name;
    Bytes image;
    const char* refusal;  // nullptr: accepted
    size_t dataSize;
  };
  Bytes cut = wav({});
  cut.resize(cut.size() - 3);  // 37 bytes present of 40 declared
  Bytes overstated = wav({.channels = 2});
  overstated[40] = 0xFF;  // "data" size far past the block
  const std::vector<Row> rows = {
      {"8 bits", wav({.bits = 8}), kPasteNot16Bit, 0},
      {"24 bits over a float tag", wav({.tag = 3, .bits = 24}), kPasteNot16Bit, 0},
      {"float tag", wav({.tag = 3}), kPasteNotUsable, 0},
      {"three channels", wav({.channels = 3}), kPasteNotUsable, 0},
      {"no channels", wav({.channels = 0}), kPasteNotUsable, 0},
      {"rate 0", wav({.rate = 0}), kPasteNotUsable, 0},
      {"no RIFF", Bytes{'R', 'I', 'F', 'X', 0, 0, 0, 0}, kPasteNotUsable, 0},
      {"empty", Bytes{}, kPasteNotUsable, 0},
      {"no fmt", fixtures::riffImage({fixtures::dataChunk(pcm)}), kPasteNotUsable, 0},
      {"fmt cut short", fixtures::riffImage({fixtures::Chunk("fmt ", Bytes{1, 0, 1, 0})}),
       kPasteNotUsable, 0},
      {"no data", fixtures::riffImage({fixtures::fmtChunk({})}), kPasteNotUsable, 0},
      {"no whole frame", wav({.channels = 2}, Bytes(2, 1)), kPasteNotUsable, 0},
      {"data cut short: whole frames present", cut, nullptr, 36},
      {"size past the block", overstated, nullptr, 40},
      {"odd mono data", wav({}, Bytes(41, 1)), nullptr, 40},
      // Extensible records: 16-bit PCM in one or two channels is plain PCM.
      {"extensible PCM stereo", ext({}), nullptr, 40},
      {"extensible PCM mono", ext({.channels = 1}), nullptr, 40},
      {"extensible float", ext({.bits = 32, .validBits = 32, .subTag = 3}), kPasteNot16Bit, 0},
      {"extensible 16-bit float", ext({.subTag = 3}), kPasteNotUsable, 0},
      {"extensible 12 of 16 bits valid", ext({.validBits = 12}), kPasteNotUsable, 0},
      {"extensible three channels", ext({.channels = 3}), kPasteNotUsable, 0},
      {"extensible cut to 39 bytes", ext({.length = 39}), kPasteNotUsable, 0},
      // The byte rate, channels x rate x 2, must fit 32 bits.
      {"stereo rate 4294967295", wav({.channels = 2, .rate = 0xFFFFFFFFu}), kPasteNotUsable, 0},
      {"mono rate 2^31", wav({.rate = 0x80000000u}), kPasteNotUsable, 0},
      {"mono rate 2^31 - 1", wav({.rate = 0x7FFFFFFFu}), nullptr, 40},
      {"stereo rate 2^30", wav({.channels = 2, .rate = 0x40000000u}), kPasteNotUsable, 0},
      {"stereo rate 2^30 - 1", wav({.channels = 2, .rate = 0x3FFFFFFFu}), nullptr, 40},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const editor::ClipboardAudio audio =
        editor::parseClipboardImage(row.image.data(), row.image.size());
    if (!row.refusal) {
      ASSERT_TRUE(audio.accepted()) << audio.refusal;
      EXPECT_EQ(audio.dataSize, row.dataSize);
      EXPECT_LE(audio.dataOffset + audio.dataSize, row.image.size());
    } else {
      EXPECT_EQ(audio.refusal, row.refusal);
    }
  }
}

// A block the size of a sample: the same header fields and every byte of the audio after them.
TEST(ClipboardImage, ACopyOfASampleSizedBlockHoldsEveryByteAfterItsHeader) {
  const size_t n = (size_t(5) << 20) + 2;
  Bytes data(n);
  for (size_t i = 0; i < n; ++i) data[i] = uint8_t(i * 13 + i / 4099);
  const Bytes image = imageOf(2, 44100, 176400, data.data(), n);
  ASSERT_EQ(image.size(), 46 + n);
  auto le32 = [&](size_t at) {
    return uint32_t(image[at]) | uint32_t(image[at + 1]) << 8 | uint32_t(image[at + 2]) << 16 |
           uint32_t(image[at + 3]) << 24;
  };
  EXPECT_EQ(Bytes(image.begin(), image.begin() + 4), (Bytes{'R', 'I', 'F', 'F'}));
  EXPECT_EQ(le32(4), uint32_t(n + 38));
  EXPECT_EQ(Bytes(image.begin() + 36, image.begin() + 40), (Bytes{0, 0, 'd', 'a'}));
  EXPECT_EQ(le32(24), 44100u);
  EXPECT_EQ(le32(28), 176400u);
  EXPECT_EQ(le32(42), uint32_t(n));
  EXPECT_TRUE(std::equal(data.begin(), data.end(), image.begin() + 46));
}

}  // namespace
