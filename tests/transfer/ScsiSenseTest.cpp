// The sense reader against sense data laid out by hand from the two formats: fixed
// (response code, 0, key, information, additional length in byte 7, ASC and ASCQ in
// bytes 12 and 13) and descriptor (response code, key, ASC, ASCQ, then descriptors).

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/Aspi.h"
#include "transfer/ScsiSense.h"
#include "transfer/SmdiFixture.h"

namespace {

using testing_support::hexBytes;

TEST(ScsiSense, KeyAscAndAscqFromBothFormats) {
  struct Row {
    const char* what;
    const char* bytes;
    std::optional<transfer::SenseData> expected;
  };
  const std::vector<Row> rows{
      {"fixed, current", "70 00 02 00 00 00 00 0A 00 00 00 00 04 01 00 00 00 00", {{0x02, 0x04, 0x01}}},
      {"fixed, deferred", "71 00 06 00 00 00 00 0A 00 00 00 00 29 00", {{0x06, 0x29, 0x00}}},
      {"fixed, valid bit and filemark bits", "F0 00 E3 00 00 00 00 0A 00 00 00 00 11 00", {{0x03, 0x11, 0x00}}},
      {"fixed, cut after the key", "70 00 05", {{0x05, 0x00, 0x00}}},
      {"fixed, no additional bytes", "70 00 05 00 00 00 00 00 00 00 00 00 24 00", {{0x05, 0x00, 0x00}}},
      {"fixed, ASC but no ASCQ in the length", "70 00 05 00 00 00 00 05 00 00 00 00 24 07", {{0x05, 0x24, 0x00}}},
      {"descriptor, current", "72 02 04 01 00 00 00 00", {{0x02, 0x04, 0x01}}},
      {"descriptor, deferred", "73 06 29 00 00 00 00 00", {{0x06, 0x29, 0x00}}},
      {"descriptor, high bits of the key byte", "72 F5 24 00 00 00 00 00", {{0x05, 0x24, 0x00}}},
      {"descriptor, cut after the key", "72 03", {{0x03, 0x00, 0x00}}},
      {"descriptor, ASC in byte 2, not a key", "72 03 32 00 00 00 00 00", {{0x03, 0x32, 0x00}}},
      {"fixed, too short for the key", "70 00", std::nullopt},
      {"descriptor, too short for the key", "72", std::nullopt},
      {"no sense", "", std::nullopt},
      {"zeros", "00 00 00 00 00 00 00 00", std::nullopt},
      {"vendor format", "7F 00 02 00 00 00 00 0A", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::vector<uint8_t> bytes = hexBytes(row.bytes);
    const std::optional<transfer::SenseData> got = transfer::readSense(bytes);
    ASSERT_EQ(got.has_value(), row.expected.has_value());
    if (!got) continue;
    EXPECT_EQ(got->key, row.expected->key);
    EXPECT_EQ(got->asc, row.expected->asc);
    EXPECT_EQ(got->ascq, row.expected->ascq);
  }
}

// A command's sense area holds as many bytes as it asked for; the rest is not read.
TEST(ScsiSense, TheAreaOfABlockAsLongAsItsCommandAsked) {
  platform::aspi::ExecSrb srb;
  const std::vector<uint8_t> fixed = hexBytes("70 00 02 00 00 00 00 0A 00 00 00 00 04 01 00 00");
  std::copy(fixed.begin(), fixed.end(), srb.SenseArea.begin());
  srb.SenseLen = 14;
  std::optional<transfer::SenseData> got = transfer::senseOf(srb);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->key, 0x02);
  EXPECT_EQ(got->asc, 0x04);
  EXPECT_EQ(got->ascq, 0x01);
  srb.SenseLen = 13;
  got = transfer::senseOf(srb);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->asc, 0x04);
  EXPECT_EQ(got->ascq, 0x00);
  srb.SenseLen = 2;
  EXPECT_FALSE(transfer::senseOf(srb));
}

}  // namespace
