// Our host library's scan and set-up on the machine's LADSPA plug-ins and our own.

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "BridgeFixture.h"
#include "support/EnvVar.h"
#include "support/FileText.h"

namespace processing_testing {
namespace {

namespace fs = std::filesystem;
using testing_support::EnvVar;
using testing_support::wholeText;

// Adds nothing to BridgeFixture; the tests use its bridge, its folders, and its helpers scanOnly,
// nameAt and indexOf.
class HostScan : public BridgeFixture {};

TEST_F(HostScan, TwoLinkedPluginsAreListedAndSetUpForMonoAndStereo) {
  // The helper returns an empty string when the system's LADSPA libraries are present, and
  // otherwise the reason for the skip.
  if (const std::string why = systemPluginsMissing(); !why.empty()) GTEST_SKIP() << why;
  scanOnly({systemPlugin("inv_1429.so"), systemPlugin("amp_1181.so")});
  ASSERT_EQ(bridge->GetNumPlugs(), 2);
  EXPECT_EQ(nameAt(0), u"Inverter");
  EXPECT_EQ(nameAt(1), u"Simple amplifier");
  // Indices past either end of the list give an empty name instead of failing.
  EXPECT_EQ(nameAt(2), u"");
  EXPECT_EQ(nameAt(-1), u"");

  // Each row is one set-up. Expected buffer size is 4096 per channel (8192 for stereo), outputs
  // equal the channel count, and the sheet is 24 high with no tab page against 60 with one.
  const struct {
    int index, channels;
    const char* clsid;
    int pages;
    const char16_t* tab;
    int sheetY, outputs, buffer;
  } rows[] = {
      {0, 1, "LADSPA-1429-inv", 0, u"", 24, 1, 4096},
      {1, 1, "LADSPA-1181-amp", 1, u"Settings", 60, 1, 4096},
      {1, 2, "LADSPA-1181-amp", 1, u"Settings", 60, 2, 8192},
      {0, 2, "LADSPA-1429-inv", 0, u"", 24, 2, 8192},
  };
  // The rows switch plug-ins without KillFilter, so each SetupFilter must replace the one before;
  // a stale CLSID or buffer size would fail the next row.
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.clsid) + " on " + std::to_string(row.channels));
    // The format must be set before SetupFilter, whose results here depend on the channel count.
    bridge->SetSampleParams(16, 44100, row.channels);
    ASSERT_EQ(bridge->SetupFilter(int16_t(row.index), nullptr), 0);
    EXPECT_STREQ(bridge->GetCLSID(), row.clsid);
    EXPECT_EQ(bridge->GetNumPages(), row.pages);
    EXPECT_EQ(std::u16string(bridge->GetTabName(0)), row.tab);
    // A page index past the plug-in's pages names no tab.
    EXPECT_EQ(std::u16string(bridge->GetTabName(1)), u"");
    // The width stays 360 in every row; only the height follows the pages.
    EXPECT_EQ(bridge->GetSheetSizeX(0), 360);
    EXPECT_EQ(bridge->GetSheetSizeY(0), row.sheetY);
    EXPECT_EQ(bridge->GetNumOutChans(), row.outputs);
    EXPECT_EQ(bridge->GetOutRate(), 44100);
    EXPECT_EQ(bridge->GetBufferSize(), row.buffer);
  }
}

// The codes seen here are: 0 for a set-up; 1 when the plug-in cannot take the channel count, as
// the stereo-only matrix does on mono; 2 for a bad format or index; and 3 when the plug-in yields
// no instance.
TEST_F(HostScan, SetupRefusesFormatsChannelsAndMissingInstances) {
  if (const std::string why = systemPluginsMissing(); !why.empty()) GTEST_SKIP() << why;
  // bl_test_special.so supplies "Special no instance", the only row expecting 3.
  scanOnly({systemPlugin("matrix_st_ms_1420.so"), systemPlugin("split_1406.so"),
            testPluginFolder() / "bl_test_special.so"});
  const struct {
    const char16_t* name;
    int bits, rate, channels;
    int16_t result;
  } rows[] = {
      {u"Matrix: Stereo to MS", 16, 44100, 1, 1},
      {u"Matrix: Stereo to MS", 16, 44100, 2, 0},
      {u"Mono to Stereo splitter", 16, 44100, 2, 0},  // an instance a channel
      {u"Mono to Stereo splitter", 16, 44100, 1, 0},
      {u"Mono to Stereo splitter", 8, 44100, 1, 2},
      {u"Mono to Stereo splitter", 24, 44100, 1, 2},
      {u"Mono to Stereo splitter", 16, 0, 1, 2},
      {u"Mono to Stereo splitter", 16, -44100, 1, 2},
      {u"Special no instance", 16, 44100, 1, 3},
      {u"No such plug-in", 16, 44100, 1, 2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(QString::fromStdU16String(row.name).toStdString() + " " + std::to_string(row.bits) +
                 "/" + std::to_string(row.rate) + "/" + std::to_string(row.channels));
    bridge->SetSampleParams(row.bits, row.rate, row.channels);
    // indexOf gives -1 for an unlisted name, so "No such plug-in" is set up at index -1 and
    // refused with 2.
    EXPECT_EQ(bridge->SetupFilter(int16_t(indexOf(row.name)), nullptr), row.result);
    // A refusal right after a successful row (the 8-bit row follows a mono set-up) must clear that
    // earlier set-up too.
    if (row.result != 0) {
      // Nothing is left of a refused set-up.
      EXPECT_STREQ(bridge->GetCLSID(), "");
      EXPECT_EQ(bridge->GetBufferSize(), 0);
      EXPECT_LT(bridge->Connect(), 0);
    }
  }
  // The index just past the last plug-in and -1 are both out of range.
  bridge->SetSampleParams(16, 44100, 1);
  EXPECT_EQ(bridge->SetupFilter(int16_t(bridge->GetNumPlugs()), nullptr), 2);
  EXPECT_EQ(bridge->SetupFilter(-1, nullptr), 2);
}

// Our own plug-ins sort by name bytes, each UniqueID once (one library under two
// names); relative and empty path entries are ignored, so the working folder is never
// searched.
TEST_F(HostScan, OrderDuplicatesAndTheSearchPath) {
  // "relative" and "." sit in the list, and the working folder is made `folder`, so honoured
  // relative entries would find `folder/relative/special.so` or `folder/special.so`; the first
  // listing shows neither.
  fs::create_directories(folder / "second");
  fs::create_directories(folder / "relative");
  // The same library is reachable from two folders under two names, yet its three descriptors are
  // listed once, not twice.
  fs::create_symlink(testPluginFolder() / "bl_test_many.so", folder / "second" / "a_copy.so");
  fs::create_symlink(testPluginFolder() / "bl_test_many.so", scanFolder / "z_many.so");
  fs::create_symlink(testPluginFolder() / "bl_test_special.so", folder / "relative" / "special.so");
  fs::create_symlink(testPluginFolder() / "bl_test_special.so", folder / "special.so");
  // A .so that is not a library and a non-.so file must not make the scan fail.
  std::ofstream(scanFolder / "not_a_library.so") << "junk";
  std::ofstream(scanFolder / "readme.txt") << "junk";
  const std::string list = ":relative:.:" + scanFolder.string() + "::" + (folder / "second").string();
  const EnvVar path("LADSPA_PATH", list.c_str());
  // This makes bl_test_many offer that many descriptors; three gives "Test 00" to "Test 02".
  const EnvVar count("BL_TEST_LADSPA_COUNT", "3");
  const fs::path was = fs::current_path();
  // The working folder is restored before any ASSERT can return early and leave it changed for
  // later tests.
  fs::current_path(folder);
  const int32_t scanned = bridge->InitPlugins(0);
  fs::current_path(was);
  ASSERT_EQ(scanned, 0);
  const auto listed = [&] {
    std::vector<std::u16string> names;
    for (int i = 0; i < bridge->GetNumPlugs(); ++i) names.push_back(nameAt(i));
    return names;
  };
  EXPECT_EQ(listed(), (std::vector<std::u16string>{u"Test 00", u"Test 01", u"Test 02"}));

  // A rescan rebuilds the list: the four "Special" names now sort ahead of "Test" because 'S'
  // comes before 'T'.
  fs::create_symlink(testPluginFolder() / "bl_test_special.so", scanFolder / "b_special.so");
  ASSERT_EQ(bridge->InitPlugins(0), 0);
  EXPECT_EQ(listed(), (std::vector<std::u16string>{u"Special controls", u"Special crash",
                                                   u"Special no instance", u"Special rounding up",
                                                   u"Test 00", u"Test 01", u"Test 02"}));
}

// Scanning with nothing to find still succeeds, and set-up of index 0 on the empty list is refused
// with 2. An empty LADSPA_PATH gives no folders rather than the defaults.
TEST_F(HostScan, NoPluginsIsReadyAndEmpty) {
  EXPECT_EQ(bridge->InitPlugins(0), 0);
  EXPECT_EQ(bridge->GetNumPlugs(), 0);
  EXPECT_EQ(bridge->SetupFilter(0, nullptr), 2);
  const EnvVar none("LADSPA_PATH", "");
  EXPECT_EQ(bridge->InitPlugins(0), 0);
  EXPECT_EQ(bridge->GetNumPlugs(), 0);
}

// The list is capped at 32767, the largest index SetupFilter's int16_t can carry.
TEST_F(HostScan, AtMost32767AreListed) {
  const EnvVar count("BL_TEST_LADSPA_COUNT", "32800");
  scanOnly({testPluginFolder() / "bl_test_many.so"});
  ASSERT_EQ(bridge->GetNumPlugs(), 32767);
  // The first 32767 of the 32800 names in byte order.
  std::vector<std::string> all;
  // In byte order the names don't run in numeric order: "Test 100" sorts before "Test 11" because
  // '0' < '1' at the seventh character. The cap drops the 33 names that come last in this order.
  for (int i = 0; i < 32800; ++i) all.push_back((i < 10 ? "Test 0" : "Test ") + std::to_string(i));
  std::sort(all.begin(), all.end());
  for (int i : {0, 1, 20000, 32766}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(nameAt(i), QString::fromStdString(all[size_t(i)]).toStdU16String());
  }
}


// A library that kills the scan is skipped by every later scan.
TEST_F(HostScan, ALibraryThatCrashesTheScanIsNeverLoadedAgain) {
  // The cache is cleared so that no skip list from an earlier run hides a library.
  const fs::path cache = fs::path(std::getenv("XDG_CACHE_HOME")) / "Brackenloop";
  std::error_code ignored;
  fs::remove_all(cache, ignored);
  const fs::path many = scanFolder / "many.so";
  fs::create_symlink(testPluginFolder() / "bl_test_many.so", many);
  fs::create_symlink(testPluginFolder() / "bl_test_special.so", scanFolder / "special.so");
  // Forked as it stands, so the child scans this test's folders.
  GTEST_FLAG_SET(death_test_style, "fast");
  // The variable is set only in the child, whose scan then dies while loading many.so; the
  // parent's later scans run without it.
  EXPECT_DEATH(
      {
        setenv("BL_TEST_LADSPA_CRASH_SCAN", "1", 1);
        bridge->InitPlugins(0);
      },
      "");
  // The marker names the library being loaded when the scan died, without a newline.
  EXPECT_EQ(wholeText(cache / "ladspa-scanning"), many.string());

  // The next scan moves the marker's path into the skip list, deletes the marker and lists only
  // the four "Special" descriptors.
  ASSERT_EQ(bridge->InitPlugins(0), 0);
  EXPECT_EQ(bridge->GetNumPlugs(), 4);  // bl_test_special's alone
  EXPECT_EQ(indexOf(u"Test 00"), -1);
  EXPECT_EQ(wholeText(cache / "ladspa-skip"), many.string() + "\n");
  EXPECT_FALSE(fs::exists(cache / "ladspa-scanning"));
  // A further scan leaves the skip list as it is, with no second entry for the same library.
  ASSERT_EQ(bridge->InitPlugins(0), 0);
  EXPECT_EQ(wholeText(cache / "ladspa-skip"), many.string() + "\n");
}

}  // namespace
}  // namespace processing_testing
