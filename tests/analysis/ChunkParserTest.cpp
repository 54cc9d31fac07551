// The chunk walker and the parser's own operations, with their exact errors.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "ReaderFixture.h"

using namespace fixtures;
using analysis::ChunkInfo;
using analysis::fourCC;
using analysis::RiffFile;
using analysis::TWavParser;

namespace {

// An action that returns normally fails the test. An exception of any type other than Error
// escapes this helper and fails the test as well.
template <typename Error, typename Action>
void expectError(Action action, const std::string& message) {
  try {
    action();
    ADD_FAILURE() << "nothing raised, expected " << message;
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), message);
  }
}

}  // namespace

// Only regular files open. A FIFO, a folder, a device node and a missing path all fail, and each
// failure leaves the file closed, even right after the successful open.
TEST(RiffFile, OpensRegularFilesOnly) {
  const std::string plain = scratchPath("plain.bin");
  writeFile(plain, Bytes(10, 1));
  const std::string pipe = scratchPath("pipe.bin");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::string folder = scratchPath("folder.bin");
  std::filesystem::create_directory(folder);

  RiffFile file;
  EXPECT_TRUE(file.open(plain));
  EXPECT_EQ(file.fileSize(), 10);
  for (const std::string& path : {pipe, folder, std::string("/dev/zero"), scratchPath("none")}) {
    EXPECT_FALSE(file.open(path)) << path;
    EXPECT_FALSE(file.isOpen());
  }
}

// The walk stops at the parent's end or the file's, whichever is first.
TEST(RiffFile, DescendStaysInsideParentAndFile) {
  // The form size 28 covers the WAVE tag (4), "one " with 3 bytes plus pad (12) and the LIST
  // holding only its INFO tag (12), so "two " lies past the form's end.
  const Bytes image = riffImage({{"one ", Bytes(3, 1)}, {"LIST", {'I', 'N', 'F', 'O'}},
                                 {"two ", Bytes(4, 2)}},
                                "WAVE", 4 + 12 + 12);  // the form ends after LIST
  const std::string path = scratchPath("walk.wav");
  writeFile(path, image);
  RiffFile file;
  ASSERT_TRUE(file.open(path));

  ChunkInfo riff;
  riff.fccType = fourCC("WAVE");
  ASSERT_TRUE(file.descend(riff, nullptr, RiffFile::Find::Riff));
  // 8 is just past the RIFF id and size; the position 12 is past the WAVE form type, which the
  // descent reads.
  EXPECT_EQ(riff.dwDataOffset, 8);
  EXPECT_EQ(riff.cksize, 28u);
  EXPECT_EQ(file.position(), 12);

  ChunkInfo list;
  list.ckid = fourCC("LIST");
  ASSERT_TRUE(file.descend(list, &riff, RiffFile::Find::Chunk));
  EXPECT_EQ(list.dwDataOffset, 12 + 12 + 8);  // past "one " and its pad
  EXPECT_EQ(list.fccType, fourCC("INFO"));
  // Descending into a LIST also reads its form type, so the position ends 4 bytes past the data
  // start.
  EXPECT_EQ(file.position(), list.dwDataOffset + 4);

  ChunkInfo two;
  two.ckid = fourCC("two ");
  ASSERT_TRUE(file.seek(12));
  // Bounded by the 28-byte form, the walk never reaches "two "; without a parent it runs to the
  // file's end and finds it.
  EXPECT_FALSE(file.descend(two, &riff, RiffFile::Find::Chunk));
  ASSERT_TRUE(file.seek(12));
  EXPECT_TRUE(file.descend(two, nullptr, RiffFile::Find::Chunk));

  // A parent that claims more than the file holds ends at the file.
  ChunkInfo huge = riff;
  huge.cksize = 0xFFFFFFFFu;
  ChunkInfo none;
  none.ckid = fourCC("none");
  ASSERT_TRUE(file.seek(12));
  // The walk ends at the file's end, not at the claimed 4 GB, and reports not found.
  EXPECT_FALSE(file.descend(none, &huge, RiffFile::Find::Chunk));
}

class Parser : public ReaderTest {
 protected:
  TWavParser parser;
};

// Seek, CheckOpen and Rewind with no file report "No File to Process"; opening a missing file
// reports a position error instead.
TEST_F(Parser, ErrorsCarryTheirMessages) {
  expectError<analysis::EWavParserError>([&] { parser.Seek(0); }, "No File to Process");
  expectError<analysis::EWavParserError>([&] { parser.CheckOpen(); }, "No File to Process");
  expectError<analysis::EWavParserError>([&] { parser.Open(scratchPath("none.wav")); },
                                         "Cannot change file position");
  // An empty name opens nothing and throws nothing, and FileName stays empty.
  parser.Open("");
  EXPECT_TRUE(parser.FileName().empty());
  expectError<analysis::EWavParserError>([&] { parser.Rewind(); }, "No File to Process");

  const std::string path = put("a.wav", wavFile({}, Bytes(100, 0)));
  parser.Open(path);
  EXPECT_EQ(parser.FileName(), path);
  expectError<analysis::EWavParserError>([&] { parser.Seek(-1); },
                                         "Cannot change file position");
  ChunkInfo riff, chunk;
  parser.DescendRiff(fourCC("WAVE"), riff);
  // EChunkNotFound is a parser error too.
  expectError<analysis::EWavParserError>(
      [&] { parser.DescendChunk(fourCC("cue "), riff, chunk); }, "Chunk Not Found");
  // A wrong form type, or CheckAiff on a WAVE image, throws the narrower EChunkNotFound.
  expectError<analysis::EChunkNotFound>([&] { parser.DescendRiff(fourCC("AVI "), riff); },
                                        "Chunk Not Found");
  expectError<analysis::EChunkNotFound>([&] { parser.CheckAiff(); }, "Chunk Not Found");
  // Close drops the name, and Rewind then finds no file again.
  parser.Close();
  EXPECT_TRUE(parser.FileName().empty());
  expectError<analysis::EWavParserError>([&] { parser.Rewind(); }, "No File to Process");
}

TEST_F(Parser, ReadChunkDataStopsAtTheBufferAndTheChunk) {
  Bytes data = pattern(50, 1, 16, Order::Little);
  // 50 mono 16-bit samples make 100 bytes; the tail of 0xEE after them would show up if a read ran
  // past the data chunk.
  parser.Open(put("b.wav", riffImage({dataChunk(data), {"tail", Bytes(8, 0xEE)}})));
  ChunkInfo riff, chunk;
  parser.DescendRiff(fourCC("WAVE"), riff);
  parser.DescendChunk(fourCC("data"), riff, chunk);
  EXPECT_EQ(chunk.cksize, 100u);

  // The guard byte at index 10 shows that a 10-byte read writes no more than it was asked for.
  uint8_t small[10 + 1] = {};
  small[10] = 0x5A;
  EXPECT_EQ(parser.ReadChunkData(chunk, small, 10), 10);
  EXPECT_EQ(Bytes(small, small + 10), Bytes(data.begin(), data.begin() + 10));
  EXPECT_EQ(small[10], 0x5A);

  Bytes large(200, 0);
  // Asking for 200 returns only the chunk's 100 bytes; large[100] staying 0 shows nothing from the
  // tail was read.
  EXPECT_EQ(parser.ReadChunkData(chunk, large.data(), 200), 100);
  EXPECT_EQ(Bytes(large.begin(), large.begin() + 100), data);
  EXPECT_EQ(large[100], 0);
}

TEST_F(Parser, AiffChunksInAnyOrder) {
  const Bytes samples = pattern(3, 1, 16, Order::Big);
  // An odd COMM of 19 bytes with its pad, then SSND right after it.
  parser.Open(put("c.aiff", formImage({{"NAME", Bytes(5, 'n')},
                                        commChunk(1, 3, 16, extendedRate(8000), 19),
                                        ssndChunk(samples, 2)})));
  parser.CheckAiff();
  // FindAiffChunk returns the chunk's data size, 5 here, and 0 when the chunk is absent.
  EXPECT_EQ(parser.FindAiffChunk(fourCC("NAME")), 5u);

  analysis::TWaveFormatEx format;
  parser.ReadCOMM(format);
  EXPECT_EQ(format.wFormatTag, 1);
  EXPECT_EQ(format.nChannels, 1);
  EXPECT_EQ(format.wBitsPerSample, 16);
  EXPECT_EQ(format.nSamplesPerSec, 8000u);
  // 8000 samples per second × block align 2 (one channel of 16 bits) = 16000.
  EXPECT_EQ(format.nAvgBytesPerSec, 16000u);
  EXPECT_EQ(format.nBlockAlign, 2);
  EXPECT_EQ(format.cbSize, 0);
  // It stands past COMM's 19 bytes and pad: the next chunk is SSND.
  EXPECT_EQ(parser.FindAiffChunk(fourCC("SSND")), 8u + 2 + 6);

  ChunkInfo sound;
  parser.FindSSND(sound);
  // FORM header 12, NAME 14 (8 + 5 + pad), COMM 28 (8 + 19 + pad), SSND header 8, its offset and
  // block size 8, then the 2 skipped bytes; cksize counts only the 6 sample bytes.
  EXPECT_EQ(sound.dwDataOffset, 12 + 14 + 28 + 8 + 8 + 2);
  EXPECT_EQ(sound.cksize, 6u);
  EXPECT_EQ(parser.FindAiffChunk(fourCC("none")), 0u);
}

TEST_F(Parser, DataExtractorLocatesTheSamples) {
  const Bytes samples = pattern(20, 2, 16, Order::Little);
  analysis::TWaveDataExtractor wav(put("d.wav", wavFile({.channels = 2}, samples)));
  EXPECT_EQ(wav.FormChunk().fccType, fourCC("WAVE"));
  // 44 is the length of a canonical WAVE header with no extra chunks.
  EXPECT_EQ(wav.DataChunk().dwDataOffset, 44);
  Bytes read(samples.size(), 0);
  EXPECT_EQ(wav.ReadData(read.data(), int64_t(read.size())), int64_t(samples.size()));
  EXPECT_EQ(read, samples);

  const Bytes big = pattern(20, 2, 16, Order::Big);
  analysis::TWaveDataExtractor aiff(
      put("d.aiff", formImage({ssndChunk(big, 3), commChunk(2, 20, 16, extendedRate(44100))})));
  // FORM's 12, SSND's 8-byte header with its 8 bytes of offset and block size, then the 3 skipped
  // bytes; COMM comes after SSND and is still found.
  EXPECT_EQ(aiff.DataChunk().dwDataOffset, 12 + 16 + 3);
  EXPECT_EQ(aiff.DataChunk().cksize, big.size());
  EXPECT_EQ(aiff.ReadData(read.data(), int64_t(read.size())), int64_t(big.size()));
  // Big-endian samples come back as stored, with no byte swapping.
  EXPECT_EQ(read, big);
}

TEST_F(Parser, ShortCommLeavesTheRecordZeroed) {
  // A 16-byte COMM is shorter than the 18 bytes a full record needs.
  parser.Open(put("short.aiff", formImage({commChunk(2, 3, 16, extendedRate(8000), 16),
                                           ssndChunk(Bytes(12, 1))})));
  analysis::TWaveFormatEx format;
  format.nChannels = 9;
  format.nSamplesPerSec = 9;
  EXPECT_THROW(parser.ReadCOMM(format), std::runtime_error);
  // The failed read still zeroes the record, so the 9s set beforehand do not survive.
  EXPECT_EQ(format.nChannels, 0);
  EXPECT_EQ(format.nSamplesPerSec, 0u);
  EXPECT_EQ(format.wBitsPerSample, 0);
}
