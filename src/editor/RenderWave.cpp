/*
 * Builds the waveform picture and keeps a clean copy of it. RenderWave rebuilds through rescan
 * only when the document is not busy and WaveDirty is set; otherwise it copies CleanWaveImage
 * back. Because of that copy, the markers FilterPoints draws afterwards never reach the kept
 * picture. rescan clears WaveDirty once the picture is stored.
 */
#include "editor/RenderWave.h"

#include "analysis/Document.h"
#include "editor/WaveGeometry.h"
#include "editor/WaveLane.h"
#include "editor/WaveMarkers.h"
#include "platform/GdiCanvas.h"

namespace editor {

namespace {

void drawWaveform(platform::GdiCanvas& canvas, const WaveDisplay& display, int width, int height) {
  // The zero lines of every lane are drawn before any lane, so lane strokes cover them where they
  // cross.
  canvas.setPenColour(waveColour(display, ZeroLineColour));
  for (int lane = 1; lane <= laneCount(); ++lane)
    drawAcross(canvas, laneGeometry(lane, height).ZeroY, width);
  for (int lane = 1; lane <= laneCount(); ++lane) {
    const bool active =
        laneActive(lane, display.LeftChannelChecked, display.RightChannelChecked);
    canvas.setPenColour(waveColour(display, active ? WaveformColour : DisabledChannelColour));
    drawLane(canvas, lane, width, height, display.SliderEnabled);
  }
}

void rescan(WaveDisplay& display) {
  const int width = clampedSize(display.Width);
  const int height = clampedSize(display.Height);
  sizePicture(display.WaveImage, width, height);
  // A picture under kSmallestPicture on either side is only filled black, yet it is still stored
  // as the clean copy and clears WaveDirty.
  if (width < kSmallestPicture || height < kSmallestPicture) {
    display.WaveImage.fill(Qt::black);
  } else {
    platform::GdiCanvas canvas(display.WaveImage);
    canvas.setBrushColour(doc::FileLoaded ? waveColour(display, BackgroundColour)
                                          : display.ButtonFace);
    canvas.rectangle(0, 0, width, height);  // black frame, background inside
    if (doc::FileLoaded) drawWaveform(canvas, display, width, height);
  }
  doc::WaveDirty = false;
  display.CleanWaveImage = display.WaveImage;
}

}  // namespace

RedrawOutcome RenderWave(WaveDisplay& display) {
  if (!doc::Busy) {
    if (doc::WaveDirty)
      rescan(display);
    else
      display.WaveImage = display.CleanWaveImage;
  }
  return FilterPoints(display);
}

}  // namespace editor
