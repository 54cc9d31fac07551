/*
 * Defines the edit-state globals with their start values. resetEditState assigns the same values
 * again, so a start value changed in one place must be changed in the other as well.
 */
#include "editor/EditState.h"

namespace editor {

int32_t ZoomCentreX = 0;

// MouseX starts at 1, the lowest value of its clamped range; the tool and the cursor start as
// select and the arrow.
int32_t MouseX = 1;
int32_t MouseY = 0;
int32_t ClickY = 0;
int16_t CurrentTool = -2;
int32_t DragIndex = 0;
bool Hovering = false;
bool Dragging = false;
bool MouseMoved = false;
bool ShiftZoomed = false;
int16_t ShownCursor = kArrowCursor;
PaintLine MovingLine{};
bool PenCutLine = false;
int32_t DraggedLineX = 0;

bool LocatorDragging = false;
bool CtrlDown = false;
bool RegionBarPressed = false;
bool ViewPaged = false;
bool RegionDragged = false;
int32_t GrabOffset = 0;
bool RegionZoomDrag = false;
int32_t RegionZoomAnchor = 0;

int32_t KeySegmentIndex = 0;

void resetEditState() {
  ZoomCentreX = 0;
  MouseX = 1;
  MouseY = 0;
  ClickY = 0;
  CurrentTool = -2;
  DragIndex = 0;
  Hovering = Dragging = MouseMoved = ShiftZoomed = false;
  ShownCursor = kArrowCursor;
  MovingLine = PaintLine{};
  PenCutLine = false;
  DraggedLineX = 0;
  LocatorDragging = CtrlDown = RegionBarPressed = ViewPaged = RegionDragged = false;
  GrabOffset = 0;
  RegionZoomDrag = false;
  RegionZoomAnchor = 0;
  KeySegmentIndex = 0;
}

}  // namespace editor
