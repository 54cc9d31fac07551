// The bars and beats boxes of the Play toolbar: after a load the arrows stand where the
// numbers beside them say, and each pair says what it counts.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <string>

#include "analysis/Document.h"
#include "analysis/LoadFile.h"
#include "analysis/forms/thetempo.h"
#include "editor/Settings.h"
#include "support/MainFormFixture.h"
#include "support/Settle.h"
#include "support/WaveFixtures.h"

namespace {

using namespace fixtures;

class BarsAndBeats : public editor_testing::LoadingFixture {};

// The widget the toolbar shows just before `control`.
QWidget* before(QToolBar* bar, QWidget* control) {
  const QList<QAction*> actions = bar->actions();
  for (qsizetype i = 1; i < actions.size(); ++i)
    if (bar->widgetForAction(actions[i]) == control) return bar->widgetForAction(actions[i - 1]);
  return nullptr;
}

template <typename Control>
Control* control(const TMainForm& window, const char* name) {
  auto* found = window.findChild<Control*>(name);
  EXPECT_NE(found, nullptr) << name;
  return found;
}

TEST_F(BarsAndBeats, AfterALoadTheArrowsStandWhereTheLabelsSay) {
  const std::string path = scratchPath("bars.wav");
  writeFile(path, wavFile({.channels = 2}, pattern(44100, 2, 16, Order::Little)));
  const auto window = startWindow();
  auto* edit1 = control<QLabel>(*window, "edit1");
  auto* edit2 = control<QLabel>(*window, "edit2");
  auto* upDown1 = control<QSpinBox>(*window, "UpDown1");
  auto* upDown2 = control<QSpinBox>(*window, "UpDown2");
  ASSERT_TRUE(edit1 && edit2 && upDown1 && upDown2);
  struct Case {
    bool defaultOneBar;
    const char* bars;      // after the load
    const char* barsUp;    // after one step up of the bars' arrows
    const char* beatsUp;   // after one step up of the beats' arrows
  } cases[] = {{true, "1", "2", "1"}, {false, "0", "1", "1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.defaultOneBar ? "one bar on loading" : "no bar on loading");
    upDown1->setValue(7);  // what the last file left
    upDown2->setValue(3);
    editor::settings.DefaultOneBar = c.defaultOneBar;
    ASSERT_TRUE(analysis::LoadFile(path));
    testing_support::settleLoadAndAnalysis();
    EXPECT_EQ(edit1->text().toStdString(), c.bars);
    EXPECT_EQ(edit2->text().toStdString(), "0");
    EXPECT_EQ(upDown1->value(), std::stoi(c.bars));
    EXPECT_EQ(upDown2->value(), 0);
    upDown1->stepUp();
    EXPECT_EQ(edit1->text().toStdString(), c.barsUp);
    upDown2->stepUp();
    EXPECT_EQ(edit2->text().toStdString(), c.beatsUp);
  }
}

TEST_F(BarsAndBeats, EachPairHasItsCaptionAndTip) {
  const auto window = startWindow();
  auto* play = control<QToolBar>(*window, "Panel4");
  auto* edit1 = control<QLabel>(*window, "edit1");
  auto* edit2 = control<QLabel>(*window, "edit2");
  auto* upDown1 = control<QSpinBox>(*window, "UpDown1");
  auto* upDown2 = control<QSpinBox>(*window, "UpDown2");
  ASSERT_TRUE(play && edit1 && edit2 && upDown1 && upDown2);
  struct Case {
    QLabel* label;
    QSpinBox* arrows;
    const char* caption;
  } cases[] = {{edit1, upDown1, "Bars"}, {edit2, upDown2, "Beats"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    auto* caption = qobject_cast<QLabel*>(before(play, c.label));
    ASSERT_NE(caption, nullptr) << "a caption just before the number";
    EXPECT_EQ(caption->text().toStdString(), c.caption);
    EXPECT_EQ(before(play, c.arrows), c.label) << "the arrows follow their number";
    EXPECT_FALSE(c.label->toolTip().isEmpty());
    EXPECT_EQ(c.arrows->toolTip(), c.label->toolTip());
  }
}

// The captions are part of the bars and the beats panels: a double click on one opens the
// tempo dialog on its field.
TEST_F(BarsAndBeats, ADoubleClickOnACaptionOpensTheTempoDialogOnItsField) {
  const std::string path = scratchPath("bars.wav");
  writeFile(path, wavFile({.channels = 2}, pattern(44100, 2, 16, Order::Little)));
  const auto window = startWindow();
  ASSERT_TRUE(analysis::LoadFile(path));
  testing_support::settleLoadAndAnalysis();
  for (const char* name : {"BarsCaption", "BeatsCaption"}) {
    SCOPED_TRACE(name);
    auto* caption = control<QLabel>(*window, name);
    ASSERT_NE(caption, nullptr);
    std::string title;
    bool onBeats = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<analysis::TTpoForm*>(QApplication::activeModalWidget());
      if (!dialog) return;
      title = dialog->windowTitle().toStdString();
      onBeats = dialog->focusWidget() == dialog->beats();
      dialog->reject();
    });
    QTest::mouseDClick(caption, Qt::LeftButton);
    EXPECT_EQ(title, "Change bars and beats");
    EXPECT_EQ(onBeats, std::string(name) == "BeatsCaption");
  }
}

}  // namespace
