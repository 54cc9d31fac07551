// The bars and beats boxes of the Play toolbar: after a load the arrows stand where the
// numbers beside them say, and each count shows once, beside its caption.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <string>
#include <vector>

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

// Each count shows once, in the box that changes it, with its caption just before it.
TEST_F(BarsAndBeats, EachCountShowsOnceInItsBoxBesideItsCaption) {
  const auto window = startWindow();
  auto* play = control<QToolBar>(*window, "Panel4");
  auto* upDown1 = control<QSpinBox>(*window, "UpDown1");
  auto* upDown2 = control<QSpinBox>(*window, "UpDown2");
  ASSERT_TRUE(play && upDown1 && upDown2);
  upDown1->setValue(7);
  struct Case {
    const char* panel;
    QSpinBox* box;
    const char* caption;
  } cases[] = {{"Panel8", upDown1, "Bars"}, {"Panel5", upDown2, "Beats"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    auto* panel = control<QWidget>(*window, c.panel);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(play->isAncestorOf(panel));
    EXPECT_EQ(c.box->parentWidget(), panel);
    std::vector<std::string> shown;  // the texts the panel shows, left to right
    QList<QWidget*> parts = panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    std::sort(parts.begin(), parts.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
    for (QWidget* part : parts) {
      if (!part->isVisibleTo(window.get())) continue;
      if (auto* label = qobject_cast<QLabel*>(part)) shown.push_back(label->text().toStdString());
      if (auto* box = qobject_cast<QSpinBox*>(part)) shown.push_back(box->text().toStdString());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{c.caption, c.box == upDown1 ? "7" : "0"}));
    EXPECT_FALSE(c.box->toolTip().isEmpty());
  }
  EXPECT_LT(control<QWidget>(*window, "Panel8")->y(), control<QWidget>(*window, "Panel5")->y())
      << "the beats under the bars";
  // Nothing else in the toolbar shows a count.
  for (const char* name : {"edit1", "edit2"}) {
    auto* label = control<QLabel>(*window, name);
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->isVisibleTo(window.get())) << name;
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
