#pragma once
// The loop region's two locators and the bar strip under the waveform as a control:
// dropping "L" and "R" onto the nearest point in use, their drag bounds and Ctrl+click,
// the segment-bar click and the region bar's paging, grab and zoom drag. Widths are
// passed in (W: the waveform's, W2: the bar strip's); no widget is read here. Offsets
// are pixels from the waveform's left edge.

#include <cstdint>
#include <optional>

namespace editor {

class Player;
class TransportControl;

// ---- Locator buttons ----

// x of a position on the view's scale, halves to even.
int viewOffset(int64_t position, int W);
// The position under an offset, halves to even.
int64_t offsetPosition(int offset, int W);

// The drops: the locator snaps to the nearest point in use, never past the other one.
// They set LeftLocator / RightLocator and return the button's new offset (left edge for
// "L", right edge for "R").
int dropLeftLocator(int leftEdgeOffset, int W);
int dropRightLocator(int rightEdgeOffset, int W);
// What every drop ends with: the tempo, and a playing loop restarted over the new region.
void finishLocatorDrop(Player& player, TransportControl& transport);

// A locator button's new Left while dragged, X being the mouse inside the button. "L"
// stops at the waveform's left edge while the mouse is left of it.
int dragLeftLocatorButton(int left, int mouseX, int waveformLeft);
int dragRightLocatorButton(int left, int mouseX);

// A Ctrl+click on the work area below the bar strip: which locator, and the offset to
// drop its button at. Ctrl comes from the click's own modifiers.
struct LocatorPlacement {
  bool left = true;
  int offset = 0;
};
std::optional<LocatorPlacement> ctrlClickPlacement(bool ctrlHeld, bool leftButton, int offset,
                                                   int y, int barStripBottom);

// ---- The bar strip ----

struct BarStrip {
  int W1 = 0;  // the waveform's width
  int W2 = 0;  // the bar strip's width
  int H2 = 0;  // the bar strip's height
  bool selectionBar = true;  // "Selection Bar" ticked
};

enum class BarCommand { None, ZoomToSegment, ZoomWhole };

// The zoom drag's cursor, shown on the bar strip while it lasts: 4, else 0 the default.
extern int RegionBarCursor;

// A press: acts on the region bar with exactly one of the two buttons held.
void regionBarDown(bool leftHeld, bool rightHeld, int X, int Y, const BarStrip& strip);
// A move over the strip: true when the view changed (redraw, buttons, panel 3 on a zoom drag).
bool regionBarMove(int X, const BarStrip& strip);
// The release: true when a paging press changed the view; `command` is the segment-bar
// click's zoom, for the window to run. Ends the press.
struct BarRelease {
  bool viewChanged = false;
  BarCommand command = BarCommand::None;
};
BarRelease regionBarUp(bool leftButton, int X, const BarStrip& strip);
// The strip above the waveform: the top lane's segment-bar click.
BarCommand topBarUp(bool leftButton, int X, int W);

}  // namespace editor
