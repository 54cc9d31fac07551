// The plug-in run's widget-free pieces: the added menus' captions, the window's layout,
// the gauge's figure, the points after a run and the preset file check.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <system_error>

#include "processing/PluginMenuCaption.h"
#include "processing/PluginRunResult.h"
#include "processing/PluginWindowLayout.h"
#include "processing/PresetFiles.h"
#include "support/EnvVar.h"
#include "support/WaveFixtures.h"

namespace {

namespace fs = std::filesystem;

// The letter is 'B' plus the number of menus before, and the ampersand moves one character right
// per menu: with 0 it sits before 'u' at index 2, and with 8 before the letter at index 10; from 9
// on the caption has no ampersand.
TEST(PluginMenuCaption, LetterAndAmpersandByMenuNumber) {
  struct Row {
    int before;
    const char* caption;
  };
  for (const Row& row : {Row{0, "Pl&ugins - B"}, Row{1, "Plu&gins - C"}, Row{2, "Plug&ins - D"},
                         Row{6, "Plugins &- H"}, Row{7, "Plugins -& I"}, Row{8, "Plugins - &J"},
                         Row{9, "Plugins - K"}, Row{10, "Plugins - L"}}) {
    SCOPED_TRACE(row.before);
    EXPECT_EQ(processing::addedPluginMenuCaption(row.before), row.caption);
  }
}

// Around a 300 × 200 sheet the tab is 10 wider and 29 taller. The window is 120 wider and 86
// taller than the tab (430 × 315) and is centred, giving (1920 − 430) / 2 = 745 across.
TEST(PluginWindowLayout, SheetOf300By200OnAFullHdWorkArea) {
  const auto l = processing::layoutPluginWindow(300, 200, QRect(0, 0, 1920, 1040));
  EXPECT_EQ(l.plugTab.size(), QSize(310, 229));
  EXPECT_EQ(l.window, QRect(745, 362, 430, 315));  // 362.5 rounds to even
  EXPECT_EQ(l.profileBox.width(), 410);
  EXPECT_EQ(l.removeLeft, 362);
  EXPECT_EQ(l.saveAsLeft, 311);
  EXPECT_EQ(l.presetboxWidth, 280);
  EXPECT_EQ(l.processGroup.height(), 233);
  EXPECT_EQ(l.processGroup.left() + l.processGroup.width(),
            l.profileBox.left() + l.profileBox.width());
  EXPECT_EQ(l.processBoxTop, 102);
  EXPECT_EQ(l.selLabelTop, 84);
  EXPECT_EQ(l.processButtonTop, 200);
  EXPECT_EQ(l.cancelButtonTop, 169);
}

// With a 0 × 0 sheet the tab is held at 160. The window is again the tab plus 120 × 86, and
// centring adds the area's origin: (800 − 280) / 2 = 260 and (600 − 246) / 2 = 177.
TEST(PluginWindowLayout, SmallSheetsKeepTheTabAt160AndCentreInAnOffsetArea) {
  const auto l = processing::layoutPluginWindow(0, 0, QRect(100, 50, 800, 600));
  EXPECT_EQ(l.plugTab.size(), QSize(160, 160));
  EXPECT_EQ(l.window, QRect(100 + 260, 50 + 177, 280, 246));
}

// The percent is the delivered share (total − left) / total, rounded to nearest with halves going
// to even. 4096 of 8820 gives 46, 1 of 200 (0.5) gives 0, 199 of 200 (99.5) gives 100 and 1 of 8
// (12.5) gives 12. An empty total counts as 100.
TEST(PluginProgress, ShareDeliveredAndAnEmptyTotal) {
  struct Row {
    int64_t total, left;
    int percent;
  };
  for (const Row& row : {Row{8820, 8820, 0}, Row{8820, 4724, 46}, Row{8820, 628, 93},
                         Row{8820, 0, 100}, Row{200, 199, 0}, Row{200, 1, 100}, Row{8, 7, 12},
                         Row{0, 0, 100}}) {
    SCOPED_TRACE(testing::Message() << row.total << " " << row.left);
    EXPECT_EQ(processing::pluginProgressPercent(row.total, row.left), row.percent);
  }
}

// Puts the positions in slots 1..n with strengths 7, 8, … so that a moved record can be told
// apart, and puts the end sentinel in slot n + 1; slot 0 stays zero.
doc::PointTable tableOf(const std::vector<uint32_t>& positions, uint32_t end) {
  doc::PointTable points{};
  for (size_t i = 0; i < positions.size(); ++i) {
    points[i + 1].Position = positions[i];
    points[i + 1].Strength = int32_t(i) + 7;
    points[i + 1].Channel = 1;
  }
  points[positions.size() + 1].Position = end;
  return points;
}

// With a shift of 8820 and an output of 8820, 4000 lies before the region and goes. 10000 and
// 12000 become 1180 and 3180, and 20000 would land at 11180, past the output, so it goes. Two
// points remain and the sentinel becomes 8820.
TEST(PluginRunPoints, ShiftedByTheRegionStartAndCutToTheOutput) {
  doc::PointTable points = tableOf({4000, 10000, 12000, 20000}, 88200);
  const int32_t count = processing::shiftPointsAfterRun(points, 4, 8820, 8820);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(points[0].Position, 0u);
  EXPECT_EQ(points[1].Position, 1180u);
  EXPECT_EQ(points[1].Strength, 8);  // the record moves whole
  EXPECT_EQ(points[2].Position, 3180u);
  EXPECT_EQ(points[3].Position, 8820u);
}

// With no shift a point at 0 stays, while one exactly at the 44100 output end goes and its slot is
// taken by the sentinel.
TEST(PluginRunPoints, WithoutShiftOnlyThoseBeyondAShorterOutputGo) {
  doc::PointTable points = tableOf({0, 4000, 44100}, 88200);
  const int32_t count = processing::shiftPointsAfterRun(points, 3, 0, 44100);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(points[1].Position, 0u);
  EXPECT_EQ(points[2].Position, 4000u);
  EXPECT_EQ(points[3].Position, 44100u);
}

TEST(PresetFiles, OnlyARegularFileInsideThePresetsFolderMayGo) {
  const fs::path t = fixtures::scratchPath("presetcheck");
  std::error_code ignored;
  // Clears any earlier run, because create_symlink throws when the link already exists.
  fs::remove_all(t, ignored);
  // The empty last part gives the folder path a trailing separator.
  const fs::path presets = t / "Presets" / "";
  fs::create_directories(presets / "LADSPA-1181-amp");
  std::ofstream(presets / "LADSPA-1181-amp" / "a.preset") << "x";
  std::ofstream(t / "victim.txt") << "keep";
  fs::create_symlink(t / "victim.txt", presets / "link.preset");
  fs::create_directories(t / "PresetsOther");
  std::ofstream(t / "PresetsOther" / "b.preset") << "x";
  struct Row {
    fs::path file;
    bool deletable;
  };
  // Only the first row may go. The others lie outside the folder, reach outside through "..", are
  // a link to an outside file, are a directory, sit in a sibling whose name only starts with
  // "Presets", do not exist, or are empty.
  for (const Row& row : {Row{presets / "LADSPA-1181-amp" / "a.preset", true},
                         Row{t / "victim.txt", false},
                         Row{presets / "LADSPA-1181-amp" / ".." / ".." / "victim.txt", false},
                         Row{presets / "link.preset", false},
                         Row{presets / "LADSPA-1181-amp", false},
                         Row{t / "PresetsOther" / "b.preset", false},
                         Row{presets / "missing.preset", false}, Row{fs::path(), false}}) {
    SCOPED_TRACE(row.file.string());
    EXPECT_EQ(processing::presetFileDeletable(row.file, presets), row.deletable);
  }
}

TEST(PresetFiles, FolderBelowXdgDataHome) {
  // An absolute XDG_DATA_HOME is used as it is, while a relative one is passed over for
  // HOME/.local/share.
  const testing_support::EnvVar data("XDG_DATA_HOME", "/data/home");
  EXPECT_EQ(processing::presetsFolder(), fs::path("/data/home/Brackenloop/Presets/"));
  const testing_support::EnvVar relative("XDG_DATA_HOME", "relative");
  const testing_support::EnvVar home("HOME", "/home/u");
  EXPECT_EQ(processing::presetsFolder(), fs::path("/home/u/.local/share/Brackenloop/Presets/"));
}

}  // namespace
