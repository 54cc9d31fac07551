// smdi-replay prints an exchange as sg_raw command lines a hardware owner can run.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/TempFolder.h"
#include "support/Tools.h"
#include "transfer/SmdiFixture.h"

namespace {

using testing_support::hexBytes;

// Splits tool output at newlines; getline still keeps a final line that lacks one.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Reads a whole file as bytes; a file that cannot be opened yields an empty vector.
std::vector<uint8_t> fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The tool's path is fixed at build time from BL_BINARY_DIR.
const std::string kReplay = BL_BINARY_DIR "/bin/smdi-replay";

TEST(SmdiReplay, HeaderAndIdentifyAsSgRawLines) {
  testing_support::TempFolder folder("blreplay");
  // Asking for the header of sample 5 gives a SEND of the 14-byte request, a RECEIVE of the
  // 292-byte header and an expect line with the reply.
  const auto header = testing_support::runTool(kReplay, {"--out", folder.path().string(), "header", "5"});
  ASSERT_EQ(header.exitCode, 0) << header.err;
  const auto got = lines(header.out);
  ASSERT_EQ(got.size(), 3u);
  // Without --device the lines name DEV; -s 14 -i 01.bin sends the 14 bytes written to 01.bin.
  EXPECT_EQ(got[0], "sg_raw -s 14 -i 01.bin DEV 0A 00 00 00 0E 00");
  EXPECT_EQ(got[1], "sg_raw -r 292 DEV 08 00 00 01 24 00");
  // rfind at position 0 tests only the prefix, since the expected reply runs on past the sample
  // number.
  EXPECT_EQ(got[2].rfind("# expect 53 4D 44 49 01 21 00 00 00 01 19 00 00 05 ", 0), 0u);
  // The request has code 01 20, a body length of 3 and the sample number 00 00 05.
  EXPECT_EQ(fileBytes(folder.path() / "01.bin"), hexBytes("53 4D 44 49 01 20 00 00 00 00 03 00 00 05"));

  // Data files are named after the step's place in the exchange: the INQUIRY is step 1 and writes
  // nothing, so the identify message goes to 02.bin.
  const auto identify =
      testing_support::runTool(kReplay, {"--device", "/dev/sg3", "--out", folder.path().string(), "identify"});
  ASSERT_EQ(identify.exitCode, 0) << identify.err;
  const auto steps = lines(identify.out);
  ASSERT_EQ(steps.size(), 5u);
  // The INQUIRY asks for 96 (0x60) bytes, the same count passed to -r.
  EXPECT_EQ(steps[0], "sg_raw -r 96 /dev/sg3 12 00 00 00 60 00");
  EXPECT_EQ(steps[1].rfind("# expect 03 ", 0), 0u);
  EXPECT_EQ(steps[2], "sg_raw -s 11 -i 02.bin /dev/sg3 0A 00 00 00 0B 00");
  EXPECT_EQ(steps[3], "sg_raw -r 11 /dev/sg3 08 00 00 00 0B 00");
  EXPECT_EQ(steps[4], "# expect 53 4D 44 49 00 01 00 01 00 00 00");
  EXPECT_EQ(fileBytes(folder.path() / "02.bin"), hexBytes("53 4D 44 49 00 01 00 00 00 00 00"));
}

TEST(SmdiReplay, ATraceFileBecomesTheSameLines) {
  testing_support::TempFolder folder("blreplay");
  const auto trace = folder.path() / "trace.txt";
  // flags 11 carries out data and 09 reads in data; the third line cannot be parsed, and the
  // fourth is a failed command with no bytes either way.
  std::ofstream(trace)
      << "ha=0 id=2 flags=11 cdb=0A 00 00 00 0B 00 out=53 4D 44 49 00 01 00 00 00 00 00 "
         "status=01 hastat=00 targstat=00 transferred=11 in=\n"
      << "ha=0 id=2 flags=09 cdb=08 00 00 00 0B 00 out= status=01 hastat=00 targstat=00 "
         "transferred=11 in=53 4D 44 49 00 01 00 01 00 00 00\n"
      << "ha=0 id=2 flags=zz cdb=0A out= status=01\n"
      << "ha=0 id=2 flags=11 cdb=00 00 00 00 00 00 out= status=04 hastat=00 targstat=08 "
         "transferred=0 in=\n";
  const auto run = testing_support::runTool(
      kReplay, {"--device", "/dev/sg1", "--out", folder.path().string(), "--trace", trace.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The unparseable line yields nothing, and the failed command still becomes a bare sg_raw line
  // with no data options and no expect line.
  EXPECT_EQ(lines(run.out), (std::vector<std::string>{"sg_raw -s 11 -i 01.bin /dev/sg1 0A 00 00 00 0B 00",
                                                      "sg_raw -r 11 /dev/sg1 08 00 00 00 0B 00",
                                                      "# expect 53 4D 44 49 00 01 00 01 00 00 00",
                                                      "sg_raw /dev/sg1 00 00 00 00 00 00"}));
  EXPECT_EQ(fileBytes(folder.path() / "01.bin"), hexBytes("53 4D 44 49 00 01 00 00 00 00 00"));
}

}  // namespace
