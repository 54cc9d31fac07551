#include "editor/CursorTiming.h"

#include "platform/Rounding.h"

namespace editor {

int cursorStepFor(double d) {
  if (d <= 0.1) return 1;
  if (d <= 0.4) return 2;
  if (d <= 0.8) return 4;
  if (d <= 1.4) return 8;
  if (d <= 2.0) return 16;
  return 32;
}

int cursorIntervalMs(int64_t viewLength, uint32_t sampleRate, int width, int cursorStep) {
  return platform::RoundHalfEven<int>(double(viewLength) / double(sampleRate) / double(width) *
                                      1000.0 * cursorStep);
}

}  // namespace editor
