// The wheel's scroll of the waveform view, on the document.

#include "ViewFixture.h"

namespace editor_testing {
namespace {

using Scroll = ViewTest;

TEST_F(Scroll, TurnsMoveTheViewByItsPixelsAndStopAtTheEnds) {
  view(22050, 66150);
  // 44,100 div 800 = 55 bytes a pixel; a notch is 120 of them.
  model.Wheel(120);
  EXPECT_EQ(doc::ViewStart, 28650);
  EXPECT_EQ(doc::ViewEnd, 72750);
  EXPECT_DOUBLE_EQ(doc::ZoomFactor, 2.0);
  EXPECT_EQ(zoomText(), "");
  for (int i = 0; i < 4; ++i) model.Wheel(-120);
  EXPECT_EQ(doc::ViewStart, 2250);
  EXPECT_EQ(doc::ViewEnd, 46350);
  model.Wheel(-120);
  EXPECT_EQ(doc::ViewStart, 0);
  EXPECT_EQ(doc::ViewEnd, 44100);
  for (int i = 0; i < 20; ++i) model.Wheel(120);
  EXPECT_EQ(doc::ViewStart, 44100);
  EXPECT_EQ(doc::ViewEnd, 88200);
}

TEST_F(Scroll, AShortViewOrABusyWindowDoesNotMove) {
  struct Case {
    const char* name;
    int64_t start, end;
    bool busy;
  };
  for (const Case c : {Case{"700 bytes", 1000, 1700, false}, Case{"busy", 22050, 66150, true}}) {
    SCOPED_TRACE(c.name);
    host.calls().clear();
    view(c.start, c.end);
    doc::Busy = c.busy;
    model.Wheel(120);
    EXPECT_EQ(doc::ViewStart, c.start);
    EXPECT_EQ(doc::ViewEnd, c.end);
    EXPECT_FALSE(host.recorded("RenderWave()"));
  }
}

TEST_F(Scroll, KeepsTheCursorStepAndRetimesIt) {
  view(22050, 66150);
  doc::CursorStep = 4;
  model.Wheel(120);
  EXPECT_EQ(doc::CursorStep, 4);
  // 44,100 bytes over 800 pixels at 44,100 Hz: 1.25 ms a pixel, 4 pixels a tick.
  EXPECT_EQ(transport.interval, 5);
}

TEST_F(Scroll, OnStereoTheStartStaysOnAWholeFrame) {
  sample(2, 176400);
  view(44000, 132000);  // 88,000 div 800 = 110 bytes a pixel
  model.Wheel(15);      // 1,650 bytes: 45,650, down to 45,648
  EXPECT_EQ(doc::ViewStart, 45648);
  EXPECT_EQ(doc::ViewEnd, 133650);
}

}  // namespace
}  // namespace editor_testing
