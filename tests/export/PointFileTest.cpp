// Point files against python3's struct: fixtures it writes are loaded, files we write it
// reads; refusals cover every way a file can fail to be a point table.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "export/PointFile.h"
#include "support/TempFolder.h"
#include "support/Tools.h"

namespace {

namespace fs = std::filesystem;
using testing_support::findSystemPython;
using testing_support::runTool;

// Checks point files against a python3 helper script that writes fixtures from a count, a byte
// length and pos:tag records, and reads written files back field by field. readPointFile refuses a
// FIFO, a folder, a device and a missing file and cuts longer files to the table; decodePointFile
// checks the bytes against a sample size and channel count, trims points past the sample and
// resets both sentinels; encodePointFile writes a table back. kFull is 4 bytes of count plus 8193
// records of 12 bytes, entries 0 through 8192: 4 + 12 * 8193 = 98320.
constexpr int kFull = 98320;
const std::string kScript = std::string(BL_SOURCE_DIR) + "/tests/export/point_file.py";

class PointFileTest : public testing::Test {
 protected:
  // Skips every test of this fixture where python3 cannot be found.
  void SetUp() override {
    const auto python = findSystemPython();
    if (!python) GTEST_SKIP() << "python3 is not installed";
    python_ = *python;
  }

  // records as "pos:tag"; the file python3 writes.
  std::string fixture(const std::string& name, int count, const std::vector<std::string>& records,
                      int length = kFull) {
    const std::string out = (folder_.path() / name).string();
    // The length is the file's size in bytes, so a fixture can be cut short of the table or run
    // past it.
    std::vector<std::string> args{kScript, "write", out, std::to_string(count), std::to_string(length)};
    args.insert(args.end(), records.begin(), records.end());
    const auto run = runTool(python_, args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return out;
  }

  // Empty when the file cannot be read or its bytes are refused.
  std::optional<exporting::PointFileTable> load(const std::string& path, int64_t sampleSize,
                                                uint16_t channels) {
    const auto bytes = exporting::readPointFile(path);
    if (!bytes) return std::nullopt;
    return exporting::decodePointFile(*bytes, sampleSize, channels);
  }

  std::string python_;
  testing_support::TempFolder folder_;
};

TEST_F(PointFileTest, TrimsPointsPastTheSampleAndKeepsTheirFields) {
  // Count 5, positions 100..500, end sentinel 600, into a 350-byte mono sample.
  const std::string file = fixture("five.blp", 5,
                                   {"0:0", "100:1", "200:1", "300:1", "400:1", "500:1", "600:0"});
  // Points at 400 and 500 lie past the 350-byte sample, so the count drops to 3 and the record at
  // 400 becomes the end sentinel; the fixture's strengths come back as 200 * i + 1.
  const auto table = load(file, 350, 1);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->count, 3);
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(table->points[size_t(i)].Position, uint32_t(100 * i));
    EXPECT_EQ(table->points[size_t(i)].Strength, 200 * i + 1);
    EXPECT_EQ(table->points[size_t(i)].Locked, 0);
  }
  const doc::TPointRecord sentinel = table->points[4];
  EXPECT_EQ(sentinel.Position, 350u);
  EXPECT_EQ(sentinel.Strength, 801);  // as read: only its position changes
  EXPECT_EQ(sentinel.Enabled, 1);
  EXPECT_EQ(sentinel.Channel, 1);
  EXPECT_EQ(sentinel.Reserved, 7);
  // Records past the new sentinel stay as the file held them.
  EXPECT_EQ(table->points[5].Position, 500u);
  EXPECT_EQ(table->points[6].Position, 600u);
}

TEST_F(PointFileTest, SentinelsBelongToThisSample) {
  // A file from a 300-byte sample: its end sentinel at 300, its start one not at 0.
  const std::string file = fixture("two.blp", 2, {"5:0", "100:1", "200:1", "300:0"});
  // The start sentinel moves from 5 to 0 and the end one, entry count + 1 = 3, from 300 to 350.
  const auto table = load(file, 350, 1);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->count, 2);
  EXPECT_EQ(table->points[0].Position, 0u);
  EXPECT_EQ(table->points[3].Position, 350u);
}

TEST(PointFileTable, FullTableGetsItsOwnEndSentinel) {
  std::vector<uint8_t> bytes(kFull, 0);
  bytes[0] = 0x00;
  bytes[1] = 0x20;  // 8192
  // Each record holds its index in its first two bytes and tag 2 in byte 10; the file has no slot
  // for entry 8193, so the decoder sets it to the sample size.
  for (int i = 1; i <= 8192; ++i) {
    uint8_t* record = bytes.data() + 4 + 12 * i;
    record[0] = uint8_t(i);
    record[1] = uint8_t(i >> 8);
    record[10] = 2;
  }
  const auto table = exporting::decodePointFile(bytes, 100000, 2);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->count, 8192);
  EXPECT_EQ(table->points[8193].Position, 100000u);
  EXPECT_EQ(table->points[8192].Channel, 2);
}

TEST_F(PointFileTest, MonoTakesEveryTagAsOneStereoKeepsThem) {
  const std::string file = fixture("tags.blp", 2, {"0:0", "100:2", "200:1", "300:2"});
  // Tag 2 on a mono sample reads as 1; on a stereo one it stays 2.
  const auto mono = load(file, 350, 1);
  const auto stereo = load(file, 350, 2);
  ASSERT_TRUE(mono && stereo);
  EXPECT_EQ(mono->points[1].Channel, 1);
  EXPECT_EQ(mono->points[2].Channel, 1);
  EXPECT_EQ(stereo->points[1].Channel, 2);
  EXPECT_EQ(stereo->points[2].Channel, 1);
}

TEST_F(PointFileTest, RefusesWhatIsNoPointTable) {
  struct Case {
    const char* what;
    int count;
    std::vector<std::string> records;
    int length;
  };
  // Each case breaks one rule: a count above 8192 or below 0, a file shorter than the table or
  // empty, a counted record tagged 0 or 3, or positions going back; tag 0 stays allowed on the
  // sentinels.
  const std::vector<Case> cases{
      {"count 8193", 8193, {"0:0", "100:1"}, kFull},
      {"count -1", -1, {"0:0"}, kFull},
      {"98,319 bytes", 0, {"0:0", "350:0"}, kFull - 1},
      {"empty", 0, {}, 0},
      {"tag 0 in record 2", 2, {"0:0", "100:1", "200:0", "350:0"}, kFull},
      {"tag 3 in record 1", 1, {"0:0", "100:3", "350:0"}, kFull},
      {"positions 200, 100", 2, {"0:0", "200:1", "100:1", "350:0"}, kFull},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    const std::string file =
        fixture("bad" + std::to_string(i) + ".blp", cases[i].count, cases[i].records, cases[i].length);
    EXPECT_FALSE(load(file, 350, 1));
  }
}

TEST_F(PointFileTest, AcceptsEqualPositionsAndIgnoresBytesPastTheTable) {
  // Left and right points of a stereo sample may share a position.
  const std::string file = fixture("long.blp", 2, {"0:0", "100:2", "100:1", "350:0"}, kFull + 500);
  // Bytes past kFull are dropped when read, and two points at 100 on different channels still
  // decode.
  const auto bytes = exporting::readPointFile(file);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->size(), size_t(kFull));
  EXPECT_TRUE(exporting::decodePointFile(*bytes, 350, 2));
}

// /dev/zero never ends, so reading it whole would not stop; each kind must be refused, and all of
// them within five seconds.
TEST_F(PointFileTest, NoRegularFileIsReadAtOnce) {
  const fs::path fifo = folder_.path() / "p.blp";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(exporting::readPointFile(fifo.string()));  // no writer: a blocking open hangs
  EXPECT_FALSE(exporting::readPointFile(folder_.path().string()));
  EXPECT_FALSE(exporting::readPointFile("/dev/zero"));
  EXPECT_FALSE(exporting::readPointFile((folder_.path() / "missing.blp").string()));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(PointFileTest, WrittenTableIsWholeAsPythonReadsIt) {
  doc::PointTable points{};
  // Count 1: entry 1 at 100 and its end sentinel at 350.
  points[1] = {100, -5, 1, 1, 2, 0};
  points[2] = {350, 0, 0, 0, 0, 0};
  points[8192] = {77, 9, 3, 4, 5, 6};  // past the sentinel: written as held
  points[8193] = {99, 99, 9, 9, 9, 9};  // no slot in the file
  const fs::path file = folder_.path() / "ours.blp";
  const std::vector<uint8_t> bytes = exporting::encodePointFile(1, points);
  {
    FILE* out = std::fopen(file.c_str(), "wb");
    ASSERT_TRUE(out);
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
  }
  // The script prints the file size and the count, then the given number of records, each field in
  // order.
  const auto run = runTool(python_, {kScript, "read", file.string(), "8193"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::istringstream lines(run.out);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "98320 1");
  std::vector<std::string> records;
  while (std::getline(lines, line)) records.push_back(line);
  ASSERT_EQ(records.size(), 8193u);
  // Entry 0 was never set, so it is written as zeros.
  EXPECT_EQ(records[0], "0 0 0 0 0 0");
  EXPECT_EQ(records[1], "100 -5 1 1 2 0");
  EXPECT_EQ(records[2], "350 0 0 0 0 0");
  EXPECT_EQ(records[8192], "77 9 3 4 5 6");
}

}  // namespace
