// The Play toolbar's sensitivity slider and tempo controls in the real window: at its
// first size and its smallest, with short and long bar counts, by wheel, keys and typing.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <QWheelEvent>

#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>

#include "analysis/Document.h"
#include "analysis/LoadFile.h"
#include "editor/forms/WaveBox.h"
#include "support/MainFormFixture.h"
#include "support/Settle.h"
#include "support/WaveFixtures.h"

namespace {

using namespace fixtures;

// loadedWindow writes and loads the file, waits until loading and analysis settle, and makes the
// window active so key and focus tests reach it.
class PlayToolbar : public editor_testing::LoadingFixture {
 protected:
  // A two-second stereo loop, its region the whole of it: one bar is 120 BPM.
  std::unique_ptr<TMainForm> loadedWindow() {
    const std::string path = scratchPath("loop.wav");
    writeFile(path, wavFile({.channels = 2}, pattern(2 * 44100, 2, 16, Order::Little)));
    auto window = startWindow();
    EXPECT_TRUE(analysis::LoadFile(path));
    testing_support::settleLoadAndAnalysis();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    return window;
  }
  // Finds a child by object name; a missing one fails the test with its name but still returns
  // null, so callers check before use.
  template <typename Control>
  static Control* control(const TMainForm& window, const char* name) {
    auto* found = window.findChild<Control*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  // The toolbar and the controls on it that the tests read.
  struct Controls {
    QToolBar* play;
    QSlider* slider;
    QSpinBox* bars;
    QLabel* reading;
    QLabel* tempo;
    // True only when all five controls were found.
    bool all() const { return play && slider && bars && reading && tempo; }
  };
  static Controls controls(const TMainForm& window) {
    return {window.toolbar("Panel4"), control<QSlider>(window, "TrackBar1"),
            control<QSpinBox>(window, "UpDown1"), control<QLabel>(window, "Label2"),
            control<QLabel>(window, "Label3")};
  }
};

// Where a control stands in the toolbar, and whether it shows there.
struct Place {
  int x;
  int width;
  bool shown;
  bool operator==(const Place&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Place& p) {
  return out << p.x << "+" << p.width << (p.shown ? "" : " (behind the extension)");
}

TEST_F(PlayToolbar, TheSliderKeepsItsRoomAndNothingMovesAsTheCountsGrow) {
  const auto window = loadedWindow();
  const Controls found = controls(*window);
  ASSERT_TRUE(found.all());
  const auto [play, slider, bars, reading, tempo] = found;
  // 60 / 2 s × 4 beats a bar.
  const struct {
    int bars;
    const char* tempo;
  } counts[] = {{1, "120.00 BPM"}, {99, "11880.00 BPM"}, {300, "36000.00 BPM"}};
  for (const QSize size : {QSize(800, 600), QSize(640, 480), QSize(480, 350)}) {
    SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
    window->resize(size);
    QApplication::processEvents();
    ASSERT_EQ(window->size(), size);
    // The first place of each control is taken again at each size; only the bar counts must not
    // move it.
    std::map<std::string, Place> first;
    for (const auto& c : counts) {
      SCOPED_TRACE(testing::Message() << c.bars << " bars");
      bars->setValue(c.bars);
      QApplication::processEvents();
      EXPECT_EQ(tempo->text().toStdString(), c.tempo);
      EXPECT_TRUE(slider->isVisible());
      EXPECT_GE(slider->width(), 120);
      // The slider's right edge must lie inside the toolbar.
      EXPECT_LE(slider->mapTo(play, QPoint(slider->width(), 0)).x(), play->width());
      for (const char* name : {"TrackBar1", "CountsPanel", "Label3"}) {
        SCOPED_TRACE(name);
        const QWidget* shown = control<QWidget>(*window, name);
        // A missing control has already failed in control().
        if (!shown) continue;
        const Place place{shown->mapTo(play, QPoint(0, 0)).x(), shown->width(),
                          shown->isVisible()};
        // Below 640 px a control may go behind the toolbar's extension, but it must still not
        // move.
        if (size.width() >= 640) {
          EXPECT_TRUE(place.shown) << "all of it fits";
        }
        if (!first.count(name)) first[name] = place;
        EXPECT_EQ(place, first[name]) << "it moved under the pointer";
      }
      if (tempo->isVisible()) {
        // A shown tempo label must be wide enough for its whole text.
        EXPECT_GE(tempo->width(), tempo->sizeHint().width());
      }
    }
  }
}

// The percentage by the slider goes from "0%" to "100%" as it is dragged: the slider
// must not slide away under the pointer as the reading gains digits.
TEST_F(PlayToolbar, TheSliderStaysUnderThePointerAsItsReadingGainsDigits) {
  const auto window = loadedWindow();
  const Controls found = controls(*window);
  ASSERT_TRUE(found.all());
  const auto [play, slider, bars, reading, tempo] = found;
  window->resize(640, 480);
  QApplication::processEvents();
  // Round(position / 65535 × 100) per cent.
  const struct {
    int position;
    const char* reading;
  } rows[] = {{0, "0%"}, {3277, "5%"}, {65535, "100%"}, {32768, "50%"}};
  std::optional<Place> first;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.reading);
    slider->setValue(row.position);
    QApplication::processEvents();
    EXPECT_EQ(reading->text().toStdString(), row.reading);
    EXPECT_TRUE(reading->isVisible());
    EXPECT_GE(reading->width(), reading->sizeHint().width());
    EXPECT_TRUE(tempo->isVisible()) << "all of it fits at 640 px";
    const Place place{slider->mapTo(play, QPoint(0, 0)).x(), slider->width(), slider->isVisible()};
    if (!first) first = place;
    EXPECT_EQ(place, *first) << "the slider moved under the pointer";
  }
}

TEST_F(PlayToolbar, AWheelNotchOrAnArrowIsOnePercentAndAPageTen) {
  const auto window = loadedWindow();
  auto* slider = control<QSlider>(*window, "TrackBar1");
  ASSERT_TRUE(slider && slider->isEnabled());
  // 65535 / 100 = 655.35, taken as 655.
  const int onePercent = 655;  // of 65535
  auto turn = [&](int delta, Qt::KeyboardModifiers held = Qt::NoModifier) {
    // Sends a wheel event at the slider's centre with an angle delta of delta in y; 120 is one
    // notch.
    const QPointF at(slider->width() / 2.0, slider->height() / 2.0);
    QWheelEvent wheel(at, slider->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, held,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(slider, &wheel);
  };
  // The arrow and page keys go to the slider only while it has focus.
  slider->setFocus();
  const struct {
    const char* what;
    std::function<void()> act;
    int change;
  } steps[] = {
      {"a notch up", [&] { turn(120); }, onePercent},
      {"a notch down", [&] { turn(-120); }, -onePercent},
      {"two half notches of a touchpad", [&] { turn(60), turn(60); }, onePercent},
      {"the right arrow", [&] { QTest::keyClick(slider, Qt::Key_Right); }, onePercent},
      {"Page Up", [&] { QTest::keyClick(slider, Qt::Key_PageUp); }, 10 * onePercent},
      {"a notch with Ctrl", [&] { turn(120, Qt::ControlModifier); }, 10 * onePercent},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    const int before = slider->value();
    step.act();
    // The tolerance is a fiftieth of the step: 13 for one percent, 131 for ten.
    EXPECT_NEAR(slider->value() - before, step.change, std::abs(step.change) / 50);
  }
}

// Digits typed into the bars box go into it, not to the tool keys; Enter or leaving the
// box applies them, Esc gives back the number; then the keys choose tools again.
TEST_F(PlayToolbar, TheBarsBoxTakesTheDigitsTypedIntoIt) {
  const auto window = loadedWindow();
  auto* bars = control<QSpinBox>(*window, "UpDown1");
  auto* tempo = control<QLabel>(*window, "Label3");
  ASSERT_TRUE(bars && tempo);
  QAction* enableTool = window->action("SpeedButton3");
  QAction* selectTool = window->action("SpeedButton1");
  ASSERT_TRUE(enableTool && selectTool && selectTool->isChecked());
  // Clicking into the spin box's edit field gives it focus, and select all makes the typed digits
  // replace the number.
  auto typeIntoBars = [&](const char* digits) {
    QLineEdit* field = bars->findChild<QLineEdit*>();
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, field->rect().center());
    EXPECT_TRUE(bars->hasFocus());
    bars->selectAll();
    QTest::keyClicks(QApplication::focusWidget(), digits);
  };
  const struct {
    const char* what;
    const char* typed;
    std::function<void()> finish;
    int bars;
    const char* tempo;
  } cases[] = {
      {"Enter", "3", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }, 3,
       "360.00 BPM"},
      {"Esc", "7", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }, 3,
       "360.00 BPM"},
      {"a click on the waveform", "2",
       [&] { QTest::mouseClick(window->waveBox(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2)); },
       2, "240.00 BPM"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    typeIntoBars(c.typed);
    // The select tool still checked shows the digit went into the box.
    EXPECT_TRUE(selectTool->isChecked()) << "the digit chose a tool";
    EXPECT_FALSE(enableTool->isChecked());
    c.finish();
    QApplication::processEvents();
    EXPECT_EQ(bars->value(), c.bars);
    EXPECT_EQ(bars->text().toStdString(), std::to_string(c.bars));
    EXPECT_EQ(doc::LoopBars, c.bars);
    EXPECT_EQ(tempo->text().toStdString(), c.tempo);
    // Each way of finishing gives focus back, so the box holds it no longer.
    EXPECT_FALSE(bars->hasFocus());
  }
  // The waveform has the keyboard again: "3" is the enable/disable tool.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_3);
  EXPECT_TRUE(enableTool->isChecked());
  // Puts the select tool back as the checked one.
  selectTool->trigger();
}

}  // namespace
