// The Plug-ins menus over our host library scanning N test plug-ins: 30 a menu, the
// added menus' captions and places, the items' hints and tags, and their visibility
// following the open sample.

#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>

#include "BridgeFixture.h"
#include "PluginRunFixture.h"
#include "analysis/Document.h"
#include "support/Settle.h"
#include "support/WaveFixtures.h"

namespace {

using processing_testing::PluginRunFixture;

// Adds nothing to PluginRunFixture, so both tests use its scan folder, its LADSPA_PATH, its window
// and its teardown.
class PluginMenus : public PluginRunFixture {};

// Collects the menu bar's top-level captions in bar order, so a test can check where an added menu
// sits between its neighbours.
std::vector<std::string> topMenus(TMainForm& window) {
  std::vector<std::string> captions;
  for (QAction* top : window.menuBar()->actions()) captions.push_back(top->text().toStdString());
  return captions;
}

// Each row sets how many plug-ins the library reports: 31 fills the first menu with 30 and puts
// "Test 30" alone in a second menu, 30 fills the first menu and still adds an empty second one,
// and 0 leaves a single menu whose only visible item is the no-plugins one.
TEST_F(PluginMenus, ThirtyAMenuThenAddedMenusBeforeVst) {
  // The link is made once, and each row's new window scans the same folder again.
  scan({processing_testing::testPluginFolder() / "bl_test_many.so"});
  struct Row {
    const char* count;
    int firstMenuItems;
    int secondMenuItems;  // -1: no second menu
  };
  for (const Row& row : {Row{"31", 30, 1}, Row{"30", 30, 0}, Row{"0", 0, -1}}) {
    SCOPED_TRACE(row.count);
    // Set before openLoop because the menus are built with the window; the variable is restored
    // when this row's iteration ends.
    const testing_support::EnvVar count("BL_TEST_LADSPA_COUNT", row.count);
    openLoop({0, 1, 2, 3});
    ASSERT_FALSE(window->dllLib().Unavailable);
    const std::vector<QMenu*>& menus = window->PluginMenus;
    ASSERT_EQ(int(menus.size()), row.secondMenuItems < 0 ? 1 : 2);
    // "No plugins available" is the one item shown when there are none.
    EXPECT_EQ(window->action("NoPlugins1")->isVisible(), row.firstMenuItems == 0);
    // That item stays in the first menu even when it is hidden, so it is taken out before the
    // plug-in items are counted.
    QList<QAction*> first = menus[0]->actions();
    first.removeAll(window->action("NoPlugins1"));
    ASSERT_EQ(int(first.size()), row.firstMenuItems);
    for (int i = 0; i < row.firstMenuItems; ++i) {
      // The index is two digits with zero padding: i = 5 gives "Test 05", and its tag is that same
      // 5.
      const QString name = QString("Test %1").arg(i, 2, 10, QChar('0'));
      EXPECT_EQ(first[i]->text(), name);
      EXPECT_EQ(first[i]->statusTip(), "Show " + name);
      EXPECT_EQ(first[i]->data().toInt(), i);
    }
    if (row.secondMenuItems >= 0) {
      EXPECT_EQ(menus[1]->title(), "Pl&ugins - B");
      ASSERT_EQ(int(menus[1]->actions().size()), row.secondMenuItems);
      if (row.secondMenuItems == 1) {
        EXPECT_EQ(menus[1]->actions()[0]->text(), "Test 30");
        EXPECT_EQ(menus[1]->actions()[0]->data().toInt(), 30);
      }
      // The first added menu sits right after the first plug-in menu and before the VST one, at
      // bar places 4 to 6.
      const std::vector<std::string> tops = topMenus(*window);
      ASSERT_GE(tops.size(), 7u);
      EXPECT_EQ(tops[4], "P&lug-ins");
      EXPECT_EQ(tops[5], "Pl&ugins - B");
      EXPECT_EQ(tops[6], "VS&T");
    }
    // The window is dropped and its loading settled, so the next row's count takes effect in a
    // fresh window.
    window.reset();
    testing_support::settleLoadAndAnalysis();
  }
}

TEST_F(PluginMenus, ShownWhileASampleIsOpenAndVstStaysHidden) {
  scan({processing_testing::testPluginFolder() / "bl_test_many.so"});
  const testing_support::EnvVar count("BL_TEST_LADSPA_COUNT", "31");
  MainFormOptions options;
  // Built directly with only the program name on the command line, so unlike openLoop the window
  // starts with no sample.
  window = std::make_unique<TMainForm>(std::make_unique<testing_support::PlayerStandIn>(),
                                       playback::TThreadedTimer::ThreadMode::OwnThread, options);
  window->setCommandLine({"brackenloop"});
  window->FormShow();
  window->show();
  ASSERT_EQ(window->PluginMenus.size(), 2u);
  // Gives the visibility of the two plug-in menus' bar entries and of the VST item, in that order.
  auto shown = [&] {
    return std::vector<bool>{window->PluginMenus[0]->menuAction()->isVisible(),
                             window->PluginMenus[1]->menuAction()->isVisible(),
                             window->action("VST1")->isVisible()};
  };
  EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));
  const std::string path = fixtures::scratchPath("loop.wav");
  fixtures::writeFile(path, fixtures::wavFile({.channels = 1},
                                              fixtures::pcm16({1, 2, 3, 4}, fixtures::Order::Little)));
  window->LoadFile(QString::fromStdString(path));
  testing_support::settleLoadAndAnalysis();
  // Opening a sample shows both plug-in menus, while the VST item stays hidden throughout.
  EXPECT_EQ(shown(), (std::vector<bool>{true, true, false}));
  window->CloseFile();
  testing_support::settleLoadAndAnalysis();
  EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));
}

}  // namespace
