// The profile manager and the Sampler Transfer window as the program's main block makes
// and links them: Edit opens the manager on the profile the window shows, and the
// manager's OK hands its profile back to the window.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QCheckBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>

#include <string>
#include <vector>

#include "editor/forms/LaterWindows.h"
#include "editor/forms/MainBlock.h"
#include "editor/forms/MainForm.h"
#include "platform/Aspi.h"
#include "platform/Midi.h"
#include "platform/Registry.h"
#include "support/MainFormFixture.h"
#include "support/PlayerStandIn.h"
#include "transfer/StoredProfile.h"
#include "transfer/ProfileStore.h"
#include "transfer/SamplerProfile.h"

namespace {

class MainBlockTransfer : public editor_testing::MainFormFixture {
 protected:
  MainBlockTransfer() { bus.addAdapter("simhost0"); }
  void SetUp() override {
    MainFormFixture::SetUp();
    platform::installMidiDevices(&midi);
  }
  void TearDown() override {
    platform::installMidiDevices(nullptr);
    MainFormFixture::TearDown();
  }
  platform::MidiDeviceList midi{{"In A"}, {"Out A"}};
  platform::aspi::SimBus& bus = platform::aspi::SimBus::manual();
};

// A is SMDI with offset 10, B Akai with offset 20. The window shows B; the manager opens
// on B, A is chosen there, and OK leaves the window on A with A's offset.
TEST_F(MainBlockTransfer, EditOpensTheManagerOnTheWindowsProfileAndItsOkHandsItBack) {
  testing_support::storeSamplerProfile("A", {0, 0, 0, 2, 1, 1, 0, 1, 0, 1, 0, 0, 10, 0, 0, 0});
  testing_support::storeSamplerProfile("B", {0, 0, 0, 2, 1, 1, 0, 1, 0, 5, 0, 0, 20, 0, 0, 0});
  storeValue("showopendialog", "false");  // its modal loop would wait for an answer
  std::string opened;
  std::string shownAfter;
  int32_t offsetAfter = -1;
  MainBlockSteps steps;
  steps.makePlayer = testing_support::makePlayerStandIn;
  steps.commandLine = QStringList{"brackenloop"};
  steps.runLoop = [&](TMainForm& main) {
    LaterWindows* later = main.laterWindows();
    EXPECT_NE(later, nullptr);
    if (!later || !later->SMDIForm || !later->preform) return 1;
    TSMDIForm& transferWindow = *later->SMDIForm;
    Tpreform& manager = *later->preform;
    transferWindow.CheckBox3->setChecked(false);
    transferWindow.open();
    QCoreApplication::processEvents();
    transferWindow.ComboBox1->setCurrentIndex(1);
    transferWindow.ComboBox1Change();
    QTimer::singleShot(0, [&] {
      opened = manager.ComboBox1->currentText().toStdString();
      manager.ComboBox1->setCurrentIndex(0);
      manager.ComboBox1Change();
      manager.Button3->click();
    });
    transferWindow.Button9Click();
    shownAfter = transferWindow.ComboBox1->currentText().toStdString();
    offsetAfter = transfer::CurrentProfile.SampleOffset;
    transferWindow.hide();
    main.action("FileExitItem")->trigger();
    return 0;
  };
  EXPECT_EQ(runMainBlock(steps), 0);
  EXPECT_EQ(opened, "B");
  EXPECT_EQ(shownAfter, "A");
  EXPECT_EQ(offsetAfter, 10);
}

}  // namespace
