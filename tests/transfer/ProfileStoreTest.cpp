// The Samplers key in a fresh store: creation order, overwriting in place, names without
// case, and what counts as a corrupt value. python3's configparser reads the file back.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Registry.h"
#include "support/TempFolder.h"
#include "support/Tools.h"
#include "transfer/ProfileStore.h"

namespace {

using namespace transfer;

class ProfileStoreTest : public testing::Test {
 protected:
  testing_support::TempFolder folder{"blprof"};
  platform::Registry registry{folder.path()};
  ProfileStore store{registry};
};

TSamplerProfile ofType(uint8_t type, int32_t offset = 0) {
  TSamplerProfile p;
  p.SamplerType = type;
  p.SampleOffset = offset;
  return p;
}

TEST_F(ProfileStoreTest, ListsInCreationOrderAndOverwritesInPlace) {
  EXPECT_FALSE(store.names(false));
  EXPECT_EQ(store.store("A", ofType(1)), std::nullopt);  // no key yet: nothing written
  ASSERT_EQ(store.names(true), std::vector<std::string>{});
  EXPECT_EQ(store.store("A", ofType(1)), 0);
  EXPECT_EQ(store.store("B", ofType(2)), 1);
  EXPECT_EQ(store.store(" a ", ofType(5, -1024)), 0);
  EXPECT_EQ(store.names(false), (std::vector<std::string>{"A", "B"}));
  const std::optional<platform::RegistryData> a = store.read("A");
  ASSERT_TRUE(a);
  EXPECT_EQ(profileOf(*a), ofType(5, -1024));
  EXPECT_EQ(store.store("", ofType(1)), std::nullopt);
  EXPECT_EQ(store.store("  ", ofType(1)), std::nullopt);
  EXPECT_EQ(store.store(kNoPresetsStored, ofType(1)), std::nullopt);
  EXPECT_TRUE(store.remove("A"));
  EXPECT_EQ(store.names(false), std::vector<std::string>{"B"});
}

TEST_F(ProfileStoreTest, CorruptValues) {
  ASSERT_TRUE(store.names(true));
  const auto key = registry.open(platform::RegistryRoot::LocalMachine, kSamplersKey, false);
  ASSERT_TRUE(key);
  ASSERT_TRUE(key->writeBinary("long", std::vector<uint8_t>(17, 1)));
  ASSERT_TRUE(key->writeBinary("short", std::vector<uint8_t>(15, 1)));
  ASSERT_TRUE(key->writeString("text", "0102"));
  std::vector<uint8_t> six(16, 0);
  six[9] = 6;
  ASSERT_TRUE(key->writeBinary("six", six));
  for (const char* name : {"long", "short", "text", "six", "missing"}) {
    SCOPED_TRACE(name);
    const std::optional<platform::RegistryData> value = store.read(name);
    ASSERT_TRUE(value);
    EXPECT_FALSE(profileOf(*value));
  }
}

// The store's own file, read by python3 without our code.
TEST_F(ProfileStoreTest, ConfigParserReadsTheValues) {
  const std::optional<std::string> python = testing_support::findSystemPython();
  if (!python) GTEST_SKIP() << "python3 is not installed";
  ASSERT_TRUE(store.names(true));
  const std::vector<std::pair<std::string, TSamplerProfile>> stored{
      {"Akai rack", ofType(5, -1024)}, {"SDS", ofType(0, 100)}, {"Yamaha", ofType(2)}};
  for (const auto& [name, profile] : stored) ASSERT_TRUE(store.store(name, profile));
  const std::string script = R"(
import configparser, sys
c = configparser.RawConfigParser(strict=False, interpolation=None)
c.optionxform = str
c.read(sys.argv[1], encoding="utf-8")
for s in c.sections():
    if s.endswith("Samplers"):
        for k, v in c.items(s):
            assert v.startswith("hex:"), v
            b = bytes.fromhex(v[4:].replace(",", "").replace(" ", ""))
            print(k, len(b), b[9], int.from_bytes(b[12:16], "little", signed=True))
)";
  const testing_support::ToolRun run =
      testing_support::runTool(*python, {"-c", script, registry.fileOf(platform::RegistryRoot::LocalMachine).string()});
  ASSERT_TRUE(run.started);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "Akai rack 16 5 -1024\nSDS 16 0 100\nYamaha 16 2 0\n");
}

}  // namespace
