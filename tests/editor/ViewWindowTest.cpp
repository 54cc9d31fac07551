// The zoom, wheel and channel-view commands in the main window: the wheel as Qt
// delivers it through the application's event filter, the locator buttons' places,
// the channel button and its menu, and the channel items.

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>

#include "analysis/Document.h"
#include "editor/EditState.h"
#include "support/MainFormFixture.h"
#include "editor/forms/WaveBox.h"

namespace editor_testing {
namespace {

class ViewWindow : public MainFormFixture {
 protected:
  void TearDown() override {
    doc::SampleStream.clear();
    doc::SampleSize = 0;
    doc::SampleChannels = 1;
    doc::StereoLinked = false;
    doc::FoundPoints = {};
    doc::FoundCount = 0;
    editor::resetEditState();
    doc::ViewStart = doc::ViewEnd = doc::ViewLength = 0;
    MainFormFixture::TearDown();
  }

  // A silent sample at 44,100 Hz on an 800-pixel waveform, shown from 22,050 to 66,150
  // unless said; its points are the sentinels alone.
  std::unique_ptr<TMainForm> openWindow(int channels = 1, int64_t bytes = 88200) {
    auto form = startWindow();
    QApplication::processEvents();
    doc::SampleStream.setSize(bytes);
    doc::SampleSize = bytes;
    doc::SampleRate = 44100;
    doc::SampleChannels = uint16_t(channels);
    doc::SampleBits = 16;
    doc::FileLoaded = true;
    doc::StereoLinked = channels == 2;
    doc::FoundPoints = {};
    doc::FoundCount = 0;
    doc::FoundPoints[1].Position = uint32_t(bytes);
    doc::SegmentCount = 0;
    show(22050, 66150);
    form->waveBox()->resize(800, form->waveBox()->height());
    return form;
  }

  static void show(int64_t start, int64_t end) {
    doc::ViewStart = start;
    doc::ViewEnd = end;
    doc::ViewLength = end - start;
    doc::ZoomFactor = double(doc::SampleSize) / double(end - start);
  }

  static QWidget* child(const TMainForm& form, const char* name) {
    return form.findChild<QWidget*>(name);
  }

  // Whether the turn came back accepted.
  static bool turn(QWidget* over, int delta) {
    QWheelEvent wheel(QPointF(5, 5), over->mapToGlobal(QPointF(5, 5)), QPoint(),
                      QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(over, &wheel);
    return wheel.isAccepted();
  }
};


TEST_F(ViewWindow, EachBoxScrollsOnceAndTakesTheTurn) {
  const auto form = openWindow();
  form->setTopBarHeight(9);
  // A turn left unaccepted would go on to the boxes' parents.
  for (const char* name : {"Paintbox1", "PaintBox2", "Paintbox3"}) {
    SCOPED_TRACE(name);
    doc::ViewStart = 22050;
    doc::ViewEnd = 66150;
    auto* box = form->findChild<QWidget*>(name);
    ASSERT_TRUE(box);
    EXPECT_TRUE(turn(box, 120));
    EXPECT_EQ(doc::ViewStart, 28650);
    EXPECT_EQ(doc::ViewEnd, 72750);
  }
}

TEST_F(ViewWindow, TheWheelElsewhereOrWhileBusyLeavesTheView) {
  const auto form = openWindow();
  turn(form->findChild<QSlider*>("TrackBar1"), 120);
  turn(form->findChild<QWidget*>("epImagePanel1"), 120);
  EXPECT_EQ(doc::ViewStart, 22050);
  doc::Busy = true;
  turn(form->waveBox(), 120);
  EXPECT_EQ(doc::ViewStart, 22050);
}

TEST_F(ViewWindow, LocatorButtonsFollowTheView) {
  const auto form = openWindow();
  doc::LeftLocator = 22050;
  doc::RightLocator = 66150;
  show(0, 88200);
  QWidget* wave = form->waveBox();
  QWidget* left = child(*form, "Button19");
  QWidget* right = child(*form, "Button21");
  const int top = left->y();

  editor::ZoomCentreX = 40;
  form->PopupZinClick();  // 0 .. 44,100: the left locator mid-view, the right one past it
  EXPECT_EQ(left->x(), wave->x() + 400);
  EXPECT_TRUE(left->isVisible());
  EXPECT_FALSE(right->isVisible());

  form->PopUp11Click();  // whole sample: a quarter and three quarters across
  EXPECT_EQ(left->x(), wave->x() + 200);
  EXPECT_EQ(right->x() + right->width(), wave->x() + 600);
  EXPECT_TRUE(left->isVisible());
  EXPECT_TRUE(right->isVisible());
  EXPECT_EQ(left->y(), top);
  EXPECT_EQ(form->StatusPanel(3)->text(), "x1.0");
}

TEST_F(ViewWindow, TheChannelButtonDropsDownTheChannelMenu) {
  const auto form = openWindow(2, 176400);
  doc::FoundPoints[1].Position = 4000;
  doc::FoundPoints[1].Channel = 1;
  doc::FoundPoints[2].Position = 176400;
  doc::FoundCount = 1;
  form->setCommandVisible("CButton", true);
  QAction* channelButton = form->action("CButton");
  auto* button =
      qobject_cast<QToolButton*>(form->toolbar("Panel3")->widgetForAction(channelButton));
  ASSERT_TRUE(button);
  EXPECT_EQ(button->popupMode(), QToolButton::MenuButtonPopup);
  EXPECT_EQ(button->menu(), form->menu("PopupMenu3"));

  // The crossed names: LR2 is "L / R".
  form->action("LR2")->trigger();
  EXPECT_EQ(channelButton->text(), "L / R");
  EXPECT_TRUE(form->action("LR2")->isChecked());
  EXPECT_FALSE(form->action("LR1")->isChecked());
  EXPECT_FALSE(doc::StereoLinked);
  EXPECT_EQ(doc::FoundCount, 2);
  QWidget* topBar = child(*form, "Paintbox3");
  EXPECT_TRUE(topBar->isVisible());
  EXPECT_EQ(topBar->height(), 9);

  form->action("LR1")->trigger();
  EXPECT_EQ(channelButton->text(), "L + R");
  EXPECT_TRUE(form->action("LR1")->isChecked());
  EXPECT_FALSE(form->action("LR2")->isChecked());
  EXPECT_TRUE(doc::StereoLinked);
  EXPECT_EQ(doc::FoundCount, 1);
  EXPECT_FALSE(topBar->isVisible());

  // The button's face refilters at the slider's threshold: 32,768 of 65,535 is 50 %.
  form->setSensitivityPosition(32768);
  channelButton->trigger();
  EXPECT_EQ(form->findChild<QLabel*>("Label2")->text(), "50%");
}

TEST_F(ViewWindow, TheChannelItemsTickThemselvesAndOneStays) {
  const auto form = openWindow(2, 176400);
  doc::StereoLinked = false;
  QAction* left = form->action("LeftChannel");
  QAction* right = form->action("RightChannel");
  left->setEnabled(true);
  right->setEnabled(true);

  left->trigger();  // right only
  EXPECT_FALSE(left->isChecked());
  EXPECT_TRUE(right->isChecked());
  EXPECT_EQ(doc::FirstChannel, 2);
  EXPECT_EQ(doc::LastChannel, 2);

  right->trigger();  // would leave none: it stays ticked
  EXPECT_FALSE(left->isChecked());
  EXPECT_TRUE(right->isChecked());
  EXPECT_EQ(doc::FirstChannel, 2);

  left->trigger();  // both
  EXPECT_TRUE(left->isChecked());
  EXPECT_EQ(doc::FirstChannel, 1);
  EXPECT_EQ(doc::LastChannel, 2);
}

}  // namespace
}  // namespace editor_testing
