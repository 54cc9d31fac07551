#pragma once
// One lane of the waveform: a minimum and a maximum per pixel column over the frames
// of the view, drawn as one connected path.

#include "platform/GdiCanvas.h"

namespace editor {

struct LaneGeometry {
  int ZeroY = 0;      // y0
  double Start = 0;   // s0, for the first sample
  double Lowest = 0;  // sMin, for each column's minimum
  double Highest = 0; // sMax, for each column's maximum
};

// One lane for a mono sample, two for a stereo one.
int laneCount();

// Lane 1 or 2 of the open sample in a picture of the given height.
LaneGeometry laneGeometry(int lane, int height);

// Whether channel-wise commands act on the lane (else it shows as disabled).
bool laneActive(int lane, bool leftChecked, bool rightChecked);

// The lane's path in the canvas's pen colour, across columns 1 .. width-2 of the view
// of the open document; with strokes off only the pen moves to the start. The picture
// is at least 4 x 4.
void drawLane(platform::GdiCanvas& canvas, int lane, int width, int height, bool strokes);

}  // namespace editor
