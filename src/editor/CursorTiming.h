#pragma once
// How often the play cursor ticks for a view: the step (pixels of travel per tick) from
// how many times a second the view would play, and the timer interval that crosses
// that many pixels.

#include <cstdint>

namespace editor {

// d is the view's plays per second (a float compare against the table's bounds).
int cursorStepFor(double d);

// The time the cursor takes to cross one pixel, times the step, in whole ms.
int cursorIntervalMs(int64_t viewLength, uint32_t sampleRate, int width, int cursorStep);

}  // namespace editor
