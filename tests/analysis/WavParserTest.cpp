// The format check and the load, on files the generator writes.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "ReaderFixture.h"

using namespace fixtures;

namespace {

// Each value is cut to its low byte.
Bytes bytesOf(std::initializer_list<int> values) {
  Bytes out;
  for (int v : values) out.push_back(uint8_t(v));
  return out;
}

// Fills the leading bytes of an 80-bit rate record; the rest stay zero.
Extended80 rate80(std::initializer_list<int> head) {
  Extended80 out{};
  int i = 0;
  for (int v : head) out[size_t(i++)] = uint8_t(v);
  return out;
}

const Extended80 k44100 = rate80({0x40, 0x0E, 0xAC, 0x44});

// A five-byte body: odd, so it is written with a pad byte after it.
Chunk nameChunk() { return {"NAME", bytesOf({'h', 'e', 'l', 'l', 'o'})}; }

}  // namespace

// A data chunk whose size is no whole number of frames loads the whole frames only.
TEST_F(ReaderTest, WavDataTrimmedToWholeFrames) {
  // A frame is 2 bytes per channel, so 1001 mono bytes keep 1000, and 4001 or 4002 stereo bytes
  // keep 4000.
  struct Case {
    uint16_t channels;
    size_t dataBytes;
    int64_t expectedSize;
  } cases[] = {{1, 1001, 1000}, {2, 4002, 4000}, {2, 4001, 4000}, {1, 1000, 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.dataBytes << " bytes");
    // At 8 bits, pattern gives exactly c.dataBytes bytes, odd counts included.
    const Bytes data = pattern(c.dataBytes, 1, 8, Order::Little);
    const std::string path = put("frames.wav", wavFile({.channels = c.channels}, data));
    ASSERT_EQ(check(path), 0);
    load(path);
    EXPECT_EQ(doc::SampleSize, c.expectedSize);
    EXPECT_EQ(doc::SampleRate, 44100u);
    // 44100 frames a second, 2 bytes per channel in each frame.
    EXPECT_EQ(doc::SampleByteRate, 88200u * c.channels);
    EXPECT_EQ(doc::SampleBits, 16);
    EXPECT_EQ(doc::SampleChannels, c.channels);
    const Bytes expected(data.begin(), data.begin() + c.expectedSize);
    // The stream holds only the kept bytes, then the 64 zero bytes.
    EXPECT_EQ(stream(), withTrailingZeros(expected));
  }
}

TEST_F(ReaderTest, ReportsFormatAndSizeLabels) {
  struct Case {
    WavFormat format;
    size_t dataBytes;
    int result;
    const char* formatLabel;
    const char* sizeLabel;
  } cases[] = {
      {{.channels = 2}, 176400, 0, "44100hz / 16 bit / stereo", "172 kb"},
      {{.channels = 1, .rate = 22050, .bits = 8}, 22050, 1, "22050hz / 8 bit / mono", "21 kb"},
      {{.channels = 1}, 2046, 0, "44100hz / 16 bit / mono", "1 kb"},
      {{.channels = 6}, 12 * 100, 1, "44100hz / 16 bit / 6 channels", "1 kb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formatLabel);
    const std::string path = put("labels.wav", wavFile(c.format, Bytes(c.dataBytes, 0x11)));
    // Result 1 still comes with a full report; only 2 leaves none, as the parametrised check
    // shows.
    EXPECT_EQ(check(path), c.result);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->formatLabel, c.formatLabel);
    // Sizes count down to whole 1024-byte kilobytes: 22050 bytes are 21.5 and read 21 kb, and 2046
    // bytes read 1 kb.
    EXPECT_EQ(report->sizeLabel, c.sizeLabel);
    EXPECT_EQ(report->rate, c.format.rate);
    EXPECT_EQ(report->bits, c.format.bits);
    EXPECT_EQ(report->channels, c.format.channels);
    EXPECT_EQ(report->dataSize, int64_t(c.dataBytes));
    EXPECT_EQ(report->dataOffset, 44);  // 12 + fmt (8 + 16) + data header 8
    EXPECT_EQ(report->fileName, path);
  }
}

// NAME (odd, padded), COMM, SSND: the AIFF case worked out by hand.
TEST_F(ReaderTest, AiffWithOddChunkSwapsToLittleEndian) {
  // Offsets add 12 for FORM and its type, 14 for NAME with its pad, 26 for COMM, and 16 for SSND's
  // header with its offset and block-size words, which makes 68. An SSND offset of 4 moves it to
  // 72. With SSND before COMM it is 12 + 14 + 16 = 42.
  const Chunk comm = commChunk(1, 2, 16, k44100);
  const Bytes samples = bytesOf({0x12, 0x34, 0xFF, 0x00});
  struct Case {
    const char* what;
    std::vector<Chunk> chunks;
    int64_t dataOffset;
  } cases[] = {
      {"offset 0", {nameChunk(), comm, ssndChunk(samples)}, 68},
      {"offset 4", {nameChunk(), comm, ssndChunk(samples, 4)}, 72},
      {"SSND before COMM", {nameChunk(), ssndChunk(samples), comm}, 12 + 14 + 8 + 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = put("hello.aiff", formImage(c.chunks));
    ASSERT_EQ(check(path), 0);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->dataOffset, c.dataOffset);
    EXPECT_EQ(report->dataSize, 4);
    load(path);
    EXPECT_EQ(doc::SampleSize, 4);
    EXPECT_EQ(doc::SampleRate, 44100u);
    EXPECT_EQ(doc::SampleByteRate, 88200u);
    // Each big-endian pair is swapped: 0x12 0x34 becomes 0x34 0x12.
    EXPECT_EQ(stream(), withTrailingZeros(bytesOf({0x34, 0x12, 0x00, 0xFF})));
  }
}

TEST_F(ReaderTest, StereoAiffLoadsEverySampleSwapped) {
  const Bytes big = pattern(100000, 2, 16, Order::Big);  // more than one read block
  const std::string path = put("stereo.aiff", aiffFile(2, 16, 48000, big));
  ASSERT_EQ(check(path), 0);
  load(path);
  EXPECT_EQ(doc::SampleChannels, 2);
  EXPECT_EQ(doc::SampleRate, 48000u);
  EXPECT_EQ(stream(), withTrailingZeros(swapped16(big)));
}

// The rate is rounded half to even; one that no 32-bit record holds is refused.
TEST_F(ReaderTest, AiffRates) {
  struct Case {
    Extended80 rate;
    uint16_t bits;
    int result;
    uint32_t expectedRate;
  } cases[] = {
      {rate80({0x40, 0x0C, 0xAC, 0x46}), 16, 0, 11026},  // 11025.5
      {rate80({0x40, 0x0D, 0xAC, 0x45}), 16, 0, 22050},  // 22050.5
      {rate80({0x3F, 0xFE, 0x80}), 16, 2, 0},            // 0.5 rounds to 0
      {rate80({0x3F, 0xFF, 0x80}), 8, 1, 1},             // 1
      {rate80({0xC0, 0x0E, 0xAC, 0x44}), 16, 2, 0},      // -44100
      {rate80({0x7F, 0xFF, 0x80}), 16, 2, 0},            // infinity
      {rate80({0x7F, 0xFF, 0xC0}), 16, 2, 0},            // NaN
      {rate80({0x40, 0x1F, 0x80}), 8, 2, 0},             // 2^32
      // 2^32 - 1 fits, and so does its byte rate with one byte a frame...
      {rate80({0x40, 0x1E, 0xFF, 0xFF, 0xFF, 0xFF}), 8, 1, 4294967295u},
      // ...but twice it does not.
      {rate80({0x40, 0x1E, 0xFF, 0xFF, 0xFF, 0xFF}), 16, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "expected rate " << c.expectedRate);
    const Bytes image = formImage(
        {commChunk(1, 8, c.bits, c.rate), ssndChunk(Bytes(16, 0x01))});
    const std::string path = put("rate.aiff", image);
    ASSERT_EQ(check(path), c.result);
    // A refused rate leaves no report.
    if (c.result == 2) {
      EXPECT_FALSE(report);
      continue;
    }
    ASSERT_TRUE(report);
    EXPECT_EQ(report->rate, c.expectedRate);
    // Result 1 reports its rate but is not loaded.
    if (c.result != 0) continue;
    load(path);
    EXPECT_EQ(doc::SampleRate, c.expectedRate);
    // Every loaded case is 16-bit mono, so the byte rate is twice the rate.
    EXPECT_EQ(doc::SampleByteRate, c.expectedRate * 2);
  }
}

struct ResultCase {
  const char* what;
  const char* name;
  Bytes image;
  int result;
};

// Lets gtest name a failing parameter by its description.
void PrintTo(const ResultCase& c, std::ostream* os) { *os << c.what; }

class CheckResult : public ReaderTest, public testing::WithParamInterface<ResultCase> {};

TEST_P(CheckResult, OfGeneratedFile) {
  const ResultCase& c = GetParam();
  EXPECT_EQ(check(put(c.name, c.image)), c.result);
  // Only a file that checks 2 tells nobody.
  EXPECT_EQ(report.has_value(), c.result != 2);
}

namespace {

// 500 mono 16-bit samples, which is 1000 bytes, in each byte order.
const Bytes kMono = pattern(500, 1, 16, Order::Little);
const Bytes kMonoBig = pattern(500, 1, 16, Order::Big);

Bytes wavWith(std::vector<Chunk> chunks) { return riffImage(chunks); }

// A writer to a pipe ends the file with the data, never with a pad byte.
Chunk unpadded(Chunk chunk) {
  chunk.pad = false;
  return chunk;
}

// Cuts the image to length bytes, so the file ends partway through a chunk.
Bytes cut(Bytes image, size_t length) {
  image.resize(length);
  return image;
}

}  // namespace

// Byte-rate limits, 16-bit: mono at 2^31 - 1 gives 2^32 - 2 and passes, while 2^31 gives 2^32 and
// is refused. Stereo at 2^30 - 1 gives 2^32 - 4 and passes, while 2^30 fails. The cut images end
// after 30 bytes, 10 into fmt's body, and after 40 bytes, 4 into the data header. A form size of 4
// + 24 covers WAVE and the fmt chunk only. The huge junk chunk's declared size reaches past the
// file, and the check returns 2.
INSTANTIATE_TEST_SUITE_P(
    Wav, CheckResult,
    testing::Values(
        ResultCase{"six channels", "a.wav", wavFile({.channels = 6}, Bytes(1200, 0)), 1},
        ResultCase{"zero channels", "a.wav", wavFile({.channels = 0}, kMono), 2},
        ResultCase{"rate 0", "a.wav", wavFile({.rate = 0}, kMono), 2},
        ResultCase{"float 32-bit", "a.wav", wavFile({.tag = 3, .bits = 32}, kMono), 1},
        ResultCase{"extensible", "a.wav", wavFile({.tag = 0xFFFE, .length = 18}, kMono), 1},
        // Extensible records: only 16-bit PCM, all bits valid, mono or stereo, is plain PCM.
        ResultCase{"extensible PCM stereo", "a.wav",
                   wavWith({extensibleFmtChunk({}), dataChunk(kMono)}), 0},
        ResultCase{"extensible PCM mono", "a.wav",
                   wavWith({extensibleFmtChunk({.channels = 1}), dataChunk(kMono)}), 0},
        ResultCase{"extensible float sub-format", "a.wav",
                   wavWith({extensibleFmtChunk({.bits = 32, .validBits = 32, .subTag = 3}),
                            dataChunk(kMono)}),
                   1},
        ResultCase{"extensible 16-bit float sub-format", "a.wav",
                   wavWith({extensibleFmtChunk({.subTag = 3}), dataChunk(kMono)}), 1},
        ResultCase{"extensible PCM 24-bit", "a.wav",
                   wavWith({extensibleFmtChunk({.bits = 24, .validBits = 24}), dataChunk(kMono)}),
                   1},
        ResultCase{"extensible PCM 12 of 16 bits valid", "a.wav",
                   wavWith({extensibleFmtChunk({.validBits = 12}), dataChunk(kMono)}), 1},
        ResultCase{"extensible PCM six channels", "a.wav",
                   wavWith({extensibleFmtChunk({.channels = 6}), dataChunk(Bytes(1200, 0))}), 1},
        ResultCase{"extensible record cut to 39 bytes", "a.wav",
                   wavWith({extensibleFmtChunk({.length = 39}), dataChunk(kMono)}), 1},
        ResultCase{"extensible with extra size 0", "a.wav",
                   wavWith({extensibleFmtChunk({.extraSize = 0}), dataChunk(kMono)}), 1},
        // The byte rate, channels x rate x 2, must fit 32 bits, as for AIFF.
        ResultCase{"stereo rate 4294967295", "a.wav",
                   wavFile({.channels = 2, .rate = 0xFFFFFFFFu}, kMono), 2},
        ResultCase{"mono rate 2^31 - 1", "a.wav", wavFile({.rate = 0x7FFFFFFFu}, kMono), 0},
        ResultCase{"mono rate 2^31", "a.wav", wavFile({.rate = 0x80000000u}, kMono), 2},
        ResultCase{"stereo rate 2^30 - 1", "a.wav",
                   wavFile({.channels = 2, .rate = 0x3FFFFFFFu}, kMono), 0},
        ResultCase{"stereo rate 2^30", "a.wav",
                   wavFile({.channels = 2, .rate = 0x40000000u}, kMono), 2},
        ResultCase{"8-bit stereo rate 2^31", "a.wav",
                   wavFile({.channels = 2, .rate = 0x80000000u, .bits = 8}, kMono), 2},
        // Streaming writers that cannot seek back leave the RIFF size 0.
        ResultCase{"RIFF size 0", "a.wav", riffImage({fmtChunk({}), dataChunk(kMono)}, "WAVE", 0),
                   0},
        ResultCase{"RIFF size 0 without data", "a.wav", riffImage({fmtChunk({})}, "WAVE", 0), 2},
        ResultCase{"8 bits", "a.wav", wavFile({.bits = 8}, kMono), 1},
        ResultCase{"24 bits stereo", "a.wav", wavFile({.channels = 2, .bits = 24}, kMono), 1},
        ResultCase{"fmt of 18 bytes", "a.wav", wavFile({.length = 18}, kMono), 0},
        ResultCase{"fmt of 15 bytes", "a.wav", wavFile({.length = 15}, kMono), 2},
        ResultCase{"fmt of 14 bytes", "a.wav", wavFile({.length = 14}, kMono), 2},
        ResultCase{"data before fmt", "a.wav", wavWith({dataChunk(kMono), fmtChunk({})}), 0},
        ResultCase{"odd chunk with pad first", "a.wav",
                   wavWith({{"junk", Bytes(5, 7)}, fmtChunk({}), dataChunk(kMono)}), 0},
        ResultCase{"no data chunk", "a.wav", wavWith({fmtChunk({})}), 2},
        ResultCase{"no fmt chunk", "a.wav", wavWith({dataChunk(kMono)}), 2},
        ResultCase{"empty data", "a.wav", wavFile({}, {}), 2},
        ResultCase{"stereo data under one frame", "a.wav",
                   wavFile({.channels = 2}, Bytes(3, 1)), 2},
        ResultCase{"huge chunk before fmt", "a.wav",
                   wavWith({{"junk", Bytes(8, 0), 0xFFFFFFF8u}, fmtChunk({}), dataChunk(kMono)}),
                   2},
        // The RIFF form ends after fmt; a data chunk past it is not the form's.
        ResultCase{"data past the form's end", "a.wav",
                   riffImage({fmtChunk({}), dataChunk(kMono)}, "WAVE", 4 + 24), 2},
        // A form that claims more than the file holds is walked to the file's end.
        ResultCase{"form size beyond the file", "a.wav",
                   riffImage({fmtChunk({}), dataChunk(kMono)}, "WAVE", 0xFFFFFFF0u), 0},
        ResultCase{"RIFF of another form", "a.wav",
                   riffImage({fmtChunk({}), dataChunk(kMono)}, "AVI "), 2},
        ResultCase{"text file", "x.wav", Bytes{'h', 'e', 'l', 'l', 'o', '\n'}, 2},
        ResultCase{"empty file", "x.wav", Bytes{}, 2},
        ResultCase{"cut inside fmt", "a.wav", cut(wavFile({}, kMono), 30), 2},
        ResultCase{"cut inside the data header", "a.wav", cut(wavFile({}, kMono), 40), 2}));

// A FORM under a .wav name and a RIFF under an .aiff name both give 2, because the name picks the
// parser. The SSND body with offset 9 holds only 4 sample bytes after its 8-byte header, so the
// offset lands past the chunk.
INSTANTIATE_TEST_SUITE_P(
    Aiff, CheckResult,
    testing::Values(
        ResultCase{"plain", "a.aiff", aiffFile(1, 16, 44100, kMonoBig), 0},
        ResultCase{"zero channels", "a.aiff",
                   formImage({commChunk(0, 500, 16, k44100), ssndChunk(kMonoBig)}), 2},
        ResultCase{"six channels", "a.aiff", aiffFile(6, 16, 44100, Bytes(1200, 0)), 1},
        ResultCase{"8 bits", "a.aiff", aiffFile(1, 8, 44100, kMonoBig), 1},
        ResultCase{"AIFC", "a.aiff",
                   formImage({commChunk(1, 500, 16, k44100), ssndChunk(kMonoBig)}, "AIFC"), 2},
        ResultCase{"huge chunk before COMM", "a.aiff",
                   formImage({{"JUNK", Bytes(8, 0), 0xFFFFFFF8u},
                              commChunk(1, 500, 16, k44100), ssndChunk(kMonoBig)}),
                   2},
        ResultCase{"COMM of 16 bytes", "a.aiff",
                   formImage({commChunk(1, 500, 16, k44100, 16), ssndChunk(kMonoBig)}), 2},
        ResultCase{"COMM of 19 bytes", "a.aiff",
                   formImage({commChunk(1, 500, 16, k44100, 19), ssndChunk(kMonoBig)}), 0},
        ResultCase{"no COMM", "a.aiff", formImage({ssndChunk(kMonoBig)}), 2},
        ResultCase{"no SSND", "a.aiff", formImage({commChunk(1, 500, 16, k44100)}), 2},
        ResultCase{"SSND offset past its chunk", "a.aiff",
                   formImage({commChunk(1, 2, 16, k44100),
                              {"SSND", bytesOf({0, 0, 0, 9, 0, 0, 0, 0, 1, 2, 3, 4})}}),
                   2},
        ResultCase{"SSND under 8 bytes", "a.aiff",
                   formImage({commChunk(1, 2, 16, k44100), {"SSND", bytesOf({0, 0, 0, 0})}}),
                   2},
        ResultCase{"SSND with no whole frame", "a.aiff", aiffFile(2, 16, 44100, Bytes(2, 1)),
                   2},
        ResultCase{"RIFF under an AIFF name", "loop.aiff", wavFile({}, kMono), 2},
        ResultCase{"FORM under a WAV name", "loop.wav", aiffFile(1, 16, 44100, kMonoBig), 2}));

// An extensible 16-bit PCM file loads its samples as a plain one does.
TEST_F(ReaderTest, ExtensiblePcmLoadsLikePlainPcm) {
  // 300 stereo frames, which is 1200 bytes; the fact chunk between fmt and data is passed over.
  const Bytes samples = pattern(300, 2, 16, Order::Little);
  const std::string path = put("ext.wav", riffImage({extensibleFmtChunk({.rate = 48000}),
                                                    {"fact", bytesOf({44, 1, 0, 0})},
                                                    dataChunk(samples)}));
  ASSERT_EQ(check(path), 0);
  ASSERT_TRUE(report);
  EXPECT_EQ(report->formatLabel, "48000hz / 16 bit / stereo");
  EXPECT_EQ(report->dataSize, 1200);
  load(path);
  EXPECT_EQ(doc::SampleRate, 48000u);
  // 48000 × 2 channels × 2 bytes.
  EXPECT_EQ(doc::SampleByteRate, 192000u);
  EXPECT_EQ(doc::SampleChannels, 2);
  EXPECT_EQ(stream(), withTrailingZeros(samples));
}

// Declared sizes beyond the bytes present: only what is there loads.
TEST_F(ReaderTest, DataSizeClampedToBytesPresent) {
  // The AIFF size of 100008 counts SSND's 8 header bytes, so 100000 is declared. The cut file
  // holds 1002 of its 4000 data bytes, trimmed to the whole stereo frames in 1000.
  struct Case {
    const char* name;
    Bytes image;
    int64_t expectedSize;
  } cases[] = {
      {"declared.wav",
       riffImage({fmtChunk({}), {"data", pattern(500, 1, 16, Order::Little), 100000}}), 1000},
      {"declared.aiff",
       formImage({commChunk(1, 500, 16, k44100),
                  {"SSND", ssndChunk(pattern(500, 1, 16, Order::Big)).body, 100008}}),
       1000},
      // Cut in the middle of a stereo frame.
      {"cut.wav", cut(wavFile({.channels = 2}, pattern(1000, 2, 16, Order::Little)), 44 + 1002),
       1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = put(c.name, c.image);
    ASSERT_EQ(check(path), 0);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->dataSize, c.expectedSize);
    load(path);
    EXPECT_EQ(doc::SampleSize, c.expectedSize);
    // The stream is the loaded data plus its 64-byte zero pad.
    EXPECT_EQ(doc::SampleStream.size(), c.expectedSize + 64);
  }
}

// The load says how much of the declared data the file holds, so the user can be told.
TEST_F(ReaderTest, TheLoadTellsHowMuchOfTheDeclaredDataIsThere) {
  // present is counted before the frame trim, as cut.wav's 1002 shows. 0x7FFFF000 and 0xFFFFFFFF
  // in the sizes are taken as unknown, and so is a RIFF size of 0; present and declared then both
  // count what the file holds. 0x7FFFEFFF is an ordinary size, and the file falls short of it.
  struct Case {
    const char* name;
    Bytes image;
    int64_t present;
    int64_t declared;
    bool incomplete;
  } cases[] = {
      {"declared.wav",
       riffImage({fmtChunk({}), {"data", pattern(500, 1, 16, Order::Little), 100000}}), 1000,
       100000, true},
      // SSND's size counts its 8 bytes of offset and block size.
      {"declared.aiff",
       formImage({commChunk(1, 500, 16, k44100),
                  {"SSND", ssndChunk(pattern(500, 1, 16, Order::Big)).body, 100008}}),
       1000, 100000, true},
      {"cut.wav", cut(wavFile({.channels = 2}, pattern(1000, 2, 16, Order::Little)), 44 + 1002),
       1002, 4000, true},
      {"whole.wav", wavFile({.channels = 2}, pattern(1000, 2, 16, Order::Little)), 4000, 4000,
       false},
      // An odd size is whole without its pad byte, and the frame trim is no shortfall.
      {"odd.wav", riffImage({fmtChunk({}), dataChunk(Bytes(1001, 3))}), 1001, 1001, false},
      {"whole.aiff", aiffFile(2, 16, 44100, pattern(300, 2, 16, Order::Big)), 1200, 1200, false},
      // Written to a pipe: "length unknown" in the sizes; the data runs to the file's end.
      {"sox-piped.wav",
       riffImage({fmtChunk({.channels = 2}),
                  {"data", pattern(250, 2, 16, Order::Little), 0x7FFFF000u}},
                 "WAVE", 0x7FFFF024u),
       1000, 1000, false},
      {"unknown.wav",
       riffImage({fmtChunk({.channels = 2}),
                  {"data", pattern(250, 2, 16, Order::Little), 0xFFFFFFFFu}},
                 "WAVE", 0xFFFFFFFFu),
       1000, 1000, false},
      {"piped-odd.wav", riffImage({fmtChunk({}), unpadded({"data", Bytes(1001, 3), 0x7FFFF000u})}),
       1001, 1001, false},
      {"streamed-form.wav", riffImage({fmtChunk({}), dataChunk(Bytes(1000, 3))}, "WAVE", 0), 1000,
       1000, false},
      // Just under the placeholders: a real size the file falls short of.
      {"short.wav", riffImage({fmtChunk({}), {"data", Bytes(1000, 3), 0x7FFFEFFFu}}), 1000,
       0x7FFFEFFF, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = put(c.name, c.image);
    ASSERT_EQ(check(path), 0);
    // ReadSampleFile loads the file named by doc::CurrentFile and returns its extent.
    doc::CurrentFile = path;
    const analysis::SoundDataExtent extent = analysis::ReadSampleFile();
    EXPECT_EQ(extent.present, c.present);
    EXPECT_EQ(extent.declared, c.declared);
    EXPECT_EQ(extent.incomplete(), c.incomplete);
  }
  // With no name there is no load: declared is 0 and the extent is not incomplete.
  doc::CurrentFile.clear();
  const analysis::SoundDataExtent none = analysis::ReadSampleFile();
  EXPECT_EQ(none.declared, 0);
  EXPECT_FALSE(none.incomplete());
}

TEST_F(ReaderTest, DevicesPipesAndFoldersGiveTwo) {
  const std::string zero = fixtures::scratchPath("z.wav");
  // A .wav name linked to a device, a named pipe, a folder, a missing file and an empty path each
  // give 2 and leave no report.
  ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
  EXPECT_EQ(check(zero), 2);

  const std::string pipe = fixtures::scratchPath("p.wav");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(check(pipe), 2);

  const std::string folder = fixtures::scratchPath("d.wav");
  std::filesystem::create_directory(folder);
  EXPECT_EQ(check(folder), 2);

  EXPECT_EQ(check(fixtures::scratchPath("missing.wav")), 2);
  EXPECT_EQ(check(""), 2);
  EXPECT_FALSE(report);
}

// WAV exactly when the lower-cased name ends in ".wav".
TEST_F(ReaderTest, KindOfFileFollowsTheNameEnding) {
  // Only the ending of the whole name counts. A folder called x.wav does not make loop a WAV name,
  // while ".wave" and ".wav.aif" are read as AIFF. A RIFF image under an AIFF name is refused.
  const Bytes wav = wavFile({}, kMono);
  const Bytes aiff = aiffFile(1, 16, 44100, kMonoBig);
  std::filesystem::create_directories(fixtures::scratchPath("t/x.wav"));
  struct Case {
    const char* name;
    const Bytes& image;
    int result;
  } cases[] = {
      {"t/x.wav/loop.wav", wav, 0}, {"my.wave.wav", wav, 0}, {"LOOP.WAV", wav, 0},
      {"loop.aiff", aiff, 0},       {"loop.aiff", wav, 2},   {"loop.wave", aiff, 0},
      {"t/x.wav/loop", aiff, 0},    {"loop.wav.aif", aiff, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(check(put(c.name, c.image)), c.result);
  }
  // Letter case is ignored, but the dot is needed and a trailing space defeats the match.
  EXPECT_TRUE(analysis::IsWavName(".wav"));
  EXPECT_TRUE(analysis::IsWavName("A.WaV"));
  EXPECT_FALSE(analysis::IsWavName("wav"));
  EXPECT_FALSE(analysis::IsWavName("a.wav "));
}

TEST_F(ReaderTest, ReadOnlyIsTheMissingWriteBit) {
  const std::string path = put("ro.wav", wavFile({}, kMono));
  // 0444 clears every write bit; 0644 gives the owner's back.
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  check(path);
  EXPECT_TRUE(doc::FileReadOnly);
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  check(path);
  EXPECT_FALSE(doc::FileReadOnly);

  // Set even when the file cannot be parsed.
  const std::string broken = put("ro.aiff", Bytes(40, 0));
  ASSERT_EQ(::chmod(broken.c_str(), 0400), 0);
  EXPECT_EQ(check(broken), 2);
  EXPECT_TRUE(doc::FileReadOnly);
}

// ---- The load's failures leave the document as it was --------------------------------

class FailedLoad : public ReaderTest {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    // Seeds a distinct document, so any change a failed load makes shows up in expectUntouched.
    const uint8_t old[] = {1, 2, 3, 4};
    doc::SampleStream.assign(Bytes(old, old + 4));
    doc::SampleSize = 4;
    doc::SampleRate = 1234;
    doc::SampleByteRate = 2468;
    doc::SampleChannels = 1;
  }
  void expectUntouched() {
    EXPECT_EQ(stream(), bytesOf({1, 2, 3, 4}));
    EXPECT_EQ(doc::SampleSize, 4);
    EXPECT_EQ(doc::SampleRate, 1234u);
    EXPECT_EQ(doc::SampleByteRate, 2468u);
    EXPECT_EQ(doc::SampleChannels, 1);
  }
  // The load must throw exactly this message and leave the seeded document as it was; returning
  // without a throw counts as a failure.
  void expectLoadFails(const std::string& path, const std::string& message) {
    doc::CurrentFile = path;
    try {
      analysis::ReadSampleFile();
      ADD_FAILURE() << "no exception";
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
    expectUntouched();
  }
};

TEST_F(FailedLoad, RaisesWhatTheParserRaises) {
  expectLoadFails(put("text.wav", Bytes(100, 'x')), "Invalid WAV");
  // An unparseable .aiff file gets the same message as a .wav one.
  expectLoadFails(put("text.aiff", Bytes(100, 'x')), "Invalid WAV");
  // A name that does not exist fails when the reader tries to position in it.
  expectLoadFails(fixtures::scratchPath("gone.wav"), "Cannot change file position");
  expectLoadFails(put("nodata.wav", riffImage({fmtChunk({})})), "Chunk Not Found");
  expectLoadFails(put("nossnd.aiff", formImage({commChunk(1, 1, 16, k44100)})),
                  "Chunk Not Found");
}

// A file that changed after its check is refused as the check would refuse it now.
TEST_F(FailedLoad, FileChangedSinceTheCheck) {
  const std::string path = put("changed.wav", wavFile({}, kMono));
  ASSERT_EQ(check(path), 0);
  // Each rewrite under the same name is one the check refuses: 8 bits, 6 channels, no data.
  put("changed.wav", wavFile({.bits = 8}, kMono));
  expectLoadFails(path, "Invalid WAV");
  put("changed.wav", wavFile({.channels = 6}, Bytes(1200, 0)));
  expectLoadFails(path, "Invalid WAV");
  put("changed.wav", wavFile({}, {}));
  expectLoadFails(path, "Invalid WAV");
}

TEST_F(FailedLoad, NoNameDoesNothing) {
  doc::CurrentFile.clear();
  // An empty name returns without throwing and without touching the document.
  analysis::ReadSampleFile();
  expectUntouched();
}

// A failed check changes nothing but FileReadOnly.
TEST_F(FailedLoad, CheckTouchesNoDocumentState) {
  // A passing check of another file also leaves the stored sample as it was.
  EXPECT_EQ(check(put("ok.wav", wavFile({.channels = 2}, kMono))), 0);
  EXPECT_EQ(check(put("bad.wav", Bytes(3, 0))), 2);
  expectUntouched();
}

// Each load builds its store afresh: after a larger, louder sample, a smaller file holds
// its own bytes and the zero pad, nothing of the sample before.
TEST_F(ReaderTest, ASmallerFileAfterALargerOneHoldsNothingOfIt) {
  // 501 samples are 1002 bytes; both images must load as the same little-endian bytes.
  const Bytes little = pattern(501, 1, 16, Order::Little);
  const Bytes big = pattern(501, 1, 16, Order::Big);
  struct Case {
    const char* name;
    Bytes image;
  } cases[] = {
      {"small.wav", wavFile({}, little)},
      {"small.aiff", aiffFile(1, 16, 44100, big)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every byte is 0xFF, so any byte kept from this load would differ from the new sample and its
    // zero pad.
    load(put("loud.wav", wavFile({.channels = 2}, Bytes(400000, 0xFF))));
    ASSERT_EQ(doc::SampleSize, 400000);
    load(put(c.name, c.image));
    EXPECT_EQ(doc::SampleSize, 1002);
    EXPECT_EQ(stream(), withTrailingZeros(little));
  }
}

// The buffer a read fills is not cleared first, so a read that comes back short must
// raise: what it did not write (the last bytes of an earlier, larger sample, say) would
// otherwise play as audio.
TEST(SampleData, AReadThatEndsEarlyRaises) {
  // Three 256 KiB blocks plus 1002 bytes, so the cases can end inside, at and near the block
  // borders.
  constexpr int64_t kSize = 3 * 256 * 1024 + 1002;
  Bytes source(static_cast<size_t>(kSize));
  for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(i * 7 + 1);
  struct Case {
    const char* what;
    int64_t endsAt;  // bytes the reader has; -1: it fails at once
  } cases[] = {
      {"nothing", 0},         {"inside the first block", 1000}, {"at a block's end", 256 * 1024},
      {"two bytes short", kSize - 2}, {"one byte short", kSize - 1}, {"a read error", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Copies what lies before endsAt, clamped to 0..n, from the requested offset; -1 stands for a
    // failed read.
    const analysis::SampleDataReader reader = [&](int64_t from, void* dst, int64_t n) -> int64_t {
      if (c.endsAt < 0) return -1;
      const int64_t got = std::clamp<int64_t>(c.endsAt - from, 0, n);
      std::memcpy(dst, source.data() + from, size_t(got));
      return got;
    };
    // Both byte orders must throw EWavParserError.
    for (bool bigEndian : {false, true})
      EXPECT_THROW(analysis::readSampleData(reader, kSize, bigEndian), analysis::EWavParserError);
  }
}

// Whole reads: every byte once, swapped for big-endian data, then the zero pad.
TEST(SampleData, AWholeReadHoldsTheDataAndThePad) {
  // Two whole 256 KiB blocks plus 6 bytes, so the last read is a short tail.
  constexpr int64_t kSize = 2 * 256 * 1024 + 6;
  Bytes source(static_cast<size_t>(kSize));
  for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(i * 13 + 5);
  int64_t asked = 0;
  const analysis::SampleDataReader reader = [&](int64_t from, void* dst, int64_t n) {
    // The total requested must come to exactly kSize.
    asked += n;
    std::memcpy(dst, source.data() + from, size_t(n));
    return n;
  };
  Bytes little = source;
  little.resize(size_t(kSize + 64), 0);
  Bytes big = little;
  // Big-endian data is expected with the bytes of each pair exchanged; the pad stays zero.
  for (int64_t i = 0; i < kSize; i += 2) std::swap(big[size_t(i)], big[size_t(i + 1)]);
  for (bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
    asked = 0;
    const platform::RawBytes bytes = analysis::readSampleData(reader, kSize, bigEndian);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), bigEndian ? big : little);
    EXPECT_EQ(asked, kSize);
  }
}

// Observers hear of each check while their observation lives, and only then.
TEST_F(ReaderTest, ObserversLeaveWithTheirObservation) {
  const std::string path = put("seen.wav", wavFile({}, kMono));
  int heard = 0;
  {
    // Default-constructed, it holds no observer until one is moved in.
    analysis::WaveCheckObservation outer;
    {
      analysis::WaveCheckObservation inner =
          analysis::addWaveCheckObserver([&](const analysis::WaveCheckReport&) { ++heard; });
      check(path);
      EXPECT_EQ(heard, 1);
      // The move keeps the observer registered after inner is gone.
      outer = std::move(inner);
    }
    check(path);
    EXPECT_EQ(heard, 2);
  }
  // Once outer is destroyed, the counting observer no longer hears checks.
  check(path);
  EXPECT_EQ(heard, 2);
  EXPECT_TRUE(report);  // the fixture's own observer is still there
}
