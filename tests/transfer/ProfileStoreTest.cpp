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

// The position a store reports is the one the key keeps: a name the key folds into an
// existing one beyond ASCII is overwritten in place, not added at the end.
TEST_F(ProfileStoreTest, OverwritesANameThatDiffersInCaseBeyondAscii) {
  ASSERT_TRUE(store.names(true));
  EXPECT_EQ(store.store("B", ofType(1)), 0);
  EXPECT_EQ(store.store("\xC3\x84kai", ofType(1)), 1);  // "Äkai"
  EXPECT_EQ(store.store("\xC3\xA4KAI", ofType(5)), 1);  // "äKAI"
  EXPECT_EQ(store.names(false), (std::vector<std::string>{"B", "\xC3\x84kai"}));
  const std::optional<platform::RegistryData> akai = store.read("\xC3\x84kai");
  ASSERT_TRUE(akai);
  EXPECT_EQ(profileOf(*akai), ofType(5));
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

// The store's own file, read by python3 without our code: the codec's rows stored under
// names in creation order (the second overwritten in place), each value its 16 bytes.
TEST_F(ProfileStoreTest, ConfigParserReadsTheValues) {
  const std::optional<std::string> python = testing_support::findSystemPython();
  if (!python) GTEST_SKIP() << "python3 is not installed";
  ASSERT_TRUE(store.names(true));
  const std::vector<std::pair<std::string, ProfileBytes>> rows{
      {"SMDI rack", {0x01, 0x02, 0x00, 0x05, 0x01, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"SDS", {0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {"Akai", {0x00, 0x00, 0x01, 0x06, 0x01, 0x01, 0x00, 0x01, 0x00, 0x05, 0x00, 0x00, 0x00, 0xFC, 0xFF, 0xFF}},
      {"A3000", {0x00, 0x01, 0x00, 0x03, 0x01, 0x01, 0x00, 0x01, 0x01, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {"sds", {0xFF, 0xFF, 0x00, 0x00, 0x01, 0x0A, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x64, 0x00, 0x00, 0x00}},
  };
  for (const auto& [name, bytes] : rows) ASSERT_TRUE(store.store(name, decodeProfile(bytes)));
  const std::string script = R"(
import configparser, sys
c = configparser.RawConfigParser(strict=False, interpolation=None)
c.optionxform = str
c.read(sys.argv[1], encoding="utf-8")
for s in c.sections():
    if s.endswith("\Samplers"):
        for k, v in c.items(s):
            assert v.startswith("hex:"), v
            print(k, bytes.fromhex(v[4:]).hex())
)";
  const testing_support::ToolRun run = testing_support::runTool(
      *python, {"-c", script, registry.fileOf(platform::RegistryRoot::LocalMachine).string()});
  ASSERT_TRUE(run.started);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out,
            "SMDI rack 010200050101000100010000ffffffff\n"
            "SDS ffff0000010a01000100000064000000\n"
            "Akai 00000106010100010005000000fcffff\n"
            "A3000 00010003010100010102000000000000\n");
}

}  // namespace
