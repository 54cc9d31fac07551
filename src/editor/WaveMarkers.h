#pragma once
// The markers over the waveform: SegmentPoints rebuilt by the filter rule, then the
// disabled icons of the dropped points, the icons and cut lines of the points in use
// and the stereo lane divider, drawn into WaveImage. While Busy only the overflow
// warning is decided.

#include "editor/WaveDisplay.h"

namespace editor {

RedrawOutcome FilterPoints(WaveDisplay& display);

// The lane a point's marks belong to, as the divisor of the height: 2 for the top lane;
// every other tag, 0 from a point file included, counts as 1.
inline int laneDivisor(uint8_t channelTag) { return channelTag == 2 ? 2 : 1; }

}  // namespace editor
