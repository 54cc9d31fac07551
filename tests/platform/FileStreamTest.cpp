// The undo file's reads and writes: whole transfers at any offset, and every way a call
// can fail reported as false.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <numeric>
#include <optional>
#include <vector>

#include "platform/FileStream.h"
#include "platform/TempFiles.h"

namespace {

using platform::FileStream;

// Each test gets a fresh temporary file created with the prefix "BLT" and removes it afterwards;
// the ASSERT in SetUp stops the test when the file cannot be made.
class FileStreamTest : public testing::Test {
 protected:
  void SetUp() override {
    file = platform::createTempFile("BLT");
    ASSERT_TRUE(file);
  }
  void TearDown() override {
    if (file) file->remove();
  }
  // Held in an optional so that a failed createTempFile leaves nothing for TearDown to remove.
  std::optional<platform::TempFile> file;
};

// Returns n bytes counting up from `from` and wrapping past 255, so each offset holds a
// recognisable value: counting(50, 7) is 7, 8, ..., 56.
std::vector<uint8_t> counting(size_t n, uint8_t from = 0) {
  std::vector<uint8_t> bytes(n);
  std::iota(bytes.begin(), bytes.end(), from);
  return bytes;
}

TEST_F(FileStreamTest, WritesReadBackAtTheirOffsetsAndAGapReadsAsZero) {
  FileStream stream(*file);
  const std::vector<uint8_t> first = counting(300);
  const std::vector<uint8_t> later = counting(50, 7);
  ASSERT_TRUE(stream.writeAt(0, first.data(), int64_t(first.size())));
  // Writing at 1000 after 300 bytes leaves a 700-byte gap, and the size becomes 1000 + 50 = 1050.
  ASSERT_TRUE(stream.writeAt(1000, later.data(), int64_t(later.size())));
  EXPECT_EQ(stream.size(), 1050);

  std::vector<uint8_t> back(300);
  ASSERT_TRUE(stream.readAt(0, back.data(), 300));
  EXPECT_EQ(back, first);
  // The buffer is filled with 0xFF first, so the zeros that come back prove the gap was actually
  // read.
  std::vector<uint8_t> gap(700, 0xFF);
  ASSERT_TRUE(stream.readAt(300, gap.data(), 700));
  EXPECT_EQ(gap, std::vector<uint8_t>(700, 0));
  std::vector<uint8_t> tail(50);
  ASSERT_TRUE(stream.readAt(1000, tail.data(), 50));
  EXPECT_EQ(tail, later);
  // Nothing moves a position: the first bytes read the same again.
  ASSERT_TRUE(stream.readAt(10, back.data(), 1));
  EXPECT_EQ(back[0], 10);
}

TEST_F(FileStreamTest, AReadPastTheEndIsRefusedNotShortened) {
  FileStream stream(*file);
  const std::vector<uint8_t> bytes = counting(100);
  ASSERT_TRUE(stream.writeAt(0, bytes.data(), 100));
  std::vector<uint8_t> back(101);
  // One byte too many refuses the whole read, so readAt either fills all n bytes or fails; a
  // zero-length read at the end succeeds.
  EXPECT_FALSE(stream.readAt(0, back.data(), 101));
  EXPECT_FALSE(stream.readAt(100, back.data(), 1));
  EXPECT_TRUE(stream.readAt(100, back.data(), 0));
}

TEST_F(FileStreamTest, TruncateCutsAndGrows) {
  FileStream stream(*file);
  const std::vector<uint8_t> bytes = counting(100, 1);
  ASSERT_TRUE(stream.writeAt(0, bytes.data(), 100));
  ASSERT_TRUE(stream.truncate(0));
  EXPECT_EQ(stream.size(), 0);
  uint8_t one = 0;
  EXPECT_FALSE(stream.readAt(0, &one, 1));
  // Growing with truncate pads with zeros, so byte 7 reads 0 rather than the 8 written before the
  // cut.
  ASSERT_TRUE(stream.truncate(8));
  EXPECT_EQ(stream.size(), 8);
  ASSERT_TRUE(stream.readAt(7, &one, 1));
  EXPECT_EQ(one, 0);
}

TEST_F(FileStreamTest, BadArgumentsAndBadDescriptorsFail) {
  FileStream stream(*file);
  uint8_t byte = 1;
  EXPECT_FALSE(stream.writeAt(-1, &byte, 1));
  EXPECT_FALSE(stream.readAt(-4, &byte, 1));
  EXPECT_FALSE(stream.writeAt(0, &byte, -1));
  EXPECT_FALSE(stream.truncate(-1));

  // A FileStream over descriptor -1 fails every call, and its size is zero.
  FileStream none(-1);
  EXPECT_FALSE(none.writeAt(0, &byte, 1));
  EXPECT_FALSE(none.readAt(0, &byte, 1));
  EXPECT_FALSE(none.truncate(0));
  EXPECT_FALSE(none.size());
}

TEST(FileStream, AFullDeviceAndAReadOnlyDescriptorRefuseWrites) {
  std::vector<uint8_t> bytes(4096, 3);
  // Every write to /dev/full fails for lack of space, and writeAt must report that as false.
  const int full = ::open("/dev/full", O_WRONLY);
  if (full < 0) GTEST_SKIP() << "no /dev/full";
  EXPECT_FALSE(FileStream(full).writeAt(0, bytes.data(), int64_t(bytes.size())));
  ::close(full);

  // A descriptor opened read-only makes the write itself fail.
  const int readOnly = ::open("/dev/zero", O_RDONLY);
  ASSERT_GE(readOnly, 0);
  EXPECT_FALSE(FileStream(readOnly).writeAt(0, bytes.data(), 1));
  ::close(readOnly);
}

}  // namespace
