#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Registry.h"
#include "support/EnvVar.h"
#include "support/FifoWatchdog.h"
#include "support/FileSizeLimit.h"
#include "support/FileText.h"
#include "support/RenameWatch.h"

namespace fs = std::filesystem;
using platform::Registry;
using platform::RegistryBatch;
using platform::RegistryKey;
using platform::RegistryRoot;
using platform::RegistryType;

namespace {

// Set in a child process: its n-th fsync kills it, in the middle of a commit.
std::atomic<int> killAtSync{0};

}  // namespace

extern "C" int fsync(int fd) {
  static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
  if (killAtSync > 0 && --killAtSync == 0) ::raise(SIGKILL);
  return real(fd);
}

namespace {

constexpr RegistryRoot kHKLM = RegistryRoot::LocalMachine;
constexpr std::string_view kConfig = "SOFTWARE\\Orrenvale Software\\Brackenloop (Keelson)\\1\\Config";

fs::path freshFolder() {
  std::string pattern = std::string(std::getenv("BRACKENLOOP_CONFIG_DIR")) + "/reg-XXXXXX";
  if (!mkdtemp(pattern.data())) return {};
  return pattern;
}

using testing_support::wholeText;

void writeFile(const fs::path& file, std::string_view text) {
  std::ofstream(file, std::ios::binary) << text;
}

// Built by appending: g++ 12 warns falsely on "v" + std::to_string(i) when optimising.
std::string numbered(std::string_view prefix, size_t i) {
  std::string name(prefix);
  name += std::to_string(i);
  return name;
}

std::vector<std::string> entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class RegistryTest : public testing::Test {
 protected:
  // Each test gets its own store, read back through a second Registry object so that
  // nothing can come from memory.
  const fs::path folder = freshFolder();
  const Registry writer{folder};
  const Registry reader{folder};

  RegistryKey create(std::string_view path, RegistryRoot root = kHKLM) const {
    std::optional<RegistryKey> key = writer.open(root, path, true);
    EXPECT_TRUE(key) << path;
    return key.value();  // a missing key fails the test by exception
  }
  RegistryKey reopen(std::string_view path, RegistryRoot root = kHKLM) const {
    std::optional<RegistryKey> key = reader.open(root, path, false);
    EXPECT_TRUE(key) << path;
    return key.value();  // a missing key fails the test by exception
  }
};

// Sizes counted by hand in UTF-8 bytes, plus the terminating zero.
TEST_F(RegistryTest, AwkwardTextsRoundTrip) {
  const struct {
    std::string text;
    int64_t size;
  } cases[] = {
      {"", 1},
      {"plain text", 11},
      {"a=b", 4},
      {"[Section]", 10},
      {"two\r\nlines", 11},
      {"\n", 2},
      {"\r", 2},
      {"ends in a break\n", 17},
      {" leading", 9},
      {"trailing ", 10},
      {"\ttab", 5},
      {"tab\t", 5},
      {"  ", 3},
      {"hex:00ff", 9},
      {"txt:abc", 8},
      {"HEX:12", 7},
      {"c:\\windows\\desktop", 19},
      {"c:\\new\\r\r\n\\", 12},
      {"\\n is not a break", 18},
      {";not a comment", 15},
      {"#nor this", 10},
      {"100% = %41", 11},
      {"Gr\xC3\xBC\xC3\x9F" "e", 8},                        // "Grüße"
      {"\xE6\x97\xA5\xE6\x9C\xAC \xE2\x9C\x93", 11},        // "日本 ✓"
  };
  const RegistryKey key = create(kConfig);
  for (size_t i = 0; i < std::size(cases); ++i)
    ASSERT_TRUE(key.writeString(numbered("v", i), cases[i].text)) << i;

  const RegistryKey back = reopen(kConfig);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string name = numbered("v", i);
    EXPECT_EQ(back.readString(name), cases[i].text) << i;
    EXPECT_EQ(back.valueType(name), RegistryType::Text) << i;
    EXPECT_EQ(back.valueSize(name), cases[i].size) << i;
  }
}

TEST_F(RegistryTest, AwkwardNamesRoundTrip) {
  const std::vector<std::string> names = {
      "a=b", "[x]", "x]", ";semi", "#hash", "100%", "%41", " lead", "trail ", " ",
      "tab\there", "line\nbreak", "del\x7F", "", "back\\slash", "txt:x", "My Kit: 808 (v2)",
      "\xC3\x84rger",  // "Ärger"
  };
  const RegistryKey key = create("Presets");
  for (size_t i = 0; i < names.size(); ++i)
    ASSERT_TRUE(key.writeString(names[i], std::to_string(i))) << i;

  const RegistryKey back = reopen("Presets");
  EXPECT_EQ(back.valueNames(), names);
  for (size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(back.readString(names[i]), std::to_string(i)) << i;
}

TEST_F(RegistryTest, AwkwardKeyNamesRoundTrip) {
  const std::vector<std::string> names = {"Preset=1", "[x]", " spaced ", "100%", ";k",
                                          "\xC3\x9Cn\xC3\xAF"};  // "Ünï"
  for (const std::string& name : names) create("Samplers\\" + name).writeString("v", name);

  EXPECT_EQ(reopen("Samplers").subKeyNames(), names);
  for (const std::string& name : names)
    EXPECT_EQ(reopen("Samplers\\" + name).readString("v"), name);
}

TEST_F(RegistryTest, BinaryValuesRoundTripAndKeepTheirType) {
  const std::vector<std::vector<uint8_t>> cases = {
      {},
      {0x00},
      {0xFF, 0x00, 0x0A, 0x0D, 0x3D},
      // A sampler profile: offset -1024 as FFFFFC00, little-endian, at byte 12.
      {1, 2, 0, 3, 1, 10, 0, 1, 1, 5, 0, 0, 0x00, 0xFC, 0xFF, 0xFF},
  };
  const RegistryKey key = create("Samplers");
  for (size_t i = 0; i < cases.size(); ++i)
    ASSERT_TRUE(key.writeBinary(numbered("b", i), cases[i]));
  key.writeString("text", "0102");

  const RegistryKey back = reopen("Samplers");
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::string name = numbered("b", i);
    EXPECT_EQ(back.readBinary(name), cases[i]) << i;
    EXPECT_EQ(back.valueType(name), RegistryType::Binary);
    EXPECT_EQ(back.valueSize(name), int64_t(cases[i].size()));
    EXPECT_EQ(back.readString(name), std::nullopt);
  }
  EXPECT_EQ(back.readBinary("text"), std::nullopt);
  const std::optional<platform::RegistryData> raw = back.readValue("b2");
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->type, RegistryType::Binary);
  EXPECT_EQ(raw->bytes, std::string("\xFF\x00\x0A\x0D\x3D", 5));
}

TEST_F(RegistryTest, MissingValues) {
  const RegistryKey key = create(kConfig);
  EXPECT_EQ(key.readString("Nope"), std::nullopt);
  EXPECT_EQ(key.readBinary("Nope"), std::nullopt);
  EXPECT_EQ(key.valueType("Nope"), RegistryType::None);
  EXPECT_EQ(key.valueSize("Nope"), std::nullopt);
  EXPECT_FALSE(key.valueExists("Nope"));
  EXPECT_FALSE(key.deleteValue("Nope"));
}

TEST_F(RegistryTest, PathsAndNamesMatchWithoutCase) {
  create("Software\\Maker\\Config").writeString("OpenDir", "/home");
  create("Software\\\xC3\x84pfel").writeString("x", "1");  // "Äpfel"

  const RegistryKey key = reopen("SOFTWARE\\maker\\CONFIG");
  EXPECT_EQ(key.readString("opendir"), "/home");
  EXPECT_TRUE(key.valueExists("OPENDIR"));
  EXPECT_TRUE(reader.open(kHKLM, "software\\\xC3\xA4PFEL", false));  // "äPFEL"

  // An overwrite under another spelling keeps the first spelling and its place.
  ASSERT_TRUE(key.writeString("OPENDIR", "/tmp"));
  EXPECT_EQ(reopen("Software\\Maker\\Config").valueNames(), std::vector<std::string>{"OpenDir"});
  EXPECT_EQ(key.readString("OpenDir"), "/tmp");

  // Keys that differ only in case are one key.
  create("SOFTWARE\\MAKER\\config");
  EXPECT_EQ(reopen("Software").subKeyNames(), (std::vector<std::string>{"Maker", "\xC3\x84pfel"}));
  EXPECT_EQ(reopen("Software\\Maker").subKeyNames(), std::vector<std::string>{"Config"});
}

TEST_F(RegistryTest, EnumerationKeepsCreationOrder) {
  const RegistryKey key = create(kConfig);
  for (const char* name : {"Zeta", "alpha", "Mid"}) key.writeString(name, "1");
  key.writeString("ALPHA", "2");
  key.writeBinary("zeta", {7});
  EXPECT_EQ(reopen(kConfig).valueNames(), (std::vector<std::string>{"Zeta", "alpha", "Mid"}));
  EXPECT_EQ(reopen(kConfig).readBinary("Zeta"), std::vector<uint8_t>{7});

  // A value deleted and written again comes last.
  key.deleteValue("alpha");
  key.writeString("Alpha", "3");
  EXPECT_EQ(reopen(kConfig).valueNames(), (std::vector<std::string>{"Zeta", "Mid", "Alpha"}));

  for (const char* name : {"Top\\Z", "Top\\A\\deep", "Top\\M", "Top\\a\\other"}) create(name);
  EXPECT_EQ(reopen("Top").subKeyNames(), (std::vector<std::string>{"Z", "A", "M"}));
}

// The literal file, written by hand from the line rules.
TEST_F(RegistryTest, FileHoldsTheFixedLineFormat) {
  const RegistryKey config = create(kConfig);
  config.writeString("OpenDir", "c:\\windows\\desktop");
  config.writeString("Max", "false");
  config.writeString("File1", "");
  config.writeString("note", "two\r\nlines");
  config.writeString("pad", " x");
  config.writeString("dir", "C:\\Temp\r\n");
  config.writeString("a=b", "hex:1");
  config.writeString("odd", "txt:");
  const RegistryKey samplers = create("SOFTWARE\\Orrenvale Software\\Brackenloop (Keelson)\\Samplers");
  samplers.writeBinary("My [Kit] 100%", {0x01, 0x02, 0xFF, 0xA0});
  create("SOFTWARE\\Presets\\ Odd;Key#").writeString("x", "1");

  EXPECT_EQ(wholeText(folder / "HKLM.ini"),
            "[SOFTWARE\\Orrenvale Software\\Brackenloop (Keelson)\\1\\Config]\n"
            "OpenDir=c:\\windows\\desktop\n"
            "Max=false\n"
            "File1=\n"
            "note=txt:two\\r\\nlines\n"
            "pad=txt: x\n"
            "dir=txt:C:\\\\Temp\\r\\n\n"
            "a%3Db=txt:hex:1\n"
            "odd=txt:txt:\n"
            "\n"
            "[SOFTWARE\\Orrenvale Software\\Brackenloop (Keelson)\\Samplers]\n"
            "My %5BKit%5D 100%25=hex:0102ffa0\n"
            "\n"
            "[SOFTWARE\\Presets\\%20Odd%3BKey%23]\n"
            "x=1\n");
  EXPECT_FALSE(fs::exists(folder / "HKCU.ini"));
}

// The store keeps its last parse of a file; every read must still see the file as it is
// now, even an edit in place by hand that keeps the size.
TEST_F(RegistryTest, EveryReadSeesTheFileAsItIsNow) {
  const RegistryKey key = create(kConfig);
  ASSERT_TRUE(key.writeString("Width", "640"));
  const RegistryKey again = reopen(kConfig);
  ASSERT_EQ(again.readString("Width"), "640");

  const std::string text = wholeText(folder / "HKLM.ini");
  std::string edited = text;
  edited.replace(edited.find("640"), 3, "800");
  {
    std::fstream inPlace(folder / "HKLM.ini", std::ios::in | std::ios::out | std::ios::binary);
    inPlace << edited;
  }
  EXPECT_EQ(again.readString("Width"), "800");

  fs::remove(folder / "HKLM.ini");
  EXPECT_EQ(again.readString("Width"), std::nullopt);
  writeFile(folder / "HKLM.ini", text);
  EXPECT_EQ(again.readString("Width"), "640");
}

TEST_F(RegistryTest, RootsAreSeparateFiles) {
  create("Layout\\Panel3", RegistryRoot::CurrentUser).writeString("Row", "1");
  EXPECT_FALSE(reader.open(kHKLM, "Layout", false));
  EXPECT_EQ(reopen("Layout\\Panel3", RegistryRoot::CurrentUser).readString("Row"), "1");
  EXPECT_EQ(wholeText(folder / "HKCU.ini"), "[Layout\\Panel3]\nRow=1\n");
}

TEST_F(RegistryTest, HandEditedFileWithJunk) {
  constexpr char kText[] =
            "\xEF\xBB\xBF" "garbage before any section\n"
            "orphan=1\n"
            "[Config]\r\n"
            "good=1\r\n"
            "no equals sign here\n"
            "; comment=ignored\n"
            "  # also=ignored\n"
            "bad=hex:0g\n"
            "odd=hex:123\n"
            "  spaced  =   padded value  \n"
            "esc=txt:a\\qb\\\n"
            "\x01\xFF\xFE junk \x00 bytes\n"
            "[broken\n"
            "lost=1\n"
            "[CONFIG]\n"
            "Good=2\n"
            "later=yes\n"
            "  [  Sub  \\\\ Key  ]  \n"
            "x=%zz\n"
            "50%off=1\n"
            "[A%42]\n"
            "[]\n"
            "rootvalue=r";
  writeFile(folder / "HKLM.ini", std::string_view(kText, sizeof kText - 1));
  const RegistryKey config = reopen("config");
  EXPECT_EQ(config.valueNames(), (std::vector<std::string>{"good", "spaced", "esc", "later"}));
  EXPECT_EQ(config.readString("good"), "2");
  EXPECT_EQ(config.readString("spaced"), "padded value");
  EXPECT_EQ(config.readString("esc"), "a\\qb\\");
  EXPECT_EQ(reopen("sub\\key").readString("x"), "%zz");
  EXPECT_EQ(reopen("sub\\key").readString("50%off"), "1");
  EXPECT_TRUE(reader.keyExists(kHKLM, "AB"));
  EXPECT_FALSE(reader.keyExists(kHKLM, "broken"));
  EXPECT_EQ(reopen("").readString("rootvalue"), "r");
  EXPECT_EQ(reopen("").subKeyNames(), (std::vector<std::string>{"Config", "Sub", "AB"}));

  // Writing rewrites the file in its own form and keeps every value it understood.
  ASSERT_TRUE(config.writeString("new", "n"));
  EXPECT_EQ(reopen("Config").valueNames(),
            (std::vector<std::string>{"good", "spaced", "esc", "later", "new"}));
  EXPECT_EQ(reopen("Sub\\Key").readString("50%off"), "1");
}

// A hand-edited file that names a key or a value again, in other case beyond ASCII too,
// means the first one: its spelling and place stay, the last text wins.
TEST_F(RegistryTest, AFileThatRepeatsKeysAndValuesInOtherCaseMergesThem) {
  writeFile(folder / "HKLM.ini",
            "[\xC3\x84pfel]\n"          // "Äpfel"
            "\xC3\x96l=1\n"             // "Öl"
            "Sorte=Boskop\n"
            "[Birne]\n"
            "x=1\n"
            "[\xC3\xA4PFEL]\n"          // "äPFEL"
            "\xC3\xB6L=2\n"             // "öL"
            "GR\xC3\x9CN=ja\n"          // "GRÜN"
            "[BIRNE\\Kern]\n"
            "y=2\n"
            "[birne]\n"
            "X=3\n");
  const RegistryKey apple = reopen("\xC3\xA4pfel");
  EXPECT_EQ(apple.valueNames(),
            (std::vector<std::string>{"\xC3\x96l", "Sorte", "GR\xC3\x9CN"}));
  EXPECT_EQ(apple.readString("\xC3\x96L"), "2");
  EXPECT_EQ(reopen("birne").readString("x"), "3");
  EXPECT_EQ(reopen("").subKeyNames(), (std::vector<std::string>{"\xC3\x84pfel", "Birne"}));
  EXPECT_EQ(reopen("Birne").subKeyNames(), std::vector<std::string>{"Kern"});
}

// The fold keys the parse's maps: names that match fold alike, others apart.
TEST(RegistryNames, TheFoldAgreesWithTheMatch) {
  const struct {
    std::string a, b;
    bool same;
  } pairs[] = {
      {"Config", "CONFIG", true},
      {"Config", "Confi", false},
      {"\xC3\x84pfel", "\xC3\xA4PFEL", true},                  // Äpfel, äPFEL
      {"Stra\xC3\x9F" "e", "STRASSE", false},                    // ß is no "SS" here
      {"\xCE\xA3\xCE\xB9\xCF\x83", "\xCF\x83\xCE\xB9\xCF\x82", true},  // Σισ, σις
      {"\xD0\x96", "\xD0\xB6", true},                          // Ж, ж
      {"a\xFF", "A\xFF", true},                                  // not UTF-8 at all
      {"", "", true},
  };
  for (const auto& p : pairs) {
    SCOPED_TRACE(p.a + " / " + p.b);
    EXPECT_EQ(platform::sameRegistryName(p.a, p.b), p.same);
    EXPECT_EQ(platform::foldRegistryName(p.a) == platform::foldRegistryName(p.b), p.same);
  }
}

TEST_F(RegistryTest, OpenWithoutCreate) {
  EXPECT_FALSE(reader.open(kHKLM, kConfig, false));
  EXPECT_FALSE(fs::exists(folder / "HKLM.ini"));
  create(kConfig);
  // Opening for writing writes the file even when the key is there.
  fs::remove(folder / "HKLM.ini");
  create(kConfig);
  EXPECT_TRUE(fs::exists(folder / "HKLM.ini"));
  // The keys above a created key exist; the ones beside it do not.
  EXPECT_TRUE(reader.open(kHKLM, "SOFTWARE\\Orrenvale Software", false));
  EXPECT_FALSE(reader.open(kHKLM, "SOFTWARE\\Other", false));
  EXPECT_TRUE(reader.open(kHKLM, "\\SOFTWARE\\\\Orrenvale Software\\", false));
}

TEST_F(RegistryTest, MissingFolderIsAnEmptyStore) {
  const Registry missing(folder / "not" / "there");
  EXPECT_FALSE(missing.open(kHKLM, kConfig, false));
  EXPECT_FALSE(missing.keyExists(kHKLM, kConfig));
  EXPECT_FALSE(missing.deleteKey(kHKLM, kConfig));
  EXPECT_FALSE(fs::exists(folder / "not"));
  // Writing makes the folder.
  ASSERT_TRUE(missing.open(kHKLM, kConfig, true));
  EXPECT_TRUE(fs::exists(folder / "not" / "there" / "HKLM.ini"));
}

TEST_F(RegistryTest, DeletingKeys) {
  create("Lonely\\Child");
  create("Top\\Gone\\Deep").writeString("v", "1");
  create("Top\\Kept").writeString("v", "2");
  const RegistryKey top = reopen("Top");

  EXPECT_TRUE(writer.deleteKey(kHKLM, "TOP\\gone"));
  EXPECT_FALSE(reader.keyExists(kHKLM, "Top\\Gone\\Deep"));
  EXPECT_FALSE(reader.keyExists(kHKLM, "Top\\Gone"));
  EXPECT_EQ(top.subKeyNames(), std::vector<std::string>{"Kept"});
  EXPECT_EQ(reopen("Top\\Kept").readString("v"), "2");
  EXPECT_EQ(top.openSubKey("KEPT", false).value().readString("v"), "2");
  EXPECT_FALSE(top.openSubKey("Gone", false));
  EXPECT_EQ(top.openSubKey("New\\Leaf", true).value().pathText(), "Top\\New\\Leaf");
  EXPECT_EQ(top.subKeyNames(), (std::vector<std::string>{"Kept", "New"}));
  EXPECT_TRUE(top.deleteKey("New"));

  // A parent that existed only through its child survives the child.
  EXPECT_TRUE(reopen("Lonely").deleteKey("Child"));
  EXPECT_TRUE(reader.keyExists(kHKLM, "Lonely"));
  EXPECT_TRUE(reopen("Lonely").subKeyNames().empty());
  EXPECT_EQ(reopen("").subKeyNames(), (std::vector<std::string>{"Lonely", "Top"}));

  EXPECT_FALSE(writer.deleteKey(kHKLM, "Top\\Gone"));
  EXPECT_FALSE(writer.deleteKey(kHKLM, ""));
  EXPECT_FALSE(top.deleteKey(""));
}

TEST_F(RegistryTest, HandleOfADeletedKeyWritesNothing) {
  const RegistryKey key = create("Samplers");
  key.writeString("a", "1");
  ASSERT_TRUE(writer.deleteKey(kHKLM, "Samplers"));
  EXPECT_FALSE(key.writeString("a", "2"));
  EXPECT_EQ(key.readString("a"), std::nullopt);
  EXPECT_TRUE(key.valueNames().empty());
  EXPECT_FALSE(reader.keyExists(kHKLM, "Samplers"));
}

TEST_F(RegistryTest, InvalidUtf8IsRefused) {
  const RegistryKey key = create("Config");
  EXPECT_FALSE(key.writeString("name", "bad \xFF byte"));
  EXPECT_FALSE(key.writeString("bad \xC3", "text"));
  EXPECT_FALSE(writer.open(kHKLM, "Config\\\xC0\xAF", true));
  // Bytes are bytes in a binary value.
  EXPECT_TRUE(key.writeBinary("bin", {0xFF, 0xC3}));
  EXPECT_EQ(key.valueNames(), std::vector<std::string>{"bin"});
}

// CI runs as root, so an unwritable store is a folder below a regular file.
TEST_F(RegistryTest, StoreBelowARegularFileFailsCleanly) {
  writeFile(folder / "blocker", "a file, not a folder");
  const Registry blocked(folder / "blocker" / "config");
  EXPECT_FALSE(blocked.open(kHKLM, kConfig, true));
  EXPECT_FALSE(blocked.open(RegistryRoot::CurrentUser, "", true));
  EXPECT_FALSE(blocked.open(kHKLM, kConfig, false));
  EXPECT_FALSE(blocked.deleteKey(kHKLM, kConfig));
  EXPECT_EQ(wholeText(folder / "blocker"), "a file, not a folder");
}

// A file that is there but cannot be read must not be replaced by a write.
TEST_F(RegistryTest, UnreadableFileIsNeverOverwritten) {
  const RegistryKey key = create(kConfig);
  ASSERT_TRUE(key.writeString("a", "1"));
  fs::remove(folder / "HKLM.ini");
  fs::create_directory(folder / "HKLM.ini");
  writeFile(folder / "HKLM.ini" / "inside", "x");

  EXPECT_FALSE(key.writeString("a", "2"));
  EXPECT_FALSE(key.writeBinary("b", {1}));
  EXPECT_FALSE(key.deleteValue("a"));
  EXPECT_FALSE(writer.open(kHKLM, kConfig, true));
  EXPECT_EQ(key.readString("a"), std::nullopt);
  EXPECT_TRUE(fs::is_directory(folder / "HKLM.ini"));
  // No temporary file stays behind; the lock file stays.
  EXPECT_EQ(entries(folder), (std::vector<std::string>{"HKLM.ini", "HKLM.ini.lock"}));
}

// A FIFO in the store's place is a file that cannot be read, and says so at once: a
// blocking open would wait for a writer forever.
TEST_F(RegistryTest, AFifoInTheStoresPlaceCannotBeReadAndNothingWaits) {
  testing_support::FifoWatchdog fifo(folder / "HKLM.ini");
  ASSERT_TRUE(fifo.made());
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(writer.open(kHKLM, kConfig, true));
  EXPECT_FALSE(reader.open(kHKLM, kConfig, false));
  EXPECT_FALSE(reader.keyExists(kHKLM, kConfig));
  RegistryBatch batch{writer};
  EXPECT_FALSE(batch.open(kHKLM, kConfig, true));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
  EXPECT_FALSE(fifo.fired());
  EXPECT_EQ(fs::status(folder / "HKLM.ini").type(), fs::file_type::fifo);
}

TEST_F(RegistryTest, WritesReplaceTheFileCleanly) {
  const RegistryKey key = create(kConfig);
  for (int i = 0; i < 5; ++i) key.writeString(numbered("v", i), "x");
  key.deleteValue("v0");
  EXPECT_EQ(entries(folder), (std::vector<std::string>{"HKLM.ini", "HKLM.ini.lock"}));

  // The mode a user gave the file survives a write.
  fs::permissions(folder / "HKLM.ini", fs::perms(0640));
  key.writeString("v1", "y");
  EXPECT_EQ(fs::status(folder / "HKLM.ini").permissions(), fs::perms(0640));

  // A settings file linked from elsewhere stays a link; its target gets the change.
  fs::create_directory(folder / "dotfiles");
  fs::rename(folder / "HKLM.ini", folder / "dotfiles" / "HKLM.ini");
  fs::create_symlink("dotfiles/HKLM.ini", folder / "HKLM.ini");
  ASSERT_TRUE(key.writeString("v2", "linked"));
  EXPECT_TRUE(fs::is_symlink(folder / "HKLM.ini"));
  EXPECT_NE(wholeText(folder / "dotfiles" / "HKLM.ini").find("v2=linked\n"), std::string::npos);
  EXPECT_EQ(entries(folder / "dotfiles"), std::vector<std::string>{"HKLM.ini"});
}

// A commit writes the new store into an unnamed file, so nothing named beside the store is
// ever written to: a kill in the middle leaves no copy of it behind.
TEST_F(RegistryTest, ACommitWritesNoNamedTemporary) {
  const RegistryKey key = create(kConfig);
  testing_support::RenameWatch watch(folder);
  ASSERT_TRUE(watch.watching());
  ASSERT_TRUE(key.writeString("a", std::string(100000, 'x')));
  ASSERT_TRUE(key.writeBinary("b", std::vector<uint8_t>(1000, 7)));
  EXPECT_EQ(watch.renamesOnto("HKLM.ini"), 2);
  // The kernel may report an unnamed file's writes under "#<inode>", never a name of ours.
  std::vector<std::string> storeNames;
  for (const std::string& name : watch.namesWritten())
    if (name.starts_with("HKLM.ini")) storeNames.push_back(name);
  EXPECT_EQ(storeNames, std::vector<std::string>{});
  EXPECT_EQ(entries(folder), (std::vector<std::string>{"HKLM.ini", "HKLM.ini.lock"}));
  EXPECT_EQ(reopen(kConfig).readString("a"), std::string(100000, 'x'));
}

// The store's own temporaries are "<store>.XXXXXX"; a start takes away the ones a killed
// commit left, and nothing else.
TEST_F(RegistryTest, AStartRemovesTheStoresOwnStaleTemporariesOnly) {
  create(kConfig).writeString("Width", "640");
  const std::string store = wholeText(folder / "HKLM.ini");
  const fs::path inner = freshFolder();
  const Registry starting{inner};
  for (const char* name : {"HKLM.ini", "HKLM.ini.Ab3xY9", "HKLM.ini.000000", "HKCU.ini.Qw12er"})
    writeFile(inner / name, store);
  for (const char* name :
       {"HKLM.ini.keep", "HKLM.ini.Ab3xY9.bak", "HKLM.ini.Ab3-Y9", "other.Ab3xY9"})
    writeFile(inner / name, "x");
  fs::create_directory(inner / "HKLM.ini.Zz9999");
  fs::create_symlink("HKLM.ini", inner / "HKLM.ini.Ln4k00");

  ASSERT_TRUE(starting.open(kHKLM, kConfig, false));
  EXPECT_EQ(entries(inner),
            (std::vector<std::string>{"HKCU.ini.Qw12er", "HKLM.ini", "HKLM.ini.Ab3-Y9",
                                      "HKLM.ini.Ab3xY9.bak", "HKLM.ini.Ln4k00", "HKLM.ini.Zz9999",
                                      "HKLM.ini.keep", "HKLM.ini.lock", "other.Ab3xY9"}));
  EXPECT_EQ(starting.open(kHKLM, kConfig, false)->readString("Width"), "640");
  // The other root's are its own start's to take.
  EXPECT_FALSE(starting.open(RegistryRoot::CurrentUser, "Software", false));
  EXPECT_FALSE(fs::exists(inner / "HKCU.ini.Qw12er"));
}

// A writer killed inside its commit: while the new store is synced to disk (the moment
// that takes longest on a disk), or once it is in place. Neither leaves a copy of the
// store beside it, and the store reads as before or as after.
TEST_F(RegistryTest, AKilledCommitLeavesNoCopyOfTheStore) {
  const RegistryKey key = create(kConfig);
  ASSERT_TRUE(key.writeString("n", "before"));
  for (const int sync : {1, 2}) {
    SCOPED_TRACE(sync);
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      killAtSync = sync;
      Registry(folder).open(kHKLM, kConfig, false)->writeString("n", "after");
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(entries(folder), (std::vector<std::string>{"HKLM.ini", "HKLM.ini.lock"}));
    const std::optional<std::string> n = reopen(kConfig).readString("n");
    EXPECT_TRUE(n == "before" || n == "after") << n.value_or("(none)");
  }
}

// A batch's changes reach each file in one rename at its commit, in the line format;
// until then only the batch's own keys see them.
TEST_F(RegistryTest, ABatchWritesEachFileOnceAtItsCommit) {
  writeFile(folder / "HKLM.ini", "[Config]\nWidth=640\nOld=1\n\n[Config\\Gone]\nx=1\n");
  testing_support::RenameWatch watch(folder);
  ASSERT_TRUE(watch.watching());
  RegistryBatch batch{writer};
  const RegistryKey config = batch.open(kHKLM, "Config", true).value();
  EXPECT_TRUE(config.writeString("width", "700"));  // the stored spelling stays
  EXPECT_TRUE(config.writeString("note", "two\r\nlines"));
  EXPECT_TRUE(config.writeBinary("bin", {0x01, 0xFF}));
  EXPECT_TRUE(config.deleteValue("Old"));
  EXPECT_FALSE(config.deleteValue("Old"));
  EXPECT_TRUE(config.deleteKey("Gone"));
  EXPECT_FALSE(config.writeString("bad", "\xFF"));
  const RegistryKey fresh = batch.open(kHKLM, "New\\Key", true).value();
  EXPECT_TRUE(fresh.writeString("a", "1"));
  const std::optional<RegistryKey> user = batch.open(RegistryRoot::CurrentUser, "Layout", true);
  ASSERT_TRUE(user);
  EXPECT_TRUE(user->writeString("Row", "2"));

  EXPECT_EQ(config.readString("Width"), "700");
  EXPECT_EQ(config.valueNames(), (std::vector<std::string>{"Width", "note", "bin"}));
  EXPECT_TRUE(config.subKeyNames().empty());
  EXPECT_EQ(reopen("Config").readString("Width"), "640");
  EXPECT_FALSE(reader.keyExists(kHKLM, "New\\Key"));
  EXPECT_FALSE(fs::exists(folder / "HKCU.ini"));
  EXPECT_EQ(watch.renamesOnto("HKLM.ini"), 0);

  EXPECT_TRUE(batch.commit(kHKLM));
  EXPECT_EQ(watch.renamesOnto("HKLM.ini"), 1);
  EXPECT_EQ(wholeText(folder / "HKLM.ini"),
            "[Config]\nWidth=700\nnote=txt:two\\r\\nlines\nbin=hex:01ff\n\n[New\\Key]\na=1\n");
  EXPECT_FALSE(fs::exists(folder / "HKCU.ini"));
  EXPECT_TRUE(batch.commit(RegistryRoot::CurrentUser));
  EXPECT_EQ(watch.renamesOnto("HKCU.ini"), 1);
  EXPECT_EQ(wholeText(folder / "HKCU.ini"), "[Layout]\nRow=2\n");

  // Nothing held any more: nothing written.
  EXPECT_TRUE(batch.commit(kHKLM));
  EXPECT_EQ(watch.renamesOnto("HKLM.ini"), 1);
  EXPECT_EQ(entries(folder),
            (std::vector<std::string>{"HKCU.ini", "HKCU.ini.lock", "HKLM.ini", "HKLM.ini.lock"}));
}

// The commit changes the file as it is then: what others wrote meanwhile stays, and a
// change whose key they deleted is the one that fails.
TEST_F(RegistryTest, ABatchCommitsOntoTheFileAsItIsThen) {
  create("Config\\Sub");
  RegistryBatch batch{writer};
  const RegistryKey config = batch.open(kHKLM, "Config", true).value();
  const RegistryKey sub = batch.open(kHKLM, "Config\\Sub", false).value();
  EXPECT_TRUE(config.writeString("Width", "700"));
  EXPECT_TRUE(sub.writeString("x", "1"));

  const RegistryKey other = reopen("Config");
  EXPECT_TRUE(other.writeString("Height", "500"));
  EXPECT_TRUE(other.deleteKey("Sub"));

  EXPECT_FALSE(batch.commit(kHKLM));
  EXPECT_EQ(wholeText(folder / "HKLM.ini"), "[Config]\nHeight=500\nWidth=700\n");
}

// A commit that cannot write keeps the file byte for byte and leaves no temporary file;
// a batch on a store that cannot be read or made opens nothing.
TEST_F(RegistryTest, AFailedCommitKeepsTheFile) {
  const RegistryKey key = create(kConfig);
  ASSERT_TRUE(key.writeString("Width", "640"));
  const std::string before = wholeText(folder / "HKLM.ini");
  RegistryBatch batch{writer};
  ASSERT_TRUE(batch.open(kHKLM, kConfig, true)->writeString("Height", "480"));
  {
    const testing_support::FileSizeLimit limit(before.size());
    EXPECT_FALSE(batch.commit(kHKLM));
  }
  EXPECT_EQ(wholeText(folder / "HKLM.ini"), before);
  EXPECT_EQ(entries(folder), (std::vector<std::string>{"HKLM.ini", "HKLM.ini.lock"}));
  EXPECT_TRUE(batch.commit(kHKLM));  // the failed changes are gone
  EXPECT_EQ(wholeText(folder / "HKLM.ini"), before);

  writeFile(folder / "blocker", "a file, not a folder");
  const RegistryBatch blocked{Registry(folder / "blocker" / "config")};
  EXPECT_FALSE(blocked.open(kHKLM, kConfig, true));
  EXPECT_FALSE(blocked.open(kHKLM, kConfig, false));
  fs::remove(folder / "HKLM.ini");
  fs::create_directory(folder / "HKLM.ini");
  const RegistryBatch unreadable{writer};
  EXPECT_FALSE(unreadable.open(kHKLM, kConfig, true));
  EXPECT_EQ(wholeText(folder / "blocker"), "a file, not a folder");
}

// Two writers at once must not lose each other's values (read, change, write back).
TEST_F(RegistryTest, ConcurrentWritersLoseNothing) {
  const RegistryKey key = create("Config");
  const auto writeMany = [&](const std::string& prefix) {
    for (int i = 0; i < 20; ++i) key.writeString(numbered(prefix, i), "x");
  };
  std::thread other(writeMany, "t");
  writeMany("m");
  other.join();
  EXPECT_EQ(reopen("Config").valueNames().size(), 40u);
}

// Other processes, like the plug-in host library's own copy of the store in this one,
// have locks of their own: only the lock file beside the store keeps them from losing
// each other's values.
TEST_F(RegistryTest, WritersInOtherProcessesLoseNothing) {
  const RegistryKey key = create("Config");
  const auto writeMany = [&](const std::string& prefix) {
    const RegistryKey own = Registry(folder).open(kHKLM, "Config", false).value();
    for (int i = 0; i < 15; ++i) own.writeString(numbered(prefix, i), "x");
  };
  std::vector<pid_t> children;
  for (const char* prefix : {"a", "b", "c"}) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      writeMany(prefix);
      _exit(0);
    }
    children.push_back(child);
  }
  writeMany("m");
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(reopen("Config").valueNames().size(), 60u);
}

using testing_support::EnvVar;

TEST(RegistryFolder, ChosenFromTheEnvironment) {
  {
    const EnvVar own("BRACKENLOOP_CONFIG_DIR", "/tmp/own");
    const EnvVar xdg("XDG_CONFIG_HOME", "/tmp/xdg");
    EXPECT_EQ(Registry::defaultFolder(), fs::path("/tmp/own"));
    EXPECT_EQ(Registry().fileOf(kHKLM), fs::path("/tmp/own/HKLM.ini"));
    EXPECT_EQ(Registry().fileOf(RegistryRoot::CurrentUser), fs::path("/tmp/own/HKCU.ini"));
  }
  const EnvVar own("BRACKENLOOP_CONFIG_DIR", "");
  const EnvVar home("HOME", "/tmp/home");
  {
    const EnvVar xdg("XDG_CONFIG_HOME", "/tmp/xdg");
    EXPECT_EQ(Registry::defaultFolder(), fs::path("/tmp/xdg/Brackenloop"));
  }
  for (const char* xdg : {static_cast<const char*>(nullptr), "", "relative/path"}) {
    const EnvVar unset("XDG_CONFIG_HOME", xdg);
    EXPECT_EQ(Registry::defaultFolder(), fs::path("/tmp/home/.config/Brackenloop"));
  }
}

}  // namespace
