#pragma once
// The bar strip under the waveform (PaintBox2: the segment bar over the region bar) and
// the top channel's segment bar (Paintbox3), drawn into their pictures.

#include "editor/WaveDisplay.h"

namespace editor {

void DrawBars(WaveDisplay& display);

// PaintBox2's height and the row where the region bar begins, from the two View ticks.
struct BarHeights {
  int BarSplit = 1;
  int Height = 0;
};
BarHeights barHeights(bool selectionBar, bool regionBar);

}  // namespace editor
