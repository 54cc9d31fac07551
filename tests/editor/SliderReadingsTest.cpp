// Each slider that shows its value shows it in a place of its own, named, under the
// slider and off the line of any end label ("Min", "Max", "High", "Low"), so the reading
// is never taken for that end's value.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QSlider>
#include <QTabWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/Document.h"
#include "editor/forms/Preferences.h"
#include "export/forms/Unit6.h"
#include "processing/forms/ProcessDialogs.h"
#include "processing/forms/StripForm.h"
#include "support/MainFormFixture.h"

namespace {

// Matches only the exact text of one of the four end words.
bool isEndLabel(const QLabel* label) {
  for (const char* end : {"Min", "Max", "High", "Low"})
    if (label->text() == end) return true;
  return false;
}

// Maps the widget's origin into the form's coordinates, so rectangles of widgets with different
// parents compare.
QRect inWindow(const QWidget* w, const QWidget* window) {
  return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

template <typename Form>
std::unique_ptr<QWidget> made() {
  return std::make_unique<Form>();
}

// Turns a pointer to a form's slider member into a function on the QWidget the row made; the cast
// holds only because the same row's make builds that Form.
template <typename Form, QSlider* Form::*slider>
QSlider* sliderOf(QWidget& form) {
  return static_cast<Form&>(form).*slider;
}

class SliderReadings : public editor_testing::MainFormFixture {
 protected:
  void TearDown() override {
    // The window goes first, then the channel count is put back before the base teardown.
    window.reset();
    doc::SampleChannels = channels;
    MainFormFixture::TearDown();
  }
  std::unique_ptr<TMainForm> window;
  // Taken when the fixture is built and restored in TearDown, since the test sets it to 1.
  uint16_t channels = doc::SampleChannels;
};

TEST_F(SliderReadings, EachReadingIsNamedOnALineOfItsOwnUnderItsSlider) {
  window = startWindow();
  doc::SampleChannels = 1;
  struct Row {
    const char* where;
    std::function<std::unique_ptr<QWidget>()> make;
    std::function<QSlider*(QWidget&)> slider;
    const char* reading;  // object name
    int position;
    const char* shown;
  };
  // Shows the named page of the form's first QTabWidget, so the Devices sliders and their readings
  // can be visible.
  const auto page = [](QWidget& form, const char* name) {
    auto* tabs = form.findChild<QTabWidget*>();
    tabs->setCurrentWidget(tabs->findChild<QWidget*>(name));
  };
  const std::vector<Row> rows = {
      {"Quantise", made<TBitForm>, sliderOf<TBitForm, &TBitForm::TrackBar1>, "LevelReading", 4,
       "Level: 4 bits"},
      {"Remove silence gap", made<TStripForm>, sliderOf<TStripForm, &TStripForm::gap>,
       "GapReading", 15000, "Gap: 15000 frames"},
      {"Remove silence threshold", made<TStripForm>, sliderOf<TStripForm, &TStripForm::thresh>,
       "ThresholdReading", 20, "Threshold: 20 (-64.3 dBFS)"},
      // Position 30 of 60 is half the loop end's length.
      {"keymap smoothing", made<TForm6>, sliderOf<TForm6, &TForm6::smoothbar>, "SmoothReading",
       30, "Smooth level: 50%"},
      {"Preferences buffer size", [&] { return std::make_unique<TForm4>(*window); },
       [&](QWidget& f) {
         page(f, "Devices");
         return static_cast<TForm4&>(f).TrackBar951;
       },
       "BufferSizeReading", 3, "Buffer size: 3 seconds"},
      {"Preferences buffers", [&] { return std::make_unique<TForm4>(*window); },
       [&](QWidget& f) {
         page(f, "Devices");
         return static_cast<TForm4&>(f).TrackBar952;
       },
       "BuffersReading", 1, "Buffers: 1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.where);
    const std::unique_ptr<QWidget> form = row.make();
    form->show();
    QSlider* slider = row.slider(*form);
    // Showing the form and processing events first settles the layout before the value and the
    // geometry are read.
    QCoreApplication::processEvents();
    slider->setValue(row.position);
    const auto* reading = form->findChild<QLabel*>(row.reading);
    ASSERT_NE(reading, nullptr);
    ASSERT_TRUE(reading->isVisible());
    EXPECT_EQ(reading->text().toStdString(), row.shown);
    const QRect place = inWindow(reading, form.get());
    EXPECT_GE(place.top(), inWindow(slider, form.get()).bottom());
    for (const QLabel* end : form->findChildren<QLabel*>()) {
      if (!isEndLabel(end) || !end->isVisible()) continue;
      SCOPED_TRACE(end->text().toStdString());
      const QRect endPlace = inWindow(end, form.get());
      // The two labels share a line when their vertical spans overlap; tops 10 and 20 with bottoms
      // 25 and 30, for example, overlap.
      const bool sameLine = place.top() <= endPlace.bottom() && endPlace.top() <= place.bottom();
      EXPECT_FALSE(sameLine);
    }
  }
}

}  // namespace
