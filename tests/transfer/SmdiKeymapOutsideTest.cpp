// The key maps as they reached the MIDI loopback, written as .syx files and read by
// Debian's python3-mido: each block one system-exclusive message of the expected length,
// no data byte above 127.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/OutsideTools.h"
#include "support/TempFolder.h"
#include "transfer/SmdiKeymapFixture.h"

namespace {

using namespace testing_support;
using SmdiKeymapOutside = SmdiKeymapFixture;

const char kReadSyx[] =
    "import sys\n"
    "try:\n    import mido\nexcept ImportError:\n    sys.exit(77)\n"
    "for path in sys.argv[1:]:\n"
    "    ms = mido.read_syx_file(path)\n"
    "    clean = all(m.type == 'sysex' and all(b < 128 for b in m.data) for m in ms)\n"
    "    print(len(ms), clean, ' '.join(str(len(m.data)) for m in ms))\n";

TEST_F(SmdiKeymapOutside, MidoReadsEveryBlockAsOneSysexMessage) {
  const auto python = findSystemPython();
  if (!python) GTEST_SKIP() << "python3 is not installed";
  TempFolder folder("blkeymap");
  struct Map {
    const char* file;
    uint8_t type;
    const char* bank;
    int32_t count, first;
    uint8_t base, interval;
    std::vector<std::string> held;  // the sampler's names, for the A3000
    const char* read;                // what mido reports: messages, clean, data lengths
  };
  // An A3000 sample is a name (16 characters + 5) and three keys (12); the program 904.
  const std::vector<Map> maps{
      {"ex_one.syx", transfer::YamahaEx, "LOOPS", 1, 200, 48, 0, {}, "1 True 429"},
      {"ex_two.syx", transfer::YamahaEx, "LOOPS", 2, 0, 48, 0, {}, "1 True 580"},
      {"ex_most.syx", transfer::YamahaEx, "LOOPS", 127, 0, 0, 0, {}, "1 True 19437"},
      {"a3000_program.syx", transfer::YamahaA3000, "MYBANK", 3, 0, 60, 2, {},
       "13 True 21 12 12 12 21 12 12 12 21 12 12 12 904"},
      {"a3000_names.syx", transfer::YamahaA3000, "LOOP", 2, 0, 60, 0, {"INIT", "LOOP001     ", "LOOP002"},
       "9 True 21 12 12 12 21 12 12 12 904"},
  };
  std::vector<std::string> paths;
  std::string expected;
  int wakes = 0;
  for (const Map& map : maps) {
    SCOPED_TRACE(map.file);
    useProfile(map.type, 0, 2);
    holdNames(map.held);
    peer.blocks.clear();
    driver.SendKeymap(map.bank, "LOOP", map.base, map.interval, false, map.count, map.first, nullptr);
    run();
    ASSERT_FALSE(peer.blocks.empty());
    // Each A3000 map lets the send thread go once; it waits again before the next.
    if (map.type == transfer::YamahaA3000) {
      ASSERT_TRUE(resumed(++wakes));
    }
    paths.push_back((folder.path() / map.file).string());
    std::ofstream syx(paths.back(), std::ios::binary);
    for (const auto& block : peer.blocks)
      syx.write(reinterpret_cast<const char*>(block.bytes.data()), std::streamsize(block.bytes.size()));
    expected += std::string(map.read) + "\n";
  }
  std::vector<std::string> arguments{"-c", kReadSyx};
  arguments.insert(arguments.end(), paths.begin(), paths.end());
  const auto read = runTool(*python, arguments);
  if (read.exitCode == 77) GTEST_SKIP() << "python3-mido is not installed";
  ASSERT_EQ(read.exitCode, 0) << read.err;
  EXPECT_EQ(read.out, expected);
}

}  // namespace
