/*
 * Turns pixel input on the waveform and its bar strip into changes of the document's locators and
 * view. A drop converts an offset to a position, snaps it to a segment point through snapLeft or
 * snapRight, and returns the snapped point's offset. The region bar runs as press, moves, release:
 * regionBarDown starts a page, grab or zoom drag, regionBarMove applies it through settleView, and
 * regionBarUp settles a page and clears the press flags, of which topBarUp also reads
 * RegionDragged.
 */
#include "editor/Locators.h"

#include <algorithm>

#include "analysis/Document.h"
#include "analysis/Tempo.h"
#include "editor/EditState.h"
#include "editor/Player.h"
#include "editor/TransportControl.h"
#include "platform/Rounding.h"

namespace editor {

int RegionBarCursor = 0;

namespace {

constexpr int kZoomCursor = 4;

// Clears the two low bits, so 1027 becomes 1024.
int64_t low4(int64_t value) { return value & ~int64_t(3); }

int64_t position(int index) { return doc::SegmentPoints[size_t(index)].Position; }

// Every index a drop reads stays inside the points in use and the end sentinel.
int boundIndex(int i) { return std::clamp(i, 1, doc::SegmentCount + 1); }

// Halfway between two points, as the unsigned difference of their Positions.
int64_t halfway(int lower, int upper) {
  // The difference is cut to 32 bits and halved downwards: points 1000 and 1101 give 1050.
  return position(lower) + int64_t(uint32_t(position(upper) - position(lower)) / 2);
}

// Returns the point nearest p, the lower one on a tie, kept below RightLocator at a resolution of
// 4. With points 0, 1000, 2000, 3000 and RightLocator 2000, p = 1600 stops the scan at 2 and
// passes the halfway 1500, so i becomes 3; point 2000 then meets the locator, so i falls back to 2
// and 1000 is returned.
int64_t snapLeft(int64_t p) {
  const int last = doc::SegmentCount + 1;
  int i = 0;
  while (i < last && p > position(i) && position(i) < doc::RightLocator) ++i;
  i = boundIndex(i);
  if (p > halfway(i - 1, i)) i = boundIndex(i + 1);
  if (low4(position(i - 1)) >= low4(doc::RightLocator)) i = boundIndex(i - 1);
  return position(i - 1);
}

// The mirror image, scanning down and kept above LeftLocator; a point past SampleSize gives way to
// the end sentinel. With the same points and LeftLocator 0, p = 1400 stops at 1, stays below the
// halfway 1500 and returns 1000.
int64_t snapRight(int64_t p) {
  int i = doc::SegmentCount;
  while (i > 0 && p < position(i) && position(i) > doc::LeftLocator) --i;
  i = boundIndex(i);
  if (p > halfway(i, std::min(i + 1, doc::SegmentCount + 1))) i = boundIndex(i + 1);
  if (low4(position(i)) <= low4(doc::LeftLocator)) i = boundIndex(i + 1);
  if (position(i) > doc::SampleSize) i = doc::SegmentCount + 1;
  return position(i);
}

int64_t frameStep() { return 2 * int64_t(doc::SampleChannels); }

// x on the whole sample's scale of a bar `width` wide.
int64_t barX(int64_t offset, int width) {
  if (doc::SampleSize <= 0) return 0;
  return platform::RoundHalfEven(double(offset) / double(doc::SampleSize) * width);
}

// The bar x back to a position, down to a multiple of `step`.
int64_t barPosition(double x, int width, int64_t step) {
  if (width <= 0) return 0;
  // Division by step truncates: x 100 of 400 over 1002 bytes rounds 250.5 to 250, then to 248 with
  // step 4.
  return platform::RoundHalfEven(x / width * double(doc::SampleSize)) / step * step;
}

// Maps X on the view's scale to its x on the whole sample's scale, both W wide. With size 1000, W
// 500, a view from 200 that is 400 long and X 250, this gives 100 + 100 = 200.
void setZoomCentre(int X, int W) {
  if (doc::SampleSize <= 0) return;
  const double size = double(doc::SampleSize);
  ZoomCentreX = platform::RoundHalfEven<int32_t>(double(doc::ViewLength) / size * X +
                                                 double(doc::ViewStart) / size * W);
}

// The moving end of a zoom drag gives way, so the view keeps at least one frame of four
// bytes inside the sample.
void zoomDragTo(int X, const BarStrip& strip) {
  const int x = std::clamp(X, 0, strip.W1);
  const int64_t at = barPosition(x, strip.W2, 4);
  // Left of the anchor the start moves, else the end; each stops 4 short of the other.
  if (x < RegionZoomAnchor)
    doc::ViewStart = std::max<int64_t>(0, std::min(at, doc::ViewEnd - 4));
  else
    doc::ViewEnd = std::min(doc::SampleSize, std::max(at, doc::ViewStart + 4));
  doc::ViewLength = doc::ViewEnd - doc::ViewStart;
}

// The clamps that follow every move of the view by the region bar.
void settleView(bool zoomDrag) {
  doc::ViewEnd = doc::ViewStart + doc::ViewLength;
  RegionDragged = true;
  if (doc::ViewStart < 0) {
    doc::ViewEnd = doc::ViewLength;
    doc::ViewStart = 0;
  }
  if (doc::ViewEnd > doc::SampleSize) {
    // Overshoot slides the view back: size 1000, start 900 and length 200 become 800 to 1000.
    doc::ViewStart = std::max<int64_t>(0, doc::ViewStart - (doc::ViewEnd - doc::SampleSize));
    doc::ViewEnd = doc::SampleSize;
  }
  if (doc::ViewEnd - doc::ViewStart < 4) doc::ViewStart = std::max<int64_t>(0, doc::ViewEnd - 4);
  // The stereo start drops to a multiple of 4, so the length recomputed next can grow by up to 3.
  if (doc::SampleChannels == 2) doc::ViewStart = low4(doc::ViewStart);
  doc::ViewLength = doc::ViewEnd - doc::ViewStart;
  if (zoomDrag && doc::ViewLength > 0)
    doc::ZoomFactor = double(doc::SampleSize) / double(doc::ViewLength);
  doc::WaveDirty = true;
}

void pageOrGrab(int X, const BarStrip& strip) {
  const int64_t step = frameStep();
  const int64_t startX = barX(doc::ViewStart, strip.W1);
  const int64_t xs = startX / step * step;
  const int64_t xe = barX(doc::ViewEnd, strip.W1) / step * step;
  // Outside the view's span a press pages by one view length; regionBarMove then ignores moves and
  // regionBarUp applies the clamps.
  if (X < xs) {
    doc::ViewStart -= doc::ViewLength;
    ViewPaged = true;
  } else if (X > xe) {
    doc::ViewStart += doc::ViewLength;
    ViewPaged = true;
  } else {
    GrabOffset = int32_t(X - startX / 4 * 4);
  }
}

void startZoomDrag(int X, const BarStrip& strip) {
  RegionZoomDrag = true;
  RegionBarCursor = kZoomCursor;
  const double middle = doc::SampleSize > 0 ? (double(doc::ViewStart) + double(doc::ViewLength) / 2) /
                                                  double(doc::SampleSize) * strip.W2
                                            : 0;
  // The anchor is the view edge away from the press: a press left of the middle anchors the end,
  // so the drag moves the start.
  RegionZoomAnchor = int32_t(X < middle ? barX(doc::ViewEnd, strip.W2) : barX(doc::ViewStart, strip.W2));
}

}  // namespace

int viewOffset(int64_t at, int W) {
  if (doc::ViewLength <= 0) return 0;
  return platform::RoundHalfEven<int>(double(at - doc::ViewStart) / double(doc::ViewLength) * W);
}

int64_t offsetPosition(int offset, int W) {
  if (W <= 0) return doc::ViewStart;
  return platform::RoundHalfEven(double(offset) / W * double(doc::ViewLength) +
                                 double(doc::ViewStart));
}

int dropLeftLocator(int leftEdgeOffset, int W) {
  doc::LeftLocator = snapLeft(offsetPosition(leftEdgeOffset, W));
  return viewOffset(doc::LeftLocator, W);
}

int dropRightLocator(int rightEdgeOffset, int W) {
  doc::RightLocator = snapRight(offsetPosition(rightEdgeOffset, W));
  return viewOffset(doc::RightLocator, W);
}

void finishLocatorDrop(Player& player, TransportControl& transport) {
  analysis::UpdateTempo();
  if (!doc::LoopPlaying) return;
  player.Stop();
  transport.Button20Click();
}

int dragLeftLocatorButton(int left, int mouseX, int waveformLeft) {
  return std::max(left + mouseX, waveformLeft);
}

int dragRightLocatorButton(int left, int mouseX) { return left + mouseX; }

std::optional<LocatorPlacement> ctrlClickPlacement(bool ctrlHeld, bool leftButton, int offset,
                                                   int y, int barStripBottom) {
  if (!doc::FileLoaded || !ctrlHeld || y <= barStripBottom) return std::nullopt;
  return LocatorPlacement{leftButton, offset};
}

void regionBarDown(bool leftHeld, bool rightHeld, int X, int Y, const BarStrip& strip) {
  if (leftHeld == rightHeld || !doc::FileLoaded) return;
  // With the selection bar shown, the strip's upper half is left to the segment-bar click taken on
  // release.
  if (strip.selectionBar && Y <= strip.H2 / 2) return;
  RegionBarPressed = true;
  ViewPaged = false;
  if (leftHeld)
    pageOrGrab(X, strip);
  else
    startZoomDrag(X, strip);
}

bool regionBarMove(int X, const BarStrip& strip) {
  MouseX = X;
  MouseMoved = true;
  if (!RegionBarPressed || ViewPaged) return false;
  if (RegionZoomDrag) {
    zoomDragTo(X, strip);
  } else {
    const int64_t step = frameStep();
    doc::ViewStart = barPosition(X - GrabOffset, strip.W1, step);
  }
  settleView(RegionZoomDrag);
  return true;
}

BarRelease regionBarUp(bool leftButton, int X, const BarStrip& strip) {
  BarRelease release;
  if (!doc::FileLoaded) return release;
  // A release with no press, drag or paging counts as a click on the segment bar.
  if (!RegionBarPressed && !RegionDragged && !ViewPaged && strip.selectionBar) {
    doc::SelectedChannel = 1;
    setZoomCentre(X, strip.W1);
    release.command = leftButton ? BarCommand::ZoomToSegment : BarCommand::ZoomWhole;
  } else if (RegionBarPressed && ViewPaged) {
    settleView(false);
    release.viewChanged = true;
  }
  RegionBarCursor = 0;
  RegionDragged = RegionBarPressed = ViewPaged = false;
  RegionZoomDrag = false;
  return release;
}

BarCommand topBarUp(bool leftButton, int X, int W) {
  BarCommand command = BarCommand::None;
  // The click is skipped while RegionDragged, which settleView sets, is still set.
  if (!RegionDragged) {
    doc::SelectedChannel = 2;
    setZoomCentre(X, W);
    if (doc::FileLoaded) command = leftButton ? BarCommand::ZoomToSegment : BarCommand::ZoomWhole;
  }
  RegionDragged = false;
  return command;
}

}  // namespace editor
