// The work area's hand-made layout: the paint boxes follow the panel and the two bar
// switches, and a paint box never erases what it shows.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPushButton>

#include "support/MainFormFixture.h"
#include "editor/forms/WaveBox.h"

namespace {

class WaveBoxLayout : public editor_testing::MainFormFixture {
 protected:
  static QWidget* child(const TMainForm& window, const char* name) {
    return window.findChild<QWidget*>(name);
  }
};

TEST_F(WaveBoxLayout, TheBarSwitchesSizeTheStripAndTheWaveformTakesTheRest) {
  const auto window = startWindow();
  QApplication::processEvents();
  QWidget* panel = child(*window, "epImagePanel1");
  QWidget* wave = child(*window, "Paintbox1");
  QWidget* bars = child(*window, "PaintBox2");
  QWidget* left = child(*window, "Button19");
  ASSERT_TRUE(panel && wave && bars && left);
  EXPECT_TRUE(wave->testAttribute(Qt::WA_OpaquePaintEvent));

  // Both bars on: the strip is 17 high, one pixel under the waveform, the buttons 2 under it.
  EXPECT_EQ(bars->height(), 17);
  EXPECT_EQ(wave->width(), panel->width() - 4);
  EXPECT_EQ(bars->width(), wave->width());
  EXPECT_EQ(wave->height(), panel->height() - 17 - left->height() - wave->y() - 6);
  EXPECT_EQ(bars->y(), wave->y() + wave->height() + 1);
  EXPECT_EQ(left->y(), bars->y() + 17 + 2);
  // Without a file the locators sit at the waveform's ends.
  EXPECT_EQ(left->x(), wave->x());
  QWidget* right = child(*window, "Button21");
  EXPECT_EQ(right->x() + right->width(), wave->x() + wave->width());

  const int tallest = wave->height() + 17;
  struct {
    const char* item;
    int stripHeight;
  } steps[] = {{"SelectionBar1", 9}, {"Regionbar1", 0}, {"SelectionBar1", 9}, {"Regionbar1", 17}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.item);
    window->action(step.item)->trigger();
    EXPECT_EQ(bars->height(), step.stripHeight);
    EXPECT_EQ(wave->height(), tallest - step.stripHeight);
  }
}

}  // namespace
