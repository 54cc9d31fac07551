// The plug-in window on a set-up plug-in: its geometry from the sheet size and the work
// area, and the presets list with Store and Delete.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>

#include <filesystem>
#include <fstream>

#include "BridgeFixture.h"
#include "platform/Registry.h"
#include "processing/PresetFiles.h"
#include "processing/forms/PlugInForm.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedModalDialogs.h"

namespace {

namespace fs = std::filesystem;
using processing_testing::systemPlugin;
using testing_support::dialogs;
using testing_support::modalDialogs;

// Returns the box's item texts in list order.
std::vector<std::string> items(const QComboBox& box) {
  std::vector<std::string> texts;
  for (int i = 0; i < box.count(); ++i) texts.push_back(box.itemText(i).toStdString());
  return texts;
}

class PlugInFormTest : public processing_testing::BridgeFixture {
 protected:
  // The form is built on *bridge, so it is destroyed before BridgeFixture::TearDown. The default
  // work area is restored because the geometry test replaces it.
  void TearDown() override {
    form.reset();
    pluginWorkArea() = [] { return QRect(0, 0, 1024, 768); };
    BridgeFixture::TearDown();
  }
  void makeForm() {
    form = std::make_unique<TPlugInForm>(*bridge, processing::presetsFolder(), true,
                                         "NoCpuProbeHere.dll");
  }
  std::unique_ptr<TPlugInForm> form;
};

TEST_F(PlugInFormTest, StoreAndDeletePresetsOfAmp) {
  if (const std::string missing = processing_testing::systemPluginsMissing(); !missing.empty())
    GTEST_SKIP() << missing;
  scanOnly({systemPlugin("amp_1181.so")});
  // Presets other tests of this process stored.
  platform::Registry().deleteKey(platform::RegistryRoot::CurrentUser,
                                 "Software\\DirectShow\\Presets\\LADSPA-1181-amp");
  fs::create_directories(processing::presetsFolder());
  bridge->SetPath(processing::presetsFolder().c_str());
  makeForm();
  bridge->SetSampleParams(16, 44100, 1);
  // The form's page host is passed so that the plug-in's pages are built inside this form.
  ASSERT_EQ(bridge->SetupFilter(int16_t(indexOf(u"Simple amplifier")), form->pageHost()), 0);
  form->FormShow(1);
  EXPECT_EQ(items(*form->presetbox), std::vector<std::string>{"No preset selected"});
  EXPECT_FALSE(form->Remove->isEnabled());
  EXPECT_EQ(form->CPUUsage->text(), "CPU: ---");

  // Storing "Warm" twice keeps one entry; each store selects it and enables Remove.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // The answer is queued before SaveAsClick opens the PreNameF dialog modally, which fills Edit1
    // and presses OK.
    modalDialogs().answerOk("PreNameF", {{"Edit1", "Warm"}});
    form->SaveAsClick();
    EXPECT_EQ(items(*form->presetbox),
              (std::vector<std::string>{"No preset selected", "Warm"}));
    EXPECT_EQ(form->presetbox->currentIndex(), 1);
    EXPECT_TRUE(form->Remove->isEnabled());
  }
  const auto key = platform::Registry().open(platform::RegistryRoot::CurrentUser,
                                             "Software\\DirectShow\\Presets\\LADSPA-1181-amp", false);
  ASSERT_TRUE(key);
  // The registry value named after the preset holds the path of its file.
  const std::optional<std::string> file = key->readString("Warm");
  ASSERT_TRUE(file && fs::exists(*file));
  // With "Warm" current, Remove deletes its file and its entry, and returns the box to index 0
  // with Remove disabled.
  form->RemoveClick();
  EXPECT_EQ(items(*form->presetbox), std::vector<std::string>{"No preset selected"});
  EXPECT_EQ(form->presetbox->currentIndex(), 0);
  EXPECT_FALSE(form->Remove->isEnabled());
  EXPECT_FALSE(fs::exists(*file));

  // A value naming a file outside the Presets folder: the value goes, the file stays.
  const fs::path victim = folder / "victim.txt";
  std::ofstream(victim) << "keep me";
  // GetPlugPresets rereads the registry, so "Evil" appears at index 1.
  ASSERT_TRUE(key->writeString("Evil", victim.string()));
  form->GetPlugPresets();
  form->presetbox->setCurrentIndex(1);
  ASSERT_EQ(form->presetbox->currentText(), "Evil");
  form->RemoveClick();
  EXPECT_EQ(items(*form->presetbox), std::vector<std::string>{"No preset selected"});
  EXPECT_FALSE(key->valueExists("Evil"));
  EXPECT_TRUE(fs::exists(victim));
  form->FormClose();
  bridge->KillFilter(0);
}

// A preset the library could not store: the window says so in its own box, and the
// list holds only what is stored.
TEST_F(PlugInFormTest, AStoreThatFailsSaysSo) {
  scanOnly({processing_testing::testPluginFolder() / "bl_test_special.so"});
  // The key uses the "LADSPA-<UniqueID>-<label>" form that clsidOf builds.
  const std::string clsid = "LADSPA-9901-special_controls";
  platform::Registry().deleteKey(platform::RegistryRoot::CurrentUser,
                                 "Software\\DirectShow\\Presets\\" + clsid);
  // A folder where the file of "Blocked" goes: it cannot be written.
  const fs::path blocker = processing::presetsFolder() / clsid / "626c6f636b6564.preset";
  fs::create_directories(blocker);
  bridge->SetPath(processing::presetsFolder().c_str());
  makeForm();
  bridge->SetSampleParams(16, 44100, 1);
  ASSERT_EQ(bridge->SetupFilter(int16_t(indexOf(u"Special controls")), form->pageHost()), 0);
  form->FormShow(1);
  dialogs().reset();
  // An Ok is queued for the error box the failed store raises.
  dialogs().answer(platform::BoxButton::Ok);
  modalDialogs().answerOk("PreNameF", {{"Edit1", "Blocked"}});
  form->SaveAsClick();
  ASSERT_EQ(dialogs().boxes().size(), 1u);
  EXPECT_EQ(dialogs().boxes()[0].request.text,
            "Error saving preset;\r\nMay be insufficent disk space or file may be open");
  EXPECT_EQ(dialogs().boxes()[0].request.icon, platform::BoxIcon::Error);
  EXPECT_EQ(items(*form->presetbox), std::vector<std::string>{"No preset selected"});
  EXPECT_FALSE(form->Remove->isEnabled());

  // A store that works shows no box.
  dialogs().reset();
  modalDialogs().answerOk("PreNameF", {{"Edit1", "Warm"}});
  form->SaveAsClick();
  EXPECT_TRUE(dialogs().boxes().empty());
  EXPECT_EQ(items(*form->presetbox), (std::vector<std::string>{"No preset selected", "Warm"}));
  form->FormClose();
  bridge->KillFilter(0);
  // The blocking folder is removed so later tests can store under this class.
  fs::remove_all(processing::presetsFolder() / clsid);
}

TEST_F(PlugInFormTest, GeometryFromTheSheetAndTheWorkArea) {
  // The fake bridge is driven by a script: one plug-in "Fake", tabs "One" and "Two", and a 300×200
  // sheet.
  bridge = std::make_unique<TDLib>("DXBridgeFake.dll");
  auto script = bridge->Library->function<void(const char*)>("FakeBridgeScript");
  ASSERT_NE(script, nullptr);
  script("reset\nnames=Fake\ntabs=One|Two\nsheet=300,200\n");
  ASSERT_EQ(bridge->InitPlugins(0), 0);
  pluginWorkArea() = [] { return QRect(0, 0, 1920, 1040); };
  makeForm();
  ASSERT_EQ(bridge->SetupFilter(0, form->pageHost()), 0);
  form->FormShow(0);
  // The form is 430×315, centred in the 1920×1040 area: (1920 − 430) / 2 = 745, and (1040 − 315) /
  // 2 = 362.5, rounded down to 362.
  EXPECT_EQ(form->geometry(), QRect(745, 362, 430, 315));
  // Around the 300×200 sheet, the tab host is 10 wider and 29 taller; 29 is also the vertical
  // origin logged by SetOrig.
  EXPECT_EQ(form->PlugTabHost->size(), QSize(310, 229));
  EXPECT_EQ(form->PlugTab->count(), 2);
  EXPECT_EQ(form->PlugTab->tabText(1), "Two");
  EXPECT_EQ(form->ProfileBox->width(), 410);
  EXPECT_EQ(form->Remove->x(), 362);
  EXPECT_EQ(form->SaveAs->x(), 311);
  EXPECT_EQ(form->presetbox->width(), 280);
  EXPECT_EQ(form->ProcessGroup->height(), 233);
  EXPECT_EQ(form->ProcessGroup->geometry().right(), form->ProfileBox->geometry().right());
  EXPECT_EQ(form->ProcessBox->y(), 102);
  EXPECT_EQ(form->SelLabel->y(), 84);
  EXPECT_EQ(form->ProcessButton->y(), 200);
  EXPECT_EQ(form->CancelButton->y(), 169);
  EXPECT_EQ(form->ProcessBox->currentText(), "All");
  auto log = bridge->Library->function<const char*()>("FakeBridgeLog");
  const std::string calls = log();
  EXPECT_NE(calls.find("SetOrig(3, 29)"), std::string::npos);
  EXPECT_NE(calls.find("ShowPage(0)"), std::string::npos);
  form->ProcessBox->setCurrentIndex(1);
  // With the second process choice selected, FormClose returns 1 and empties the tab bar.
  EXPECT_EQ(form->FormClose(), 1);
  EXPECT_EQ(form->PlugTab->count(), 0);
}

}  // namespace
