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
