#pragma once
// How fast the play cursor is ticked: the step table and the timer interval. Play, Loop
// and the view's zoom and scroll all time the cursor with these.

#include <cstdint>

namespace editor {

// 1, 2, 4, 8, 16 or 32 from d, the times the view would play per second; NaN gives 1.
int32_t cursorStepFor(double d);

// The time the cursor takes to cross one pixel times step, in ms, rounded half to even:
// viewLength / sampleRate / width * 1000 * step. 0 when there is nothing to cross, which
// leaves the timer parked.
int cursorIntervalMs(int64_t viewLength, uint32_t sampleRate, int width, int32_t step);

// The column of byte position pos in a view of width pixels: (pos - viewStart) * width /
// viewLength, rounded half to even; 0 for an empty view.
int32_t cursorColumn(int64_t pos, int64_t viewStart, int64_t viewLength, int width);

}  // namespace editor
