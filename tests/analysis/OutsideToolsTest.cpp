// Files made by outside tools read as those tools say, and files of our generator read in
// those tools as the generator meant them.

#include <string>
#include <vector>

#include "ReaderFixture.h"
#include "support/Tools.h"

using namespace fixtures;
using testing_support::findSystemPython;
using testing_support::findTool;
using testing_support::runTool;

namespace {

// Turns a tool's stdout text into bytes, one per character, for comparing with loaded samples.
Bytes toBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The stream without its 64 trailing zeros.
Bytes loadedSamples() {
  const auto* begin = doc::SampleStream.data();
  // Only SampleSize bytes are copied, which leaves out the padding held after them.
  return Bytes(begin, begin + doc::SampleSize);
}

// Runs soxi with one option and parses its stdout with stoll. A non-zero exit records a failure
// and gives -1.
int64_t soxiNumber(const std::string& soxi, const std::string& option, const std::string& path) {
  const testing_support::ToolRun run = runTool(soxi, {option, path});
  EXPECT_EQ(run.exitCode, 0) << "soxi " << option << " " << path << ": " << run.err;
  return run.exitCode == 0 ? std::stoll(run.out) : -1;
}

}  // namespace

class SoxReference : public ReaderTest {};

// 0.25 s of a 440 Hz sine as sox writes it.
TEST_F(SoxReference, ChecksAndLoadsAsSoxReadsIt) {
  const auto sox = findTool("sox");
  const auto soxi = findTool("soxi");
  if (!sox || !soxi) GTEST_SKIP() << "sox or soxi is not installed; ./test.sh installs them";

  // result is the value check is expected to return. Only cases with 0 are loaded and compared;
  // the others stop after the check.
  struct Case {
    std::string name;
    std::vector<std::string> format;  // options before the output file
    int result;
  } cases[] = {
      {"s.wav", {"-b", "16", "-c", "2"}, 0},
      {"s.aif", {"-b", "16", "-c", "2"}, 0},
      {"c.aif", {"-b", "16", "-c", "2", "-t", "aifc"}, 2},
      {"s8.wav", {"-b", "8", "-c", "2"}, 1},
      {"s24.wav", {"-b", "24", "-c", "2"}, 1},
      {"f32.wav", {"-e", "floating-point", "-b", "32", "-c", "2"}, 1},
      {"m.wav", {"-r", "22050", "-b", "16", "-c", "1"}, 0},
      {"m.aiff", {"-r", "22050", "-b", "16", "-c", "1"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = scratchPath(c.name);
    // -n gives sox no input file, so synth makes the sound at 44100 Hz, and the case's options set
    // the output format.
    std::vector<std::string> args = {"-n", "-r", "44100"};
    args.insert(args.end(), c.format.begin(), c.format.end());
    args.insert(args.end(), {path, "synth", "0.25", "sine", "440"});
    const testing_support::ToolRun made = runTool(*sox, args);
    ASSERT_EQ(made.exitCode, 0) << made.err;

    ASSERT_EQ(check(path), c.result);
    if (c.result != 0) continue;
    // sox converts the file to raw signed 16-bit little-endian on stdout, the reference that the
    // loaded bytes must match.
    const testing_support::ToolRun raw =
        runTool(*sox, {path, "-t", "raw", "-e", "signed", "-b", "16", "-L", "-"});
    ASSERT_EQ(raw.exitCode, 0) << raw.err;
    load(path);
    EXPECT_EQ(loadedSamples(), toBytes(raw.out));
    // Frames are bytes divided by 2 bytes per sample and by the channels. 0.25 s at 44100 Hz is
    // 11025 frames, so a stereo file loads 44,100 bytes.
    EXPECT_EQ(doc::SampleSize / (2 * doc::SampleChannels), soxiNumber(*soxi, "-s", path));
    EXPECT_EQ(doc::SampleRate, uint32_t(soxiNumber(*soxi, "-r", path)));
    EXPECT_EQ(doc::SampleChannels, soxiNumber(*soxi, "-c", path));
  }
}

// sox writing to a pipe cannot seek back to its sizes and leaves placeholders there; the
// file holds 0.1 s of 44100 Hz stereo, 4410 frames of 4 bytes, and all of it loads.
TEST_F(SoxReference, AWaveWrittenToAPipeLoadsWhole) {
  const auto sox = findTool("sox");
  if (!sox) GTEST_SKIP() << "sox is not installed; ./test.sh installs them";
  // -D turns dither off, so the piped and the seekable run write the same samples.
  const testing_support::ToolRun piped =
      runTool(*sox, {"-D", "-n", "-t", "wav", "-b", "16", "-c", "2", "-r", "44100", "-", "synth",
                     "0.1", "sine", "440"});
  ASSERT_EQ(piped.exitCode, 0) << piped.err;
  const std::string path = scratchPath("piped.wav");
  writeFile(path, toBytes(piped.out));
  ASSERT_EQ(check(path), 0);
  ASSERT_TRUE(report);
  // 4410 frames × 4 bytes give 17640.
  EXPECT_EQ(report->dataSize, 17640);
  // ReadSampleFile reads CurrentFile directly, without going through LoadFile.
  doc::CurrentFile = path;
  const analysis::SoundDataExtent extent = analysis::ReadSampleFile();
  EXPECT_EQ(extent.present, 17640);
  EXPECT_FALSE(extent.incomplete());
  EXPECT_EQ(doc::SampleSize, 17640);
  // The same synthesis, undithered both times, written to a file, where sox can seek.
  const std::string sought = scratchPath("sought.wav");
  const std::vector<std::string> args = {"-D", "-n", "-b", "16", "-c", "2", "-r", "44100",
                                         sought, "synth", "0.1", "sine", "440"};
  const testing_support::ToolRun made = runTool(*sox, args);
  ASSERT_EQ(made.exitCode, 0) << made.err;
  const Bytes whole = readWholeFile(sought);
  // There must be room for at least a 44-byte header plus the data.
  ASSERT_GE(whole.size(), 44u + 17640u);
  // The last 17640 bytes of the seekable file are taken as its samples and compared with what
  // loaded from the piped file.
  EXPECT_EQ(loadedSamples(), Bytes(whole.end() - 17640, whole.end()));
}

class PythonWritten : public ReaderTest {};

// The test's samples written by python3's wave and aifc modules load as those samples.
TEST_F(PythonWritten, LoadsTheSamplesItWrote) {
  const auto python = findSystemPython();
  if (!python) GTEST_SKIP() << "python3 is not installed; ./test.sh installs it";
  // The aifc branch swaps each byte pair, because the raw file is little-endian and AIFF samples
  // are big-endian. The wave branch writes the bytes as they are.
  static const char* script = R"(
import sys
kind, raw, out, channels, rate = sys.argv[1:6]
data = open(raw, 'rb').read()
if kind == 'aifc':
    import aifc
    data = bytes(b for i in range(0, len(data), 2) for b in (data[i + 1], data[i]))
    w = aifc.open(out, 'wb')
else:
    import wave
    w = wave.open(out, 'wb')
w.setnchannels(int(channels))
w.setsampwidth(2)
w.setframerate(int(rate))
w.writeframes(data)
w.close()
)";
  struct Case {
    std::string module;
    std::string name;
    int channels;
    int rate;
  } cases[] = {
      {"wave", "p.wav", 1, 44100},
      {"wave", "p2.wav", 2, 48000},
      {"aifc", "p.aiff", 1, 22050},
      {"aifc", "p2.aiff", 2, 44100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The frame count is odd, 3001, and the same samples are both the input and the expected load.
    const Bytes samples = pattern(3001, c.channels, 16, Order::Little);
    const std::string raw = put(c.name + ".raw", samples);
    const std::string path = scratchPath(c.name);
    const testing_support::ToolRun made =
        runTool(*python, {"-W", "ignore", "-c", script, c.module, raw, path,
                          std::to_string(c.channels), std::to_string(c.rate)});
    // A python3 that lacks the module skips the test rather than failing it.
    if (made.exitCode != 0 && made.err.find("No module named") != std::string::npos)
      GTEST_SKIP() << "this python3 has no " << c.module << " module: " << made.err;
    ASSERT_EQ(made.exitCode, 0) << made.err;

    ASSERT_EQ(check(path), 0);
    load(path);
    EXPECT_EQ(loadedSamples(), samples);
    EXPECT_EQ(doc::SampleRate, uint32_t(c.rate));
    EXPECT_EQ(doc::SampleChannels, c.channels);
  }
}

class GeneratorInSoxi : public ReaderTest {};

// soxi reads every well-formed file of the generator as the generator meant it.
TEST_F(GeneratorInSoxi, RateChannelsAndFrames) {
  const auto soxi = findTool("soxi");
  if (!soxi) GTEST_SKIP() << "soxi is not installed; ./test.sh installs it";

  struct Case {
    std::string name;
    Bytes image;
    uint32_t rate;
    int channels;
    int64_t frames;
    int result;  // ours
  };
  std::vector<Case> cases;
  // Two channel counts, three bit depths and two formats make twelve cases. Only the 16-bit ones
  // are expected to pass check with 0.
  for (int channels : {1, 2}) {
    for (int bits : {8, 16, 24}) {
      const std::string tag = std::to_string(channels) + "-" + std::to_string(bits);
      const WavFormat format{.channels = uint16_t(channels), .rate = 32000, .bits = uint16_t(bits)};
      const int result = bits == 16 ? 0 : 1;
      cases.push_back({"g" + tag + ".wav",
                       wavFile(format, pattern(777, channels, bits, Order::Little)), 32000,
                       channels, 777, result});
      cases.push_back({"g" + tag + ".aiff",
                       aiffFile(uint16_t(channels), uint16_t(bits), 11025,
                                pattern(555, channels, bits, Order::Big)),
                       11025, channels, 555, result});
    }
  }
  const Bytes mono = pattern(301, 1, 16, Order::Little);
  // The junk and note chunks have odd lengths, 3 and 1 bytes, and the fmt chunk has a length of
  // 18, so any reader must step over chunks of uneven size.
  cases.push_back({"pads.wav",
                   riffImage({{"junk", Bytes(3, 9)}, fmtChunk({.length = 18}),
                              {"note", Bytes(1, 7)}, dataChunk(mono)}),
                   44100, 1, 301, 0});
  cases.push_back({"pads.aiff",
                   formImage({{"NAME", Bytes(5, 'n')}, commChunk(1, 301, 16, extendedRate(8000)),
                              {"ANNO", Bytes(3, 'a')}, ssndChunk(swapped16(mono), 6)}),
                   8000, 1, 301, 0});
  // SSND comes before COMM here, so the reader can't rely on chunk order.
  cases.push_back({"ssndfirst.aiff",
                   formImage({ssndChunk(swapped16(mono)), commChunk(1, 301, 16, extendedRate(8000))}),
                   8000, 1, 301, 0});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = put(c.name, c.image);
    // soxi's readings come first, so a fault in the generated file shows up before check or report
    // are looked at.
    EXPECT_EQ(soxiNumber(*soxi, "-r", path), c.rate);
    EXPECT_EQ(soxiNumber(*soxi, "-c", path), c.channels);
    EXPECT_EQ(soxiNumber(*soxi, "-s", path), c.frames);
    ASSERT_EQ(check(path), c.result);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->rate, c.rate);
    EXPECT_EQ(report->channels, c.channels);
  }
}
