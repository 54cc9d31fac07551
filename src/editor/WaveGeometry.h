#pragma once
// Positions and sizes shared by the waveform and the bars.

#include <QColor>
#include <QImage>

#include <cstdint>
#include <optional>

#include "editor/WaveDisplay.h"
#include "platform/GdiCanvas.h"

namespace editor {

// The smallest picture drawn; below 4 x 4 only the frame colour shows.
inline constexpr int kSmallestPicture = 4;

// A size from the layout; toolbars can push it below zero.
inline int clampedSize(int size) { return size > 0 ? size : 0; }

// Resizes the picture to width x height (Format_RGB32), white like a fresh paint box
// when it had to be made anew; a zero size gives a null picture.
void sizePicture(QImage& picture, int width, int height);

// Round(offset / length * width), for the bars: an empty length gives 0, and far-off
// values are held just outside [0, width] so the canvas never sees a huge coordinate.
int scaledX(int64_t offset, int64_t length, int width);

// x(p) of a point's cut line and icon, or nothing when it lies outside -15..width
// (then neither icon nor line could touch the picture) or the view is empty.
std::optional<int> pointX(uint32_t position, int width);

QColor waveColour(const WaveDisplay& display, WaveColour role);

// A line at y across the inside of the frame, x = 1 .. width-2, in the pen colour.
void drawAcross(platform::GdiCanvas& canvas, int y, int width);

}  // namespace editor
