#pragma once
// The Preferences window's colour preview: a sine wave in the waveform colour over the
// background, four cut lines and the zero line, as the display would draw them.

#include <QImage>

#include "editor/Settings.h"

namespace editor {

// PreviewImage sized to width × height and drawn in colours.
void updcol(QImage& PreviewImage, int width, int height, const WaveColourTable& colours);

}  // namespace editor
