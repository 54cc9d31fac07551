#pragma once
// The main window's edit state that is not the document: where the mouse is, which
// tool is chosen, what a drag or a key step is in the middle of. Main thread only.

#include <cstdint>

namespace editor {

// ---- View ----
// The x of the last click, on the whole-sample scale; the centre of Zoom In and Out.
extern int32_t ZoomCentreX;

// ---- Mouse tools ----
extern int32_t MouseX;  // clamped to 1 .. W - 1
extern int32_t MouseY;
extern int32_t ClickY;
extern int16_t CurrentTool;  // -2 select, 1 .. 7 the other tools
extern int32_t DragIndex;    // FoundPoints index of the hovered icon's point, 0 none
extern bool Hovering;
extern bool Dragging;
extern bool MouseMoved;
extern bool ShiftZoomed;
// The cursor Paintbox1 shows, kept here and set on the widget, never read back from it:
// a tool's (kArrowCursor, 1 .. 9), the move cursor over an icon, or the precision cursor.
inline constexpr int16_t kArrowCursor = -2;
inline constexpr int16_t kPrecisionCursor = -3;
inline constexpr int16_t kMoveCursor = -14;
extern int16_t ShownCursor;
// The guide line of the add tool or the moving line of a drag, a line from row FirstRow
// to row LastRow (that end left out, as every line), drawn over the picture until the
// next redraw; in the "Cut Line" colour or in red.
struct PaintLine {
  bool Shown = false;
  int32_t X = 0;
  int32_t FirstRow = 0;
  int32_t LastRow = 0;
  bool CutLineColour = false;
};
extern PaintLine MovingLine;
// The pen is red after a load and after an add, "Cut Line" once a guide line was drawn.
extern bool PenCutLine;
// The x of the dragged point whose own cut line is hidden while DragLineShown is set.
extern int32_t DraggedLineX;
// The tick of "Add At Current Length": new points take Threshold + 10 as strength.
extern bool AddAtCurrentLength;

// ---- Locators and bars ----
extern bool LocatorDragging;
extern bool CtrlDown;
extern bool RegionBarPressed;
extern bool ViewPaged;
extern bool RegionDragged;
extern int32_t GrabOffset;
extern bool RegionZoomDrag;
extern int32_t RegionZoomAnchor;

// ---- Keys ----
extern int32_t KeySegmentIndex;

// Back to the start values, as a new window has them.
void resetEditState();

}  // namespace editor
