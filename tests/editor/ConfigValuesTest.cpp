/*
 * Drives readConfig and writeConfig against the in-memory ConfigKeyDouble to pin down what a start
 * and a close do to stored values and to the global settings. A start reads each value in a fixed
 * order and writes the default of any value that does not exist. Existing text that does not
 * decode is left in place. A close writes the current settings back in its own order and reports
 * failed writes through a single message box. The fixture resets the global settings and
 * doc::UndoEnabled around each test, and sets HOME and PATH so that folder and program defaults
 * are predictable.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "analysis/Document.h"
#include "editor/ConfigValues.h"
#include "editor/Settings.h"
#include "support/EnvVar.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"
#include "editor/ConfigKeyDouble.h"

using editor::ConfigContext;
using editor::readConfig;
using editor::settings;
using editor::writeConfig;
using editor_testing::ConfigKeyDouble;
using testing_support::dialogs;

namespace {

using NamedTexts = std::vector<std::pair<std::string, std::string>>;

// The folders default to the user's home, which the tests name.
const std::string kFolder = "/home/loop-maker";
// PATH holds neither program, so both program settings start empty.
const std::string kControlPanel = "";
const std::string kEditor = "";

// Every value read at start with its default text, in reading order.
const NamedTexts kDefaultsInReadingOrder = {
    {"OpenDir", kFolder},        {"SaveDir", kFolder},        {"SaveSFDir", kFolder},
    {"SaveMidDir", kFolder},     {"SaveTrkDir", kFolder},     {"OpenPoint", kFolder},
    {"SavePoint", kFolder},      {"BGColour", "$00804000"},   {"LineColour", "clBlack"},
    {"WaveColour", "$000080FF"}, {"DivColour", "clRed"},      {"DisabledColour", "clGray"},
    {"BarColour", "$00804000"},  {"SegColour", "$00C08000"},  {"RegBarColour", "$00A04000"},
    {"RegSegColour", "$000080FF"}, {"File1", ""},             {"File2", ""},
    {"File3", ""},               {"File4", ""},               {"CPLoc", kControlPanel},
    {"EditLoc", kEditor},        {"SDSOff", "0"},             {"Height", "480"},
    {"Width", "640"},            {"Left", "54"},              {"Top", "104"},
    {"MWS", "0"},                {"MidiChannel", "1"},        {"Haid", "0"},
    {"Did", "0"},                {"THold", "20"},             {"Gapp", "10000"},
    {"PNo", "0"},                {"WaveID", "-1"},            {"Seconds", "4"},
    {"Buffers", "6"},            {"Max", "false"},            {"ShowIcon", "true"},
    {"ShowLock", "true"},        {"ShowSegmentBar", "true"},  {"ShowRegionBar", "true"},
    {"ShowEnable", "true"},      {"ShowTips", "true"},        {"FilterEnable", "false"},
    {"ShowButtonText", "true"},  {"SetOneBar", "false"},      {"prompt", "true"},
    {"showopendialog", "true"},  {"OldRMB", "false"},         {"EnableUndo", "true"},
    {"PanelAtTop", "false"},
};

// The close's writes, in order.
const std::vector<std::string> kWriteOrder = {
    "OpenDir",        "OpenPoint",    "SaveDir",      "SaveMidDir",     "SaveSFDir",
    "SavePoint",      "SaveTrkDir",   "BGColour",     "LineColour",     "WaveColour",
    "DivColour",      "DisabledColour", "BarColour",  "SegColour",      "RegBarColour",
    "RegSegColour",   "File1",        "File2",        "File3",          "File4",
    "CPLoc",          "EditLoc",      "WaveID",       "MinID",          "MoutID",
    "MidiChannel",    "Seconds",      "Buffers",      "SDSOff",         "Gapp",
    "THold",          "Haid",         "PNo",          "Did",            "MWS",
    "Height",         "Width",        "Left",         "Top",            "Max",
    "ShowButtonText", "showopendialog", "ShowSegmentBar", "ShowRegionBar", "ShowIcon",
    "prompt",         "ShowLock",     "ShowEnable",   "FilterEnable",   "PanelAtTop",
    "EnableUndo",     "OldRMB",       "SetOneBar",    "AutoPlay",
};

class ConfigValuesTest : public testing::Test {
 protected:
  // With undoFileMade set, a stored or default EnableUndo of true turns undo on; the undo test
  // below covers the unset case.
  void SetUp() override {
    settings = editor::Settings{};
    doc::UndoEnabled = false;
    context.undoFileMade = true;
  }
  // Settings and doc::UndoEnabled are globals, so they are reset here to keep one test's values
  // out of the next.
  void TearDown() override {
    settings = editor::Settings{};
    doc::UndoEnabled = false;
  }

  // A start with these stored values, then a close.
  void startAndClose(const NamedTexts& stored) {
    // Stored values are placed in the key before the read, and the close then runs on the settings
    // that read produced.
    for (const auto& [name, text] : stored) key.values[name] = text;
    readConfig(&key, context);
    writeConfig(&key, context);
  }

  void expectStored(const NamedTexts& expected) const {
    for (const auto& [name, text] : expected) EXPECT_EQ(stored(name), text) << name;
  }

  // The "<absent>" marker keeps a missing value distinct from a stored empty string.
  std::string stored(const std::string& name) const {
    const auto found = key.values.find(name);
    return found == key.values.end() ? "<absent>" : found->second;
  }

  testing_support::EnvVar home{"HOME", kFolder.c_str()};
  testing_support::EnvVar path{"PATH", "/nonexistent/bin"};
  // The fixture holds one key per test; looping tests reassign it to clear both values and the
  // recorded writes.
  ConfigKeyDouble key;
  ConfigContext context;
};

// With an empty key every value is absent, so the start writes all 52 defaults in reading order.
// No box is shown.
TEST_F(ConfigValuesTest, FirstStartCreatesEveryValueWithItsDefaultInReadingOrder) {
  readConfig(&key, context);

  std::vector<std::string> expectedNames;
  for (const auto& [name, text] : kDefaultsInReadingOrder) expectedNames.push_back(name);
  EXPECT_EQ(key.writtenNames(), expectedNames);
  EXPECT_EQ(key.values.size(), 52u);
  expectStored(kDefaultsInReadingOrder);
  EXPECT_TRUE(dialogs().boxes().empty());

  EXPECT_EQ(settings.WindowWidth, 640);
  EXPECT_EQ(settings.WindowHeight, 480);
  EXPECT_EQ(settings.WindowLeft, 54);
  EXPECT_EQ(settings.WindowTop, 104);
  EXPECT_FALSE(settings.Maximised);
  EXPECT_EQ(settings.WaveColours, editor::kStartWaveColours);
  EXPECT_EQ(settings.OpenFolder, kFolder);
  EXPECT_EQ(settings.ControlPanelPath, kControlPanel);
  EXPECT_EQ(settings.EditorPath, kControlPanel);
  EXPECT_EQ(settings.StripThreshold, 20);
  EXPECT_EQ(settings.StripGap, 10000);
  EXPECT_EQ(settings.DeviceID, -1);
  EXPECT_EQ(settings.BufferSeconds, 4);
  EXPECT_EQ(settings.BufferCount, 6);
  EXPECT_TRUE(settings.PromptOnClose);
  EXPECT_TRUE(settings.ShowLegends);
  EXPECT_TRUE(settings.OpenDialogAtStart);
  EXPECT_TRUE(doc::UndoEnabled);
}

// 55 is the 52 values read at start plus AutoPlay, MinID and MoutID, which only the close writes.
// Only AutoPlay's text is checked.
TEST_F(ConfigValuesTest, FirstCloseAddsTheThreeValuesNeverRead) {
  startAndClose({});

  EXPECT_EQ(key.values.size(), 55u);
  expectStored(kDefaultsInReadingOrder);
  EXPECT_EQ(stored("AutoPlay"), "true");
  EXPECT_NE(stored("MinID"), "<absent>");
  EXPECT_NE(stored("MoutID"), "<absent>");
  EXPECT_TRUE(dialogs().boxes().empty());
}

// Height "abc" fails and takes 480, but Width "800" is still read from the same group. "$00FFFFFF"
// decodes to white and is written back at close by its name, clWhite.
TEST_F(ConfigValuesTest, ABadValueTakesItsOwnDefaultAndTheGroupReadsOn) {
  key.values = {{"Height", "abc"},       {"Width", "800"},       {"BGColour", "$00FFFFFF"},
                {"LineColour", "banana"}, {"WaveColour", "clLime"}, {"Seconds", "x"},
                {"Buffers", "3"}};
  readConfig(&key, context);

  EXPECT_EQ(settings.WindowHeight, 480);
  EXPECT_EQ(settings.WindowWidth, 800);
  EXPECT_EQ(settings.WindowLeft, 54);
  EXPECT_EQ(settings.WindowTop, 104);
  EXPECT_EQ(settings.WaveColours[editor::BackgroundColour], 0xFFFFFFu);
  EXPECT_EQ(settings.WaveColours[editor::ZeroLineColour], 0x000000u);
  EXPECT_EQ(settings.WaveColours[editor::WaveformColour], 0x00FF00u);
  EXPECT_EQ(settings.WaveColours[editor::RegionColour], 0x0080FFu);
  EXPECT_EQ(settings.BufferSeconds, 4);
  EXPECT_EQ(settings.BufferCount, 3);
  EXPECT_TRUE(settings.PromptOnClose);
  // A value that exists keeps its text until the close.
  EXPECT_EQ(stored("Height"), "abc");
  EXPECT_EQ(stored("LineColour"), "banana");
  EXPECT_TRUE(dialogs().boxes().empty());

  // The close replaces each undecodable text with the setting's current value, which is its
  // default.
  writeConfig(&key, context);
  expectStored({{"Height", "480"},
                {"Width", "800"},
                {"BGColour", "clWhite"},
                {"LineColour", "clBlack"},
                {"WaveColour", "clLime"},
                {"Seconds", "4"},
                {"prompt", "true"}});
}

// Negative THold and Gapp survive because the close writes signed decimal that the next start can
// read.
TEST_F(ConfigValuesTest, StoredValuesSurviveAStartAndClose) {
  const NamedTexts kept = {{"THold", "-5"}, {"Gapp", "-1"},  {"PNo", "3"},     {"WaveID", "2"},
                           {"SDSOff", "-7"}, {"Did", "4"},   {"MidiChannel", "16"},
                           {"Max", "true"},  {"MWS", "2"},   {"Width", "700"}, {"Height", "500"},
                           {"Left", "30"},   {"Top", "40"}};
  startAndClose(kept);
  EXPECT_EQ(settings.StripThreshold, -5);
  EXPECT_EQ(settings.StripGap, -1);
  EXPECT_EQ(settings.LastProfileIndex, 3);
  EXPECT_EQ(settings.DeviceID, 2);
  EXPECT_TRUE(settings.Maximised);
  EXPECT_EQ(settings.SavedWindowState, 2);
  expectStored(kept);
}

// In these cases Buffers is clamped to 1..8 and Seconds to 1..10 before narrowing. Buffers "258"
// narrowed first would become 2.
TEST_F(ConfigValuesTest, PlayerValuesAreClampedBeforeTheyReachAByte) {
  const struct {
    const char* buffers;
    const char* seconds;
    int bufferCount, bufferSeconds;
    const char* writtenBuffers;
    const char* writtenSeconds;
  } cases[] = {
      {"20", "0", 8, 1, "8", "1"},
      {"-3", "99", 1, 10, "1", "10"},
      {"258", "266", 8, 10, "8", "10"},  // not cut to 2 and 10 first
      {"8", "1", 8, 1, "8", "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.buffers) + " / " + c.seconds);
    // A fresh key per case, so values from the previous case cannot leak in.
    key = ConfigKeyDouble{};
    startAndClose({{"Buffers", c.buffers}, {"Seconds", c.seconds}});
    EXPECT_EQ(settings.BufferCount, c.bufferCount);
    EXPECT_EQ(settings.BufferSeconds, c.bufferSeconds);
    EXPECT_EQ(stored("Buffers"), c.writtenBuffers);
    EXPECT_EQ(stored("Seconds"), c.writtenSeconds);
  }
}

// MWS is taken over the full int32 range and narrowed: 258 becomes 2, and "2" is written back.
TEST_F(ConfigValuesTest, TheWindowStateKeepsItsLowByte) {
  startAndClose({{"MWS", "258"}});
  EXPECT_EQ(settings.SavedWindowState, 2);
  EXPECT_EQ(stored("MWS"), "2");
}

// "True", "TRUE" and "1" all read as false, while the exact "true" of OldRMB reads as true.
TEST_F(ConfigValuesTest, FlagsAreTrueOnlyForTheExactText) {
  key.values = {{"Max", "True"}, {"ShowIcon", "TRUE"}, {"prompt", "1"}, {"OldRMB", "true"}};
  readConfig(&key, context);
  EXPECT_FALSE(settings.Maximised);
  EXPECT_FALSE(settings.ShowSampleIcons);
  EXPECT_FALSE(settings.PromptOnClose);
  EXPECT_TRUE(settings.OldRightMouse);
}

// The start's default writes are cleared so that only the close's 54 writes are compared with
// kWriteOrder.
TEST_F(ConfigValuesTest, TheCloseWritesInItsOrder) {
  readConfig(&key, context);
  key.writes.clear();
  writeConfig(&key, context);
  EXPECT_EQ(key.writtenNames(), kWriteOrder);
}

// In this table, a folder holding its own dialog's pattern (for example "*.wav" for OpenDir) is
// not written. Empty text is also skipped for the folders with an empty case, and SaveDir also
// skips "d:\a*". When a write is skipped, the earlier stored "kept" stays.
TEST_F(ConfigValuesTest, AFolderHeldAsItsDialogsPatternIsNotWritten) {
  const struct {
    const char* name;
    std::string* folder;
    const char* text;
    bool written;
  } cases[] = {
      {"OpenDir", &settings.OpenFolder, "*.wav", false},
      {"OpenDir", &settings.OpenFolder, "", false},
      {"OpenDir", &settings.OpenFolder, "*.mid", true},
      {"OpenDir", &settings.OpenFolder, "/home/me/loops", true},
      {"SaveDir", &settings.SaveFolder, "d:\\a*", false},
      {"SaveDir", &settings.SaveFolder, "*.wav", false},
      {"SaveDir", &settings.SaveFolder, "", false},
      {"SaveDir", &settings.SaveFolder, "d:\\a", true},
      {"SaveSFDir", &settings.SoundBankFolder, "*.sf2", false},
      {"SaveSFDir", &settings.SoundBankFolder, "", false},
      {"SaveSFDir", &settings.SoundBankFolder, "d:\\banks*", true},
      {"SaveMidDir", &settings.MidiFolder, "*.mid", false},
      {"SaveMidDir", &settings.MidiFolder, "*.wav", true},
      {"SaveTrkDir", &settings.TrackFolder, "*.trk", false},
      {"SaveTrkDir", &settings.TrackFolder, "/t", true},
      {"OpenPoint", &settings.OpenPointFolder, "*.blp", false},
      {"OpenPoint", &settings.OpenPointFolder, "/p", true},
      {"SavePoint", &settings.SavePointFolder, "*.blp", false},
      {"SavePoint", &settings.SavePointFolder, "", false},
      {"SavePoint", &settings.SavePointFolder, "/p", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " = \"" + c.text + "\"");
    // Settings are reset per case so that only the folder under test differs from the defaults.
    settings = editor::Settings{};
    *c.folder = c.text;
    key = ConfigKeyDouble{};
    key.values[c.name] = "kept";
    writeConfig(&key, context);
    const std::vector<std::string> names = key.writtenNames();
    // Each case expects either exactly one write of the name or none.
    EXPECT_EQ(std::count(names.begin(), names.end(), c.name), c.written ? 1 : 0);
    EXPECT_EQ(stored(c.name), c.written ? c.text : "kept");
  }
}

// Patterns read at start are skipped again at close, so the stored pattern texts stay and 54 − 2
// writes remain.
TEST_F(ConfigValuesTest, TwoFolderPatternsLeaveFiftyTwoWrites) {
  startAndClose({{"SaveMidDir", "*.mid"}, {"SaveDir", "d:\\a*"}});
  key.writes.clear();
  writeConfig(&key, context);
  std::vector<std::string> expected = kWriteOrder;
  std::erase(expected, "SaveMidDir");
  std::erase(expected, "SaveDir");
  EXPECT_EQ(key.writtenNames(), expected);
  EXPECT_EQ(stored("SaveMidDir"), "*.mid");
  EXPECT_EQ(stored("SaveDir"), "d:\\a*");
}

// Two writes are refused, yet all 54 are attempted and only one box is shown. The answer is
// scripted before the close so the box can be dismissed.
TEST_F(ConfigValuesTest, OneFailedWriteShowsOneBoxAndTheRestAreWritten) {
  readConfig(&key, context);
  key.writes.clear();
  key.refused = {"Seconds", "Height"};
  dialogs().answer(platform::BoxButton::Ok);
  writeConfig(&key, context);

  ASSERT_EQ(dialogs().boxes().size(), 1u);
  const platform::BoxRequest& box = dialogs().boxes()[0].request;
  EXPECT_EQ(box.text, "Registry Update Failed!");
  EXPECT_EQ(box.icon, platform::BoxIcon::None);
  EXPECT_EQ(box.buttons, std::vector<platform::BoxButton>{platform::BoxButton::Ok});

  EXPECT_EQ(key.writtenNames(), kWriteOrder);
  const auto seconds = std::find(kWriteOrder.begin(), kWriteOrder.end(), "Seconds");
  const size_t at = size_t(seconds - kWriteOrder.begin());
  // Seconds sits at index 26, so 27 writes follow it, including the refused Height at index 35,
  // and none of them adds a box.
  EXPECT_EQ(kWriteOrder.size() - at - 1, 27u);
  // The box comes with the failing value, before the next write.
  EXPECT_EQ(key.writes[at].boxesBefore, 0u);
  EXPECT_EQ(key.writes[at + 1].boxesBefore, 1u);
}

// A null key makes the close show the same single box instead of writing.
TEST_F(ConfigValuesTest, WithoutAKeyTheCloseReportsOnce) {
  dialogs().answer(platform::BoxButton::Ok);
  writeConfig(nullptr, context);
  ASSERT_EQ(dialogs().boxes().size(), 1u);
  EXPECT_EQ(dialogs().boxes()[0].request.text, "Registry Update Failed!");
}

// With no key, the flag group, the player values and undo take their defaults. BufferCount goes
// from 2 back to 6, while the other groups keep their Settings{} values, such as a width of 0.
TEST_F(ConfigValuesTest, WithoutAKeyOnlyTheFlagsAreReadFromTheirDefaults) {
  settings.BufferCount = 2;
  readConfig(nullptr, context);

  EXPECT_TRUE(settings.PromptOnClose);
  EXPECT_TRUE(settings.ShowLegends);
  EXPECT_EQ(settings.BufferSeconds, 4);
  EXPECT_EQ(settings.BufferCount, 6);
  EXPECT_TRUE(doc::UndoEnabled);
  // The other groups keep their start values.
  EXPECT_EQ(settings.WindowWidth, 0);
  EXPECT_EQ(settings.WindowHeight, 0);
  EXPECT_EQ(settings.OpenFolder, "");
  EXPECT_EQ(settings.ControlPanelPath, "");
  EXPECT_EQ(settings.DeviceID, 0);
  EXPECT_EQ(settings.WaveColours, editor::kStartWaveColours);
  EXPECT_TRUE(dialogs().boxes().empty());
}

// Width exists but cannot be read, so the setting takes 640. No default is written because
// valueExists is true, and "900" stays stored.
TEST_F(ConfigValuesTest, AnUnreadableValueIsNotOverwrittenByItsDefault) {
  key.values["Width"] = "900";
  key.unreadable = {"Width"};
  readConfig(&key, context);
  EXPECT_EQ(settings.WindowWidth, 640);
  const std::vector<std::string> names = key.writtenNames();
  EXPECT_EQ(std::count(names.begin(), names.end(), "Width"), 0);
  EXPECT_EQ(key.values["Width"], "900");
}

// All 52 default writes are attempted and refused, no box is shown, and the settings still hold
// their defaults.
TEST_F(ConfigValuesTest, AFailedDefaultWriteIsIgnoredAndTheDefaultUsed) {
  key.refuseAll = true;
  readConfig(&key, context);
  EXPECT_EQ(key.writes.size(), 52u);
  EXPECT_TRUE(dialogs().boxes().empty());
  EXPECT_EQ(settings.WindowWidth, 640);
  EXPECT_EQ(settings.DeviceID, -1);
  EXPECT_TRUE(settings.PromptOnClose);
}

// Undo is on only when the setting is true and an undo file was made. The read value is written
// back unchanged even when undo stays off, so one start without an undo file keeps "true" stored.
TEST_F(ConfigValuesTest, UndoFollowsItsSettingOnlyWithAnUndoFile) {
  const struct {
    bool undoFileMade;
    const char* stored;  // nullptr: absent
    bool undoEnabled;
    const char* written;
  } cases[] = {
      {false, "true", false, "true"},  // one bad start does not turn undo off for good
      {false, nullptr, false, "true"},
      {false, "false", false, "false"},
      {true, "false", false, "false"},
      {true, "true", true, "true"},
      {true, nullptr, true, "true"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.undoFileMade ? "undo file, " : "no undo file, ") +
                 (c.stored ? c.stored : "absent"));
    settings = editor::Settings{};
    doc::UndoEnabled = false;
    key = ConfigKeyDouble{};
    context.undoFileMade = c.undoFileMade;
    startAndClose(c.stored ? NamedTexts{{"EnableUndo", c.stored}} : NamedTexts{});
    EXPECT_EQ(doc::UndoEnabled, c.undoEnabled);
    EXPECT_EQ(stored("EnableUndo"), c.written);
  }
}

// The close writes doc::UndoEnabled as it stands, not the text read at start.
TEST_F(ConfigValuesTest, TheCloseWritesUndoAsTheUserLeftIt) {
  startAndClose({{"EnableUndo", "true"}});
  doc::UndoEnabled = false;  // turned off in the Preferences
  writeConfig(&key, context);
  EXPECT_EQ(stored("EnableUndo"), "false");
}

// layOutBars runs once per read. When it runs, ShowRegionBar already holds the stored false while
// ShowDisabledIcons still holds true, so the call comes before ShowEnable is applied. A null key
// still triggers the call once.
TEST_F(ConfigValuesTest, TheBarsAreLaidOutRightAfterTheRegionBarTick) {
  key.values = {{"ShowRegionBar", "false"}, {"ShowEnable", "false"}};
  std::vector<std::pair<bool, bool>> seen;  // region bar tick, disabled icons
  context.layOutBars = [&] { seen.emplace_back(settings.ShowRegionBar, settings.ShowDisabledIcons); };
  readConfig(&key, context);
  EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{{false, true}}));

  seen.clear();
  readConfig(nullptr, context);
  EXPECT_EQ(seen.size(), 1u);
}

// A stored Haid of 7 is written back as "0", while ShowTips is never written, so its stored
// "false" stays.
TEST_F(ConfigValuesTest, HaidIsAlwaysWrittenZeroAndShowTipsNever) {
  startAndClose({{"Haid", "7"}, {"ShowTips", "false"}});
  EXPECT_EQ(stored("Haid"), "0");
  key.writes.clear();
  writeConfig(&key, context);
  const std::vector<std::string> names = key.writtenNames();
  EXPECT_EQ(std::count(names.begin(), names.end(), "ShowTips"), 0);
  EXPECT_EQ(stored("ShowTips"), "false");
}

// The control panel and the sample editor start as the mixer and the wave editor where
// PATH holds them as programs, else empty; a stored text stays as stored.
TEST_F(ConfigValuesTest, TheProgramSettingsStartWithTheProgramsPathHolds) {
  // In "both", the two programs are executable. In "editorOnly", pavucontrol is only
  // owner-readable, so a PATH search finds only audacity there.
  const testing_support::TempFolder both("bothbin");
  const testing_support::TempFolder editorOnly("editorbin");
  // Writes a small shell script and sets its permissions to owner rwx or owner read only.
  const auto standIn = [](const std::filesystem::path& file, bool executable) {
    std::ofstream(file) << "#!/bin/sh\nexit 0\n";
    std::filesystem::permissions(file, executable ? std::filesystem::perms::owner_all
                                                  : std::filesystem::perms::owner_read);
  };
  standIn(both.path() / "pavucontrol", true);
  standIn(both.path() / "audacity", true);
  standIn(editorOnly.path() / "audacity", true);
  standIn(editorOnly.path() / "pavucontrol", false);

  const struct {
    const char* what;
    std::string path;
    NamedTexts stored;
    std::string controlPanel;
    std::string editor;
  } rows[] = {
      {"both on PATH", both.path().string(), {}, "pavucontrol", "audacity"},
      {"after a folder that is missing and an empty entry",
       "/nonexistent/bin::" + both.path().string(), {}, "pavucontrol", "audacity"},
      {"the mixer not executable", editorOnly.path().string(), {}, "", "audacity"},
      {"neither", "/nonexistent/bin", {}, "", ""},
      {"no PATH entries at all", "", {}, "", ""},
      {"stored texts", both.path().string(), {{"CPLoc", ""}, {"EditLoc", "/opt/wave/edit"}}, "",
       "/opt/wave/edit"},
  };
  // The missing folder and the empty entry are passed over. Stored texts, even an empty CPLoc, win
  // over any PATH lookup and are not rewritten.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const testing_support::EnvVar rowPath("PATH", row.path.c_str());
    key.values.clear();
    settings = editor::Settings{};
    for (const auto& [name, text] : row.stored) key.values[name] = text;
    readConfig(&key, context);
    EXPECT_EQ(settings.ControlPanelPath, row.controlPanel);
    EXPECT_EQ(settings.EditorPath, row.editor);
    expectStored({{"CPLoc", row.controlPanel}, {"EditLoc", row.editor}});
  }
}

// Recent files and program paths are written as held, including an '&' and empty entries.
TEST_F(ConfigValuesTest, ReopenEntriesAndPathsAreWrittenAsHeld) {
  settings.RecentFiles = {"/a/R&B.wav", "", "/c.aif", "/d.wav"};
  settings.ControlPanelPath = "/usr/bin/pavucontrol";
  settings.EditorPath = "";
  writeConfig(&key, context);
  expectStored({{"File1", "/a/R&B.wav"},
                {"File2", ""},
                {"File3", "/c.aif"},
                {"File4", "/d.wav"},
                {"CPLoc", "/usr/bin/pavucontrol"},
                {"EditLoc", ""}});
}

}  // namespace
