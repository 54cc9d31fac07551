/*
 * Computes the play cursor's step, timer interval and column from the view's extent; each function
 * checks its divisor first and returns 0 rather than dividing by zero or by a negative length.
 */
#include "editor/CursorTiming.h"

#include <cstdint>
#include <limits>

#include "platform/Rounding.h"

namespace editor {

int32_t cursorStepFor(double d) {
  if (d > 2.0) return 32;
  if (d > 1.4) return 16;
  if (d > 0.8) return 8;
  if (d > 0.4) return 4;
  if (d > 0.1) return 2;
  return 1;
}

int cursorIntervalMs(int64_t viewLength, uint32_t sampleRate, int width, int32_t step) {
  if (viewLength <= 0 || sampleRate == 0 || width <= 0) return 0;
  const double ms =
      double(viewLength) / double(sampleRate) / double(width) * 1000.0 * double(step);
  // The timer's interval is a 16-bit count of milliseconds.
  const int rounded = platform::RoundHalfEven<int>(ms);
  // Example: a 441000-long view at 44100 Hz over 100 pixels with step 4 gives 10 / 100 * 1000 * 4
  // = 400 ms. Anything above 65535 is capped there.
  return rounded > std::numeric_limits<uint16_t>::max() ? std::numeric_limits<uint16_t>::max()
                                                        : rounded;
}

int32_t cursorColumn(int64_t pos, int64_t viewStart, int64_t viewLength, int width) {
  if (viewLength <= 0) return 0;
  return platform::RoundHalfEven<int32_t>(double(pos - viewStart) * double(width) /
                                          double(viewLength));
}

}  // namespace editor
