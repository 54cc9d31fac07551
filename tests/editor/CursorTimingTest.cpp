// The cursor's step table at its borders, its interval and its column, rounded half to
// even; values worked out by hand.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "editor/CursorTiming.h"

namespace {

TEST(CursorTiming, StepTableTakesEachBorderIntoTheLowerRow) {
  const struct {
    double d;
    int32_t step;
  } cases[] = {{0.0, 1},  {0.1, 1},  {0.1001, 2}, {0.4, 2},   {0.4001, 4},
               {0.8, 4},  {0.8001, 8}, {1.4, 8},   {1.4001, 16}, {2.0, 16},
               {2.0001, 32}, {std::numeric_limits<double>::infinity(), 32},
               {std::nan(""), 1}};
  for (const auto& c : cases) EXPECT_EQ(editor::cursorStepFor(c.d), c.step) << c.d;
}

TEST(CursorTiming, IntervalIsTheTimeToCrossStepPixels) {
  const struct {
    int64_t view;
    uint32_t rate;
    int width;
    int32_t step;
    int ms;
  } cases[] = {
      {88200, 44100, 800, 8, 20},
      {88200, 44100, 800, 1, 2},   // 2.5 to even
      {88200, 44100, 800, 3, 8},   // 7.5 to even
      {5292000, 44100, 800, 1, 150},
      {441000, 44100, 800, 1, 12},  // 12.5 a pixel to even
      {176400, 44100, 800, 4, 20},  // a second of stereo bytes
      {0, 44100, 800, 8, 0},  // nothing to cross parks the timer
      {88200, 0, 800, 8, 0},
      {88200, 44100, 0, 8, 0},
      {int64_t(1) << 40, 8000, 1, 32, 0xFFFF},  // the timer's longest interval
  };
  for (const auto& c : cases)
    EXPECT_EQ(editor::cursorIntervalMs(c.view, c.rate, c.width, c.step), c.ms)
        << c.view << " " << c.step;
}

TEST(CursorTiming, ColumnScalesThePositionInTheView) {
  EXPECT_EQ(editor::cursorColumn(44100, 0, 88200, 800), 400);
  EXPECT_EQ(editor::cursorColumn(27950, 0, 88200, 800), 254);  // 253.51
  EXPECT_EQ(editor::cursorColumn(5, 0, 800, 400), 2);          // 2.5 to even
  EXPECT_EQ(editor::cursorColumn(7, 0, 800, 400), 4);          // 3.5 to even
  EXPECT_EQ(editor::cursorColumn(100, 200, 800, 400), -50);    // before the view
  EXPECT_EQ(editor::cursorColumn(100, 0, 0, 400), 0);
}

}  // namespace
