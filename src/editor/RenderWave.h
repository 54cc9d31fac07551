#pragma once
// The waveform picture: WaveImage rebuilt from the sample when WaveDirty is set (frame,
// background, zero lines, lanes, kept as CleanWaveImage), else restored from
// CleanWaveImage; then the markers (FilterPoints). Nothing is rebuilt while Busy.

#include "editor/WaveDisplay.h"

namespace editor {

RedrawOutcome RenderWave(WaveDisplay& display);

}  // namespace editor
