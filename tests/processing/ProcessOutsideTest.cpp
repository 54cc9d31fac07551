// The processing threads against sox: noise made by sox and hand-built sets (every
// 16-bit value once; a peak of exactly 32767 without -32768) run through the real frame
// and thread, then compared with `sox in.wav -t raw ... <effect>`. sox rounds where we
// truncate, so only the effects with an exact sox twin are checked here.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/FileStream.h"
#include "platform/MemoryStream.h"
#include "platform/TempFiles.h"
#include "processing/ProcessThreads.h"
#include "support/PcmBytes.h"
#include "support/Tools.h"
#include "support/WaveFixtures.h"

namespace {

using Samples = std::vector<int16_t>;

// Skips when sox is absent. Each test writes WAV and raw files into the scratch folder, which
// TearDown deletes as a whole.
class ProcessOutside : public testing::Test {
 protected:
  void SetUp() override {
    sox = testing_support::findTool("sox");
    if (!sox) GTEST_SKIP() << "sox is not installed";
    folder = std::filesystem::path(fixtures::scratchPath("x")).parent_path();
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // The file's samples after the sox effect (none: as read).
  Samples soxRaw(const std::string& file, const std::vector<std::string>& effect = {}) {
    // -D turns off sox's dither so values stay exact. The output is raw signed 16-bit
    // little-endian on standard output ("-"), and the effect words follow it, as sox's syntax
    // wants.
    std::vector<std::string> args = {"-D", file, "-t", "raw", "-e", "signed", "-b", "16",
                                     "-L", "-"};
    args.insert(args.end(), effect.begin(), effect.end());
    const testing_support::ToolRun run = testing_support::runTool(*sox, args);
    EXPECT_TRUE(run.started && run.exitCode == 0) << run.err;
    return testing_support::pcmSamples(testing_support::Bytes(run.out.begin(), run.out.end()));
  }

  std::string noise(uint16_t channels) {
    const std::string file = (folder / (channels == 1 ? "mono.wav" : "st.wav")).string();
    const testing_support::ToolRun run = testing_support::runTool(
        *sox, {"-R", "-D", "-n", "-r", "44100", "-c", std::to_string(channels), "-b", "16", file,
               "synth", "2", "whitenoise"});
    EXPECT_TRUE(run.started && run.exitCode == 0) << run.err;
    return file;
  }

  std::string handBuilt(const Samples& samples) {
    const std::string file = (folder / "set.wav").string();
    // Uses the default WAV format and overwrites set.wav on each call.
    fixtures::writeFile(file, fixtures::wavFile({}, fixtures::pcm16(samples, fixtures::Order::Little)));
    return file;
  }

  // The samples of `file` as the sample, one job through the real thread.
  Samples processed(const std::string& file, processing::ProcessJob job) {
    platform::MemoryStream sample;
    // The samples come from sox with no effect, so the frame gets exactly the data sox's effect
    // runs on.
    sample.assign(fixtures::pcm16(soxRaw(file), fixtures::Order::Little));
    std::optional<platform::TempFile> work = platform::createTempFile("BLRND");
    EXPECT_TRUE(work);
    if (!work) return {};
    platform::FileStream stream(*work);
    processing::FileWorkStore store(stream);
    // The size is filled here from the loaded bytes, so callers leave it unset.
    job.sampleSize = sample.size();
    bool done = false;
    processing::startProcessThread(processing::makeProcessThread(job, sample, store),
                                   [&](const processing::ProcessResult& result) {
                                     EXPECT_TRUE(result.succeeded());
                                     done = true;
                                   });
    // Waits up to 60 seconds, serving Qt events every millisecond so the completion can be
    // delivered; done is set only inside it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done && std::chrono::steady_clock::now() < until) {
      QCoreApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(done);
    // The work file goes first; the result is in the memory stream.
    work->remove();
    std::vector<uint8_t> bytes(static_cast<size_t>(sample.size()));
    sample.readAt(0, bytes.data(), sample.size());
    return testing_support::pcmSamples(bytes);
  }

  std::optional<std::string> sox;
  std::filesystem::path folder;
};

TEST_F(ProcessOutside, ChannelConversionsMatchRemix) {
  struct Row {
    const char* what;
    uint16_t channels;
    int index;
    std::vector<std::string> effect;
  };
  // remix 1 1 copies channel 1 to both outputs; remix 1 and remix 2 keep only the left or only the
  // right.
  const std::vector<Row> rows = {
      {"mono to stereo", 1, 0, {"remix", "1", "1"}},
      {"use left", 2, 0, {"remix", "1"}},
      {"use right", 2, 1, {"remix", "2"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::string file = noise(r.channels);
    processing::ProcessJob job;
    job.kind = processing::ProcessKind::Convert;
    job.channels = r.channels;
    job.choice = r.index;
    const Samples want = soxRaw(file, r.effect);
    // Stops two empty results from comparing equal when sox produced nothing.
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(processed(file, job), want);
  }
}

TEST_F(ProcessOutside, InvertIsVolMinusOneLessOne) {
  Samples every;
  for (int v = -32768; v <= 32767; ++v) every.push_back(int16_t(v));
  const std::string file = handBuilt(every);
  const Samples vol = soxRaw(file, {"vol", "-1"});
  ASSERT_EQ(vol.size(), every.size());
  Samples want;
  // ~x is -x - 1, so each expected sample is sox's -x less one, e.g. 5 → -6. For -32768, ~x is
  // 32767 and sox's output is used unchanged, which matches only where sox clips 32768 to 32767.
  for (size_t i = 0; i < vol.size(); ++i)
    want.push_back(every[i] == -32768 ? vol[i] : int16_t(vol[i] - 1));
  processing::ProcessJob job;
  job.kind = processing::ProcessKind::Invert;
  EXPECT_EQ(processed(file, job), want);
}

TEST_F(ProcessOutside, NormaliseTo200PercentClipsAsVolTwo) {
  // The peak is exactly 32767 and -32768 is absent, so the gain is exactly 2.
  Samples set;
  // The last value is -32767 + 7 × 9362 = 32767 and -32768 never occurs, so the peak is 32767 and
  // 200% gives a gain of exactly 2. Out-of-range doubles such as 20000 → 40000 must clip to 32767
  // on both sides.
  for (int v = -32767; v <= 32767; v += 7) set.push_back(int16_t(v));
  set.push_back(32767);
  const std::string file = handBuilt(set);
  processing::ProcessJob job;
  job.kind = processing::ProcessKind::Normalise;
  job.percent = 200;
  const Samples want = soxRaw(file, {"vol", "2"});
  ASSERT_EQ(want.size(), set.size());
  EXPECT_EQ(processed(file, job), want);
}

// Python recomputes what sox has no exact twin for: truncating Merge and Quantise.
TEST_F(ProcessOutside, MergeAndQuantiseAsPythonTruncates) {
  const std::optional<std::string> python = testing_support::findSystemPython();
  if (!python) GTEST_SKIP() << "python3 is not installed";
  Samples every;
  for (int v = -32768; v <= 32767; ++v) every.push_back(int16_t(v));
  // The left channel holds every value in order and the right the same values taken at i × 7919
  // mod 65536. Since 7919 is odd that is a permutation, so both channels cover the full range with
  // different pairings.
  Samples frames;
  for (size_t i = 0; i < every.size(); ++i) {
    frames.push_back(every[i]);
    frames.push_back(every[(i * 7919) % every.size()]);
  }
  // Merge truncates each half before adding, as C++ integer division does. Quantise truncates to
  // multiples of 2^(16 - level): level 6 gives steps of 1024, level 1 steps of 32768, keeping
  // -32768 and zeroing everything else.
  const std::string script = R"(
import math, struct, sys
data = open(sys.argv[1], 'rb').read()
xs = struct.unpack('<%dh' % (len(data) // 2), data)
if sys.argv[2] == 'merge':
    out = [math.trunc(xs[i] / 2) + math.trunc(xs[i + 1] / 2) for i in range(0, len(xs), 2)]
else:
    step = 2 ** (16 - int(sys.argv[3]))
    out = [math.trunc(x / step) * step for x in xs]
sys.stdout.buffer.write(struct.pack('<%dh' % len(out), *out))
)";
  struct Row {
    const char* what;
    Samples in;
    uint16_t channels;
    processing::ProcessKind kind;
    int choice;
    std::vector<std::string> args;
  };
  const std::vector<Row> rows = {
      {"merge", frames, 2, processing::ProcessKind::Convert, 2, {"merge"}},
      {"quantise 6", every, 1, processing::ProcessKind::Quantise, 6, {"quantise", "6"}},
      {"quantise 1", every, 1, processing::ProcessKind::Quantise, 1, {"quantise", "1"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::string raw = (folder / "in.raw").string();
    fixtures::writeFile(raw, fixtures::pcm16(r.in, fixtures::Order::Little));
    // With -c, Python puts the raw path in sys.argv[1] and the row's words after it.
    std::vector<std::string> args = {"-c", script, raw};
    args.insert(args.end(), r.args.begin(), r.args.end());
    const testing_support::ToolRun run = testing_support::runTool(*python, args);
    ASSERT_TRUE(run.started && run.exitCode == 0) << run.err;
    const Samples want =
        testing_support::pcmSamples(testing_support::Bytes(run.out.begin(), run.out.end()));
    // The same samples, written as a WAV with the row's channel count, are what the frame
    // processes.
    const std::string file = (folder / "set.wav").string();
    fixtures::WavFormat format;
    format.channels = r.channels;
    fixtures::writeFile(file, fixtures::wavFile(format, fixtures::pcm16(r.in, fixtures::Order::Little)));
    processing::ProcessJob job;
    job.kind = r.kind;
    job.channels = r.channels;
    job.choice = r.choice;
    EXPECT_EQ(processed(file, job), want);
  }
}

}  // namespace
