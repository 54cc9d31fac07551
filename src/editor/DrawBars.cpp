/*
 * Draws the segment and region bars into their two pictures. DrawBars sizes both pictures, then
 * paints the segment bars with the selected segment and the region bar, each only while its View
 * tick is set. barHeights gives the strip's layout for those same ticks. A flag on the display
 * makes a nested DrawBars return at once.
 */
#include "editor/DrawBars.h"

#include <algorithm>

#include "analysis/Document.h"
#include "editor/WaveGeometry.h"
#include "platform/GdiCanvas.h"

namespace editor {

namespace {

// Holds the flag set for its own lifetime, so a DrawBars reached again while drawing returns
// early. The destructor clears the flag on every way out.
class BarGuard {
 public:
  explicit BarGuard(bool& flag) : flag_(flag) { flag_ = true; }
  ~BarGuard() { flag_ = false; }
  BarGuard(const BarGuard&) = delete;
  BarGuard& operator=(const BarGuard&) = delete;

 private:
  bool& flag_;
};

void drawSelection(platform::GdiCanvas& canvas, const WaveDisplay& display) {
  // The selection is first cut to the visible part of the view and only then scaled to columns.
  const int64_t s = std::max(doc::SelectedStart, doc::ViewStart);
  const int64_t e = std::min(doc::SelectedEnd, doc::ViewEnd);
  if (s > e) return;  // the segment lies outside the view
  const int width = clampedSize(display.Width);
  canvas.setBrushColour(waveColour(display, SelectedSegmentColour));
  canvas.rectangle(scaledX(s - doc::ViewStart, doc::ViewLength, width), 0,
                   scaledX(e - doc::ViewStart, doc::ViewLength, width), display.BarSplit);
}

void drawSegmentBars(platform::GdiCanvas& bar, platform::GdiCanvas& top,
                     const WaveDisplay& display) {
  bar.setBrushColour(waveColour(display, SegmentBarColour));
  bar.rectangle(0, 0, clampedSize(display.BarWidth), display.BarSplit);
  top.setBrushColour(waveColour(display, SegmentBarColour));
  top.rectangle(0, 0, clampedSize(display.TopBarWidth), display.BarSplit);
  if (!doc::SegmentSelected) return;
  // On a stereo sample with SoloLeft the selection is drawn on the top channel's bar instead of
  // the strip.
  const bool onTop = doc::SampleChannels == 2 && doc::SoloLeft;
  drawSelection(onTop ? top : bar, display);
}

void drawRegionBar(platform::GdiCanvas& bar, const WaveDisplay& display) {
  const int width = clampedSize(display.Width);
  const int right = clampedSize(display.BarWidth);
  const int bottom = clampedSize(display.BarHeight);
  const int top = display.BarSplit - 1;
  bar.setBrushColour(waveColour(display, RegionBarColour));
  bar.rectangle(0, top, right, bottom);
  if (!doc::FileLoaded) return;
  bar.setBrushColour(waveColour(display, RegionColour));
  // The visible range is scaled against the whole sample's length, so the region shows where the
  // view sits in the file.
  bar.rectangle(scaledX(doc::ViewStart, doc::SampleSize, width), top,
                scaledX(doc::ViewEnd, doc::SampleSize, width), bottom);
}

}  // namespace

void DrawBars(WaveDisplay& display) {
  if (display.DrawingBars) return;
  const BarGuard guard(display.DrawingBars);
  sizePicture(display.PaintBox2Image, display.BarWidth, display.BarHeight);
  sizePicture(display.Paintbox3Image, display.TopBarWidth, display.TopBarHeight);
  platform::GdiCanvas bar(display.PaintBox2Image);
  platform::GdiCanvas top(display.Paintbox3Image);
  if (display.SelectionBarChecked) drawSegmentBars(bar, top, display);
  if (display.RegionBarChecked) drawRegionBar(bar, display);
}

BarHeights barHeights(bool selectionBar, bool regionBar) {
  // With both bars the region bar's first row lies on the segment bar's bottom outline.
  if (selectionBar && regionBar) return {9, 17};
  // Example: the segment bar alone gives split 9 and height 9; the region bar alone starts at row
  // 1 of a 9-row strip.
  if (selectionBar) return {9, 9};
  if (regionBar) return {1, 9};
  return {1, 0};
}

}  // namespace editor
