#pragma once
// The mouse tools of the waveform: the icon hit box, the hover search, what a press and
// a release decide, and the point edits over the document's tables. W and H (the paint
// box's size) come with every call; no widget is read here. The window performs what a
// decision hands back to it (zooms, the segment commands, playing the selection).

#include <cstdint>
#include <functional>
#include <string>

#include "analysis/DocumentHost.h"

namespace editor {

// The tools' numbers, as CurrentTool holds them.
enum Tool : int16_t {
  SelectTool = -2,
  AddTool = 1,
  EnableTool = 2,
  LockTool = 3,
  ZoomTool = 4,
  SilenceReverseTool = 5,
  CopyPasteTool = 6,
  SaveSegmentTool = 7,
};
// Cursors shown over an icon with the lock and the enable tool.
inline constexpr int16_t kLockIconCursor = 8;
inline constexpr int16_t kEnableIconCursor = 9;

// What the window knows at the time of the event.
struct MouseContext {
  int W = 0;
  int H = 0;
  bool FileMenuEnabled = true;
  bool SliderEnabled = true;
  bool DeviceOpen = false;
  bool AddAtCurrentLength = false;
  bool WorkFromTop = false;
  // Status panel 1 reads "Cutting..." or "Loading...".
  bool StatusBusy = false;
};

enum class MouseButton { Left, Right, Middle };

struct MouseEventArgs {
  MouseButton Button = MouseButton::Left;
  bool Shift = false;
  int X = 0;
  int Y = 0;
};

// ---- The icon hit box ----
// x of a point on the screen, unrounded.
double pointScreenX(uint32_t position, int W);
bool inIconColumns(double pointX, int mouseX);
// The strip of a point's icons in its lane: tag 2 the top lane's, else the bottom's.
bool inIconStrip(uint8_t channel, int y, int H);

// ---- Tools ----
// A tool button: CurrentTool and the cursor. The add tool starts without a guide line.
void selectTool(int16_t tool, int W);
// PopupMenu1 opening: the plus-shaped cursor.
void showPrecisionCursor();

// ---- Move ----
// The mouse moved to (x, y); returns status panel 2's text, empty when the move was
// taken no further than the position.
std::string mouseMove(const MouseContext& context, int x, int y);
// Steps 5 to 7 of a move: the icon under (MouseX, y). True when an icon matched.
bool hoverSearch(const MouseContext& context, int y);

// ---- Press ----
enum class PressAction { None, ZoomIn, ZoomOut, DragStarted, SelectAndPlay };
// On SelectAndPlay the window draws the bars, then clicks "Selected".
PressAction mouseDown(const MouseContext& context, const MouseEventArgs& event,
                      analysis::DocumentHost& host);

// ---- Release ----
// The release table, in its order; Ignored when the release is not looked at at all.
enum class ReleaseRow {
  Ignored,
  None,
  PasteIntoSegment,
  CopySegment,
  Reverse,
  Silence,
  SaveSegment,
  ZoomOut,
  ZoomIn,
  Unlock,
  Move,
  Add,
  Enable,
  Disable,
  Lock,
};
ReleaseRow releaseRow(const MouseContext& context, const MouseEventArgs& event);
// Decides, makes the point edit of the row, hands the window's own rows to `perform`,
// then the common tail. Returns the row that applied.
ReleaseRow mouseUp(const MouseContext& context, const MouseEventArgs& event,
                   analysis::DocumentHost& host,
                   const std::function<void(ReleaseRow)>& perform = {});

// The add tool's guide line at (x, y), as a move with that tool draws it.
void showGuideLine(const MouseContext& context, int x, int y);
// The mouse left the waveform for the panel's border: the add tool's guide line goes.
void eraseGuideLine();

// ---- Point edits ----
// A new position from AddLineX, aligned to the lane and kept inside the sample.
int64_t dropPosition(int W);
int64_t alignToLane(int64_t position, uint8_t channel);
int64_t clampToLane(int64_t position, uint8_t channel);
// Returns false when the table is full (nothing changed, FoundOverflow raised).
bool addPoint(const MouseContext& context, analysis::DocumentHost& host);
void movePoint(const MouseContext& context, analysis::DocumentHost& host);
void lockAll();
void unlockAll();

}  // namespace editor
