// The play cursor's step table and its timer interval, worked out by hand.

#include <gtest/gtest.h>

#include "editor/CursorTiming.h"

namespace {

TEST(CursorTiming, StepsChangeJustPastEachBound) {
  struct Case {
    double d;
    int step;
  };
  for (const Case c : {Case{0.0, 1}, Case{0.1, 1}, Case{0.1000001, 2}, Case{0.4, 2},
                       Case{0.4000001, 4}, Case{0.8, 4}, Case{0.8000001, 8}, Case{1.4, 8},
                       Case{1.4000001, 16}, Case{2.0, 16}, Case{2.0000001, 32}, Case{4.0, 32}}) {
    SCOPED_TRACE(c.d);
    EXPECT_EQ(editor::cursorStepFor(c.d), c.step);
  }
}

TEST(CursorTiming, IntervalIsOnePixelsTimeTimesTheStep) {
  struct Case {
    int64_t viewLength;
    int step;
    int ms;
  };
  // At 44,100 Hz on 800 pixels: a quarter second of mono with step 32, a minute with
  // step 1, a second of stereo bytes with step 4, and ten seconds, whose 12.5 ms a pixel
  // goes to the even 12.
  for (const Case c : {Case{22050, 32, 20}, Case{5292000, 1, 150}, Case{176400, 4, 20},
                       Case{44100 * 10, 1, 12}, Case{44100 * 10, 2, 25}}) {
    SCOPED_TRACE(c.viewLength);
    EXPECT_EQ(editor::cursorIntervalMs(c.viewLength, 44100, 800, c.step), c.ms);
  }
}

}  // namespace
