// Randomise and Strip silence checked by outside tools: the input and our result written
// by the program's WAV writer; the expected file cut and joined by sox from the input (for
// Randomise in the order a python3 generator of its own draws from the same seed); then
// sox's raw samples of the expected file against ours, and soxi's length of our file.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ThreeSlices.h"
#include "WorkStores.h"
#include "analysis/Document.h"
#include "analysis/WaveWriter.h"
#include "platform/TimeOfDay.h"
#include "processing/Silence.h"
#include "processing/trandom.h"
#include "support/PcmBytes.h"
#include "support/Tools.h"
#include "support/WaveFixtures.h"

namespace {

using Samples = std::vector<int16_t>;
using testing_support::runTool;

// The draw order of the generator in python3's own arithmetic.
constexpr const char* kOrderScript = R"(import sys
seed, n = int(sys.argv[1]), int(sys.argv[2])
table, order = list(range(n)), []
while table:
    seed = (seed * 134775813 + 1) % 2**32
    k = (seed * len(table)) >> 32
    order.append(table[k])
    table[k] = table[-1]
    table.pop()
print(" ".join(map(str, order)))
)";

// Each test writes its WAV files into one scratch folder and runs sox, soxi and python3 as
// separate processes; a test is skipped, not failed, when any of the three cannot be found.
class ReorderOutside : public testing::Test {
 protected:
  void SetUp() override {
    sox = testing_support::findTool("sox");
    soxi = testing_support::findTool("soxi");
    python = testing_support::findSystemPython();
    if (!sox || !soxi) GTEST_SKIP() << "sox is not installed (Debian package sox)";
    if (!python) GTEST_SKIP() << "python3 is not installed";
    // The folder is the parent of a scratch path, and TearDown deletes all of it, so every piece
    // and joined file must be named through file().
    folder = std::filesystem::path(fixtures::scratchPath("x")).parent_path();
  }
  void TearDown() override {
    // written() puts its bytes into the global document, so they are cleared here to leave nothing
    // for the next test; the folder is removed only if SetUp got far enough to set it.
    doc::SampleStream.clear();
    doc::SampleSize = 0;
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }

  std::string file(const std::string& name) const { return (folder / name).string(); }

  // `bytes` as a WAV file through the program's writer.
  std::string written(const std::string& name, const std::vector<uint8_t>& bytes,
                      uint16_t channels) {
    // The writer is given only an offset and a length, not the bytes, so the bytes must be in
    // doc::SampleStream before the call; the fourth argument is 3 for stereo and 1 for mono.
    doc::SampleStream.assign(bytes);
    doc::SampleSize = int64_t(bytes.size());
    const std::string path = file(name);
    EXPECT_TRUE(analysis::WriteWaveFile(path, 0, int64_t(bytes.size()), channels == 2 ? 3 : 1,
                                        {44100, 16, channels}, 0));
    return path;
  }

  void run(const std::string& program, const std::vector<std::string>& args) {
    const testing_support::ToolRun r = runTool(program, args);
    // ASSERT here returns only from run(), so after a failed tool the test goes on and fails later
    // on the missing or wrong output.
    ASSERT_TRUE(r.started && r.exitCode == 0) << program << ": " << r.err;
  }

  // sox cuts [start, start + length) frames of `in` for each piece and joins them.
  std::string cutAndJoin(const std::string& in, const std::vector<std::pair<int64_t, int64_t>>& pieces) {
    std::vector<std::string> parts;
    for (size_t i = 0; i < pieces.size(); ++i) {
      parts.push_back(file("piece" + std::to_string(i) + ".wav"));
      // The "s" suffix makes sox read start and length as samples per channel, that is frames, so
      // the pieces line up with the frame offsets in the tables.
      run(*sox, {in, parts.back(), "trim", std::to_string(pieces[i].first) + "s",
                 std::to_string(pieces[i].second) + "s"});
    }
    const std::string joined = file("expected.wav");
    std::vector<std::string> args = parts;
    // Given several inputs sox joins them end to end; a lone piece is copied instead, with -D
    // ahead of it to keep sox from dithering.
    if (parts.size() == 1) args.insert(args.begin(), "-D");
    args.push_back(joined);
    run(*sox, args);
    return joined;
  }

  std::vector<uint8_t> rawOf(const std::string& path) {
    const testing_support::ToolRun r =
        runTool(*sox, {"-D", path, "-t", "raw", "-e", "signed", "-b", "16", "-L", "-"});
    EXPECT_TRUE(r.started && r.exitCode == 0) << r.err;
    return {r.out.begin(), r.out.end()};
  }

  int64_t soxiSamples(const std::string& path) {
    const testing_support::ToolRun r = runTool(*soxi, {"-s", path});
    EXPECT_TRUE(r.started && r.exitCode == 0) << r.err;
    // soxi -s prints the length in samples per channel; std::stoll throws if the output holds no
    // number.
    return std::stoll(r.out);
  }

  std::optional<std::string> sox, soxi, python;
  std::filesystem::path folder;
};

TEST_F(ReorderOutside, RandomiseFollowsTheGeneratorsOrder) {
  const std::vector<uint8_t> bytes = processing_testing::threeSliceBytes();
  const std::string input = written("in.wav", bytes, 1);
  const processing::RandomiseJob job = processing_testing::threeSliceJob();
  platform::MemoryStream sample;
  sample.assign(bytes);
  processing_testing::MemoryWork work;
  const processing::RandomiseResult result = processing::runRandomise(job, sample, work);
  ASSERT_TRUE(result.succeeded());
  const std::string oursFile = written("ours.wav", {result.region.begin(), result.region.end()}, 1);

  // The script repeats the generator's step and draw, then removes the drawn entry by moving the
  // last one into its slot: with table 0 1 2 and a draw of 1, the order starts with 1 and the
  // table becomes 0 2.
  const testing_support::ToolRun order =
      runTool(*python, {"-c", kOrderScript, std::to_string(job.seed), "3"});
  ASSERT_TRUE(order.started && order.exitCode == 0) << order.err;
  // Three slices of 14700 frames fill the 44100 frames that soxi is checked against below.
  const std::vector<std::pair<int64_t, int64_t>> segments = {{0, 14700}, {14700, 14700},
                                                             {29400, 14700}};
  std::vector<std::pair<int64_t, int64_t>> pieces;
  std::istringstream drawn(order.out);
  // at() throws if the script prints an index outside 0 to 2, and the size check catches too few
  // or too many indices.
  for (int k; drawn >> k;) pieces.push_back(segments.at(size_t(k)));
  ASSERT_EQ(pieces.size(), 3u);
  const std::vector<uint8_t> ours(result.region.begin(), result.region.end());
  // Our region must equal, sample for sample, the input as sox cuts it in the drawn order.
  EXPECT_EQ(rawOf(cutAndJoin(input, pieces)), ours);
  EXPECT_EQ(soxiSamples(oursFile), 44100);
}

TEST_F(ReorderOutside, StripSilenceKeepsThePiecesSoxCuts) {
  struct Row {
    const char* what;
    uint16_t channels;
    std::vector<std::pair<int, int16_t>> runs;  // frames x value
    int threshold;
    std::vector<std::pair<int64_t, int64_t>> kept;  // frames: start, length
  };
  // In the first row the kept pieces run from 0 for 100 frames and from 160 for 230, so only the
  // 60 zero frames go while the 30 frames of value 5 stay inside the second piece; in the second
  // row frames 90 to 150, the 50 zeros and the 10 ones after them, go.
  const std::vector<Row> rows = {
      {"one run", 1, {{100, 1000}, {60, 0}, {100, 1000}, {30, 5}, {100, 1000}}, 20,
       {{0, 100}, {160, 230}}},
      {"threshold 1", 1, {{30, 1000}, {60, 1}, {50, 0}, {10, 1}, {30, 1000}}, 1,
       {{0, 90}, {150, 30}}},
      {"stereo", 2, {{10, 1000}, {100, 0}, {10, 1000}}, 20, {{0, 10}, {110, 10}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Samples in;
    // Each run is repeated once per channel, so its count is in frames.
    for (const auto& [count, value] : r.runs) in.insert(in.end(), size_t(count * r.channels), value);
    const std::vector<uint8_t> bytes = fixtures::pcm16(in, fixtures::Order::Little);
    const std::string input = written("in.wav", bytes, r.channels);
    platform::MemoryStream sample;
    sample.assign(bytes);
    processing::SilenceJob job;
    job.sampleSize = int64_t(bytes.size());
    job.scan = {r.channels, r.threshold, 10};
    processing_testing::MemoryWork work;
    processing::SilenceResult result = processing::runSilence(job, sample, work);
    // Both success and a rebuilt sample are required before the rebuilt bytes are read.
    ASSERT_TRUE(result.succeeded() && result.rebuilt);
    const std::vector<uint8_t> stripped(result.rebuilt->sample.begin(), result.rebuilt->sample.end());
    const std::string ours = written("ours.wav", stripped, r.channels);
    EXPECT_EQ(rawOf(cutAndJoin(input, r.kept)), stripped);
    int64_t frames = 0;
    // The expected length is the sum of the kept frames, 100 + 230 = 330 for the first row.
    for (const auto& piece : r.kept) frames += piece.second;
    EXPECT_EQ(soxiSamples(ours), frames);
  }
}

}  // namespace
