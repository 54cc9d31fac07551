// Presets and property pages of our host library.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QRect>
#include <QSlider>
#include <QWidget>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "BridgeFixture.h"
#include "platform/Registry.h"
#include "support/FileSizeLimit.h"
#include "support/FileText.h"

namespace processing_testing {
namespace {

namespace fs = std::filesystem;
using testing_support::wholeText;


std::optional<std::string> storedPreset(const std::string& clsid, const std::string& name) {
  const auto key = platform::Registry().open(platform::RegistryRoot::CurrentUser,
                                             "Software\\DirectShow\\Presets\\" + clsid, false);
  return key ? key->readString(name) : std::nullopt;
}

// The sliders and check boxes of the page shown, in row order.
template <class Control>
std::vector<Control*> shown(QWidget& host) {
  std::vector<Control*> found;
  for (QWidget* page : host.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (page->isVisibleTo(&host))
      for (Control* control : page->findChildren<Control*>()) found.push_back(control);
  return found;
}

std::string g9(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", double(value));
  return text;
}

class HostPresets : public BridgeFixture {
 protected:
  QWidget host;
};

TEST_F(HostPresets, TheGainAtItsTopIsSavedAndLoadedByName) {
  if (const std::string why = systemPluginsMissing(); !why.empty()) GTEST_SKIP() << why;
  scanOnly({systemPlugin("amp_1181.so")});
  bridge->SetSampleParams(16, 44100, 1);
  ASSERT_EQ(bridge->SetupFilter(0, &host), 0);
  const fs::path presets = folder / "Presets";
  bridge->SetPath((presets.string() + "/").c_str());
  bridge->ShowPage(0);
  const std::vector<QSlider*> sliders = shown<QSlider>(host);
  ASSERT_EQ(sliders.size(), 1u);
  sliders[0]->setValue(sliders[0]->maximum());
  bridge->SavePersistData("Warm");

  const fs::path file = presets / "LADSPA-1181-amp" / "7761726d.preset";
  EXPECT_EQ(storedPreset("LADSPA-1181-amp", "Warm"), file.string());
  EXPECT_EQ(wholeText(file), "ladspa-preset 1\nid=1181\n0=70\n");

  sliders[0]->setValue(sliders[0]->minimum());
  EXPECT_EQ(bridge->LoadPersistData("warm"), 0);
  EXPECT_EQ(sliders[0]->value(), sliders[0]->maximum());
  EXPECT_NE(bridge->LoadPersistData("Cold"), 0);
  EXPECT_NE(bridge->LoadPersistData(""), 0);
}

TEST_F(HostPresets, LoadingNeedsTheValueAndAFileThatParses) {
  if (const std::string why = systemPluginsMissing(); !why.empty()) GTEST_SKIP() << why;
  scanOnly({systemPlugin("amp_1181.so")});
  bridge->SetSampleParams(16, 44100, 1);
  ASSERT_EQ(bridge->SetupFilter(0, nullptr), 0);
  const struct {
    const char* what;
    const char* text;
    bool loads;
    const char* saved;  // the file a save then writes
  } rows[] = {
      {"six", "ladspa-preset 1\nid=1181\n0=6\n", true, "0=6"},
      {"clamped above", "ladspa-preset 1\nid=1181\n0=500\n", true, "0=70"},
      {"clamped below", "ladspa-preset 1\nid=1181\n0=-1e9\n", true, "0=-70"},
      {"no last newline", "ladspa-preset 1\nid=1181\n0=1.5", true, "0=1.5"},
      {"no values", "ladspa-preset 1\nid=1181\n", true, "0=1.5"},
      {"other id", "ladspa-preset 1\nid=1429\n0=6\n", false, "0=1.5"},
      {"other header", "ladspa-preset 2\nid=1181\n0=6\n", false, "0=1.5"},
      {"audio port", "ladspa-preset 1\nid=1181\n1=6\n", false, "0=1.5"},
      {"twice", "ladspa-preset 1\nid=1181\n0=6\n0=7\n", false, "0=1.5"},
      {"not a number", "ladspa-preset 1\nid=1181\n0=six\n", false, "0=1.5"},
      {"infinite", "ladspa-preset 1\nid=1181\n0=inf\n", false, "0=1.5"},
      {"empty line", "ladspa-preset 1\nid=1181\n\n0=6\n", false, "0=1.5"},
      {"crlf", "ladspa-preset 1\r\nid=1181\r\n0=6\r\n", false, "0=1.5"},
      {"empty", "", false, "0=1.5"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    storePreset("LADSPA-1181-amp", "Test", "74657374.preset", row.text);
    EXPECT_EQ(bridge->LoadPersistData("Test") == 0, row.loads);
    bridge->SavePersistData("Check");
    EXPECT_EQ(wholeText(folder / "Presets" / "LADSPA-1181-amp" / "636865636b.preset"),
              std::string("ladspa-preset 1\nid=1181\n") + row.saved + "\n");
  }
  // A value without its file, and a file without its value.
  fs::remove(folder / "Presets" / "LADSPA-1181-amp" / "74657374.preset");
  EXPECT_NE(bridge->LoadPersistData("Test"), 0);
  std::ofstream(folder / "Presets" / "LADSPA-1181-amp" / "6f74686572.preset")
      << "ladspa-preset 1\nid=1181\n0=6\n";
  EXPECT_NE(bridge->LoadPersistData("other"), 0);
}

// The stored path is never followed, and a name cannot reach outside the folder.
TEST_F(HostPresets, NamesNeverReachOutsideTheFolder) {
  if (const std::string why = systemPluginsMissing(); !why.empty()) GTEST_SKIP() << why;
  scanOnly({systemPlugin("amp_1181.so")});
  bridge->SetSampleParams(16, 44100, 1);
  ASSERT_EQ(bridge->SetupFilter(0, nullptr), 0);
  bridge->SavePersistData("Unset");  // no folder yet: nothing is stored
  EXPECT_EQ(storedPreset("LADSPA-1181-amp", "Unset"), std::nullopt);
  // A file that cannot be written: nothing is stored either.
  fs::create_directories(folder / "Blocked");
  std::ofstream(folder / "Blocked" / "LADSPA-1181-amp") << "a file where the folder goes";
  bridge->SetPath((folder / "Blocked").c_str());
  bridge->SavePersistData("Blocked");
  EXPECT_EQ(storedPreset("LADSPA-1181-amp", "Blocked"), std::nullopt);

  const fs::path elsewhere = folder / "elsewhere.preset";
  std::ofstream(elsewhere) << "ladspa-preset 1\nid=1181\n0=6\n";
  storePreset("LADSPA-1181-amp", "Away", "617761792e.preset", "broken");
  const auto key = platform::Registry().open(platform::RegistryRoot::CurrentUser,
                                             "Software\\DirectShow\\Presets\\LADSPA-1181-amp", false);
  ASSERT_TRUE(key);
  ASSERT_TRUE(key->writeString("Away", elsewhere.string()));
  EXPECT_NE(bridge->LoadPersistData("Away"), 0);

  bridge->SetPath((folder / "Presets").string().append("\\").c_str());
  bridge->SavePersistData("../../Ä b/c");
  const fs::path file = folder / "Presets" / "LADSPA-1181-amp" / "2e2e2f2e2e2fc3a420622f63.preset";
  EXPECT_TRUE(fs::exists(file));
  EXPECT_EQ(storedPreset("LADSPA-1181-amp", "../../Ä b/c"), file.string());
  EXPECT_EQ(bridge->LoadPersistData("../../ä B/C"), 0);
}

// A store that fails part way (the disk full: a file-size limit on a child process here)
// keeps the preset that was there byte for byte, makes no new one, leaves no temporary
// file and answers that nothing was stored.
TEST_F(HostPresets, AFailedStoreKeepsTheOldPresetAndLeavesNoFile) {
  scanOnly({testPluginFolder() / "bl_test_special.so"});
  bridge->SetSampleParams(16, 44100, 1);
  ASSERT_EQ(bridge->SetupFilter(int16_t(indexOf(u"Special controls")), &host), 0);
  const fs::path presets = folder / "Presets";
  const fs::path files = presets / "LADSPA-9901-special_controls";
  bridge->SetPath(presets.c_str());
  ASSERT_EQ(bridge->SavePersistData("Kept"), 0);
  const fs::path kept = files / "6b657074.preset";
  const std::string before = wholeText(kept);
  ASSERT_EQ(before,
            "ladspa-preset 1\nid=9901\n2=1\n3=25\n4=10\n5=11025\n6=8\n7=3\n8=1\n9=200\n11=-2\n");
  // Another value, so a store that went through would change the file.
  bridge->ShowPage(0);
  const std::vector<QSlider*> sliders = shown<QSlider>(host);
  ASSERT_EQ(sliders.size(), 7u);
  sliders[2]->setValue(750);

  for (const char* name : {"Kept", "New"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(testing_support::runUnderFileSizeLimit(
                  [&] { return bridge->SavePersistData(name) != 0; }, 16),
              testing_support::kLimitedSaveFailed);
    EXPECT_EQ(wholeText(kept), before);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(files))
      names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"6b657074.preset"});
  }
  EXPECT_EQ(storedPreset("LADSPA-9901-special_controls", "New"), std::nullopt);
  // Without the limit the same store goes through.
  EXPECT_EQ(bridge->SavePersistData("Kept"), 0);
  EXPECT_EQ(wholeText(kept),
            "ladspa-preset 1\nid=9901\n2=1\n3=25\n4=1000\n5=11025\n6=8\n7=3\n8=1\n9=200\n11=-2\n");
}

// Every control name of every installed effect reads whole on its page, wrapped where it
// is long, with the whole name as its tooltip; the page the program sizes its window by
// holds every row.
TEST_F(HostPresets, EveryInstalledEffectsControlNamesReadWholeOnItsPages) {
  if (const std::string why = systemPluginsMissing(); !why.empty()) GTEST_SKIP() << why;
  // Plug-ins whose own clean-up the address sanitizer stops: it frees what it did not
  // allocate. Set up outside the sanitizer they run; here their names go unwalked.
  const std::set<std::string> unsafe = {"hermes_filter_1200.so"};
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator("/usr/lib/ladspa"))
    if (entry.path().extension() == ".so" && !unsafe.count(entry.path().filename().string()))
      files.push_back(entry.path());
  scanOnly(files);
  host.resize(1000, 1000);
  host.show();
  int names = 0;
  int longNames = 0;
  for (int plugin = 0; plugin < bridge->GetNumPlugs(); ++plugin) {
    const std::u16string title = nameAt(plugin);
    SCOPED_TRACE(std::string(title.begin(), title.end()));
    bool ready = false;
    for (const int channels : {1, 2}) {
      bridge->SetSampleParams(16, 44100, channels);
      if ((ready = bridge->SetupFilter(int16_t(plugin), &host) == 0)) break;
    }
    if (!ready) continue;
    const QSize sheet(bridge->GetSheetSizeX(0), bridge->GetSheetSizeY(0));
    for (int page = 0; page < bridge->GetNumPages(); ++page) {
      bridge->ShowPage(page);
      for (QWidget* shownPage : host.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!shownPage->isVisibleTo(&host)) continue;
        EXPECT_EQ(shownPage->size(), sheet);
        const std::vector<QSlider*> sliders = shown<QSlider>(host);
        const std::vector<QCheckBox*> toggles = shown<QCheckBox>(host);
        int controlLeft = sheet.width();
        for (const QWidget* control : sliders) controlLeft = std::min(controlLeft, control->x());
        for (const QWidget* control : toggles) controlLeft = std::min(controlLeft, control->x());
        for (const QLabel* name : shownPage->findChildren<QLabel*>()) {
          if (name->objectName().startsWith("value")) continue;
          SCOPED_TRACE(name->text().toStdString());
          ++names;
          if (name->text().size() > 20) ++longNames;
          EXPECT_EQ(name->toolTip(), name->text());
          EXPECT_TRUE(QRect(QPoint(0, 0), sheet).contains(name->geometry()));
          EXPECT_LE(name->geometry().right(), controlLeft);
          // On one line its whole width; wrapped, every line and every word (a line
          // never breaks inside one).
          if (!name->wordWrap()) {
            EXPECT_LE(name->sizeHint().width(), name->width());
            continue;
          }
          EXPECT_LE(name->heightForWidth(name->width()), name->height());
          for (const QString& word : name->text().split(' ', Qt::SkipEmptyParts))
            EXPECT_LE(name->fontMetrics().horizontalAdvance(word), name->contentsRect().width())
                << word.toStdString();
        }
      }
    }
    bridge->KillPage(0);
    bridge->KillFilter(0);
  }
  // The walk met names that a narrow column would cut.
  EXPECT_GT(names, 100);
  EXPECT_GT(longNames, 10);
}

TEST_F(HostPresets, PagesHoldEightControlsEachAndStartAtTheDefaults) {
  scanOnly({testPluginFolder() / "bl_test_special.so"});
  bridge->SetSampleParams(16, 44100, 1);
  ASSERT_EQ(bridge->SetupFilter(int16_t(indexOf(u"Special controls")), &host), 0);
  EXPECT_STREQ(bridge->GetCLSID(), "LADSPA-9901-special_controls");
  ASSERT_EQ(bridge->GetNumPages(), 2);
  EXPECT_EQ(std::u16string(bridge->GetTabName(0)), u"Settings 1");
  EXPECT_EQ(std::u16string(bridge->GetTabName(1)), u"Settings 2");
  EXPECT_EQ(bridge->GetSheetSizeX(0), 360);
  EXPECT_EQ(bridge->GetSheetSizeY(0), 24 + 36 * 8);

  bridge->SetPath((folder / "Presets").c_str());
  bridge->SavePersistData("Defaults");
  // By hand from the hints: minimum 1; low 0.75·0 + 0.25·100; geometric low of 1..10000;
  // the middle of 0..0.5 × 44100; high of 0..10 is 7.5, to even 8; maximum 3; toggle 1;
  // 440 clamped to 200; no default hint: the lower bound.
  EXPECT_EQ(wholeText(folder / "Presets" / "LADSPA-9901-special_controls" / "64656661756c7473.preset"),
            "ladspa-preset 1\nid=9901\n2=1\n3=25\n4=10\n5=11025\n6=8\n7=3\n8=1\n9=200\n11=-2\n");

  bridge->SetOrig(10, 20);
  bridge->ShowPage(0);
  std::vector<QSlider*> sliders = shown<QSlider>(host);
  std::vector<QCheckBox*> toggles = shown<QCheckBox>(host);
  ASSERT_EQ(sliders.size(), 7u);
  ASSERT_EQ(toggles.size(), 1u);
  EXPECT_EQ(sliders[0]->parentWidget()->pos(), QPoint(10, 20));
  EXPECT_EQ(sliders[0]->parentWidget()->size(), QSize(360, 312));
  EXPECT_TRUE(toggles[0]->isChecked());
  const struct {
    int minimum, maximum, position;
  } ranges[] = {{0, 1000, 0}, {0, 1000, 250}, {0, 1000, 250}, {0, 1000, 500},
                {0, 10, 8},   {0, 1000, 1000}, {0, 1000, 1000}};
  for (size_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(sliders[i]->minimum(), ranges[i].minimum);
    EXPECT_EQ(sliders[i]->maximum(), ranges[i].maximum);
    EXPECT_EQ(sliders[i]->value(), ranges[i].position);
  }

  // Sliders set the values: the geometric one at 3/4 is 1000, the integer one at 3.
  sliders[2]->setValue(750);
  sliders[4]->setValue(3);
  toggles[0]->setChecked(false);
  bridge->ShowPage(1);
  EXPECT_FALSE(sliders[0]->isVisibleTo(&host));
  ASSERT_EQ(shown<QSlider>(host).size(), 1u);
  bridge->SavePersistData("Moved");
  EXPECT_EQ(wholeText(folder / "Presets" / "LADSPA-9901-special_controls" / "6d6f766564.preset"),
            "ladspa-preset 1\nid=9901\n2=1\n3=25\n4=1000\n5=11025\n6=3\n7=3\n8=0\n9=200\n11=-2\n");

  // A preset sets the exact value and the slider the nearest step.
  storePreset("LADSPA-9901-special_controls", "Odd", "6f6464.preset",
              "ladspa-preset 1\nid=9901\n3=33.33\n4=100\n");
  ASSERT_EQ(bridge->LoadPersistData("Odd"), 0);
  EXPECT_EQ(sliders[1]->value(), 333);
  EXPECT_EQ(sliders[2]->value(), 500);
  bridge->SavePersistData("Odd again");
  const std::string again =
      wholeText(folder / "Presets" / "LADSPA-9901-special_controls" / "6f646420616761696e.preset");
  EXPECT_NE(again.find("\n3=" + g9(33.33f) + "\n4=100\n"), std::string::npos) << again;

  bridge->KillPage(0);
  bridge->KillPage(0);
  bridge->ShowPage(7);
  bridge->ShowPage(-1);
  EXPECT_EQ(host.findChildren<QSlider*>().size(), 1u);
  bridge->KillFilter(0);
  EXPECT_TRUE(host.findChildren<QWidget*>().empty());
  EXPECT_EQ(bridge->GetNumPages(), 0);
  EXPECT_EQ(std::u16string(bridge->GetTabName(0)), u"");
}

}  // namespace
}  // namespace processing_testing
