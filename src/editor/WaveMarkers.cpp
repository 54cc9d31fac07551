/*
 * Rebuilds the list of points in use and draws their marks over the waveform. FilterPoints runs
 * drawMarkers unless Busy. drawMarkers clears SegmentPoints and rebuilds it, then paints the
 * disabled icons, the icons and cut lines of the points in use, and, for a loaded stereo file, the
 * divider between the lanes. PointsReplaced is cleared whether or not Busy. The overflow warning
 * is due once for each FoundOverflowRaises value the display has not yet warned about.
 */
#include "editor/WaveMarkers.h"

#include <algorithm>

#include "analysis/Document.h"
#include "analysis/Sensitivity.h"
#include "editor/WaveGeometry.h"
#include "platform/GdiCanvas.h"

namespace editor {

namespace {

constexpr int kDisabledIconLift = 15;

// Mono, or stereo edited as one: cut lines then span the whole height.
bool editedAsOne() { return doc::SampleChannels != 2 || doc::StereoLinked; }

// Found points the filter dropped that are disabled: a disabled point is used only when
// locked, so these are the ones neither used nor locked.
void drawDisabledIcons(platform::GdiCanvas& canvas, const WaveDisplay& display, int width,
                       int height) {
  if (!doc::FileLoaded || !display.ShowDisabledIcons) return;
  // A negative count draws nothing and a count past the table stops at its end; entries start at
  // 1.
  const int32_t last = std::clamp<int32_t>(doc::FoundCount, 0, doc::kMaxPoints);
  for (int32_t i = 1; i <= last; ++i) {
    const doc::TPointRecord& point = doc::FoundPoints[size_t(i)];
    if (point.Enabled != 0 || point.Locked != 0) continue;
    // The icon sits 15 pixels above its lane's bottom: top lane at height 200 gives y = 85.
    if (const std::optional<int> x = pointX(point.Position, width))
      canvas.draw(display.Image3, *x, height / laneDivisor(point.Channel) - kDisabledIconLift);
  }
}

const QImage* iconOf(const doc::TPointRecord& point, const WaveDisplay& display) {
  // A locked point shows the lock icon or nothing, never the sample icon.
  if (point.Locked != 0) return display.ShowLockIcons ? &display.Image2 : nullptr;
  return display.ShowSampleIcons ? &display.Image1 : nullptr;
}

void drawCutLine(platform::GdiCanvas& canvas, int x, uint8_t channelTag, int height) {
  // Split stereo: a top-lane line runs from y 1 to height/2, any other from height/2 to height-2;
  // at height 200, 1..100 and 100..198.
  const bool top = laneDivisor(channelTag) == 2;
  canvas.moveTo(x, editedAsOne() || top ? 1 : height / 2);
  canvas.lineTo(x, editedAsOne() || !top ? height - 2 : height / 2);
}

void drawPointsInUse(platform::GdiCanvas& canvas, const WaveDisplay& display, int width,
                     int height) {
  for (int32_t i = 1; i <= doc::SegmentCount; ++i) {
    const doc::TPointRecord& point = doc::SegmentPoints[size_t(i)];
    // Points exactly at either end of the view get no mark.
    if (int64_t(point.Position) <= doc::ViewStart || int64_t(point.Position) >= doc::ViewEnd)
      continue;
    const std::optional<int> x = pointX(point.Position, width);
    if (!x) continue;
    // The icon rests one pixel above its lane's bottom: a 15-high icon in the top lane at height
    // 200 goes at y = 84.
    if (const QImage* icon = iconOf(point, display))
      canvas.draw(*icon, *x, height / laneDivisor(point.Channel) - icon->height() - 1);
    drawCutLine(canvas, *x, point.Channel, height);
  }
}

void drawMarkers(WaveDisplay& display) {
  // The list is rebuilt before the size check, so SegmentPoints follows the filter even when
  // nothing is drawn.
  doc::SegmentCount = 0;
  doc::AnalysisPending = false;
  if (doc::FoundCount > doc::kMaxPoints) doc::raiseFoundOverflow();
  analysis::rebuildSegmentPoints();  // walks no further than the table's 8192 points

  const int width = clampedSize(display.Width);
  const int height = clampedSize(display.Height);
  if (width < kSmallestPicture || height < kSmallestPicture) return;
  platform::GdiCanvas canvas(display.WaveImage);
  // Disabled icons and cut lines share this pen; the divider changes it afterwards.
  canvas.setPenColour(waveColour(display, CutLineColour));
  drawDisabledIcons(canvas, display, width, height);
  drawPointsInUse(canvas, display, width, height);
  if (doc::SampleChannels == 2 && doc::FileLoaded) {
    canvas.setPenColour(waveColour(display, ZeroLineColour));
    drawAcross(canvas, height / 2, width);
  }
}

// Once for each time FoundOverflow went from clear to set, not at every redraw.
bool overflowWarningDue(WaveDisplay& display) {
  if (!doc::FoundOverflow) return false;
  const uint32_t raises = doc::FoundOverflowRaises;
  // Count 3 after a warning at 3 gives false; count 4 gives true and stores 4.
  if (raises == display.WarnedOverflowRaises) return false;
  display.WarnedOverflowRaises = raises;
  return true;
}

}  // namespace

RedrawOutcome FilterPoints(WaveDisplay& display) {
  if (!doc::Busy) drawMarkers(display);
  doc::PointsReplaced = false;
  return {overflowWarningDue(display)};
}

}  // namespace editor
