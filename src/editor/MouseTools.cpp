/*
 * Turns mouse moves, presses and releases over the waveform into hover state, tool decisions and
 * edits of the found-point table. Shared globals tie the calls together. A move runs the hover
 * search, which sets DragIndex, Hovering and ShownCursor. A press reads them to start a drag or to
 * select and play a segment. A release picks one row of releaseRow's ordered table, and mouseUp
 * makes the point edit or hands the row to the window, then clears the drag state. Found points
 * sit at indices 1..FoundCount sorted by position, so index 0 means no point.
 */
#include "editor/MouseTools.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "analysis/Document.h"
#include "analysis/PointsUndo.h"
#include "editor/EditState.h"
#include "editor/FoundTable.h"
#include "editor/SegmentEdits.h"
#include "platform/Rounding.h"

namespace editor {

namespace {

using doc::FoundPoints;
using doc::TPointRecord;

// Only unlinked stereo has two lanes; mono and linked stereo draw and place points in one lane.
bool twoLanes() { return doc::SampleChannels == 2 && !doc::StereoLinked; }

// Clamped to 0..kMaxPoints so every loop and index check stays inside the table even when the
// counter is out of range.
int32_t foundCount() { return std::clamp<int32_t>(doc::FoundCount, 0, doc::kMaxPoints); }

// Index 0 is never a point, so a DragIndex of 0 means nothing is under the mouse.
bool validPointIndex(int32_t index) { return index >= 1 && index <= foundCount(); }
// Segment points are read up to index segmentCount() + 1, the end point after the last segment.
int32_t segmentCount() { return std::clamp<int32_t>(doc::SegmentCount, 0, doc::kMaxPoints); }

// The lock and enable tools look for their icons in the top strip with "Work from top".
bool inFlagIconStrip(const MouseContext& context, uint8_t channel, int y) {
  // With Work from top, every flag icon lies in the top 15 rows, whatever the point's lane.
  if (context.WorkFromTop) return y < 15;
  return inIconStrip(channel, y, context.H);
}

// Hit test for flagged icons: the point's 16 icon columns and the flag strip, taking x from the
// clamped MouseX.
bool underMouse(const MouseContext& context, const TPointRecord& point, int y) {
  return inIconColumns(pointScreenX(point.Position, context.W), MouseX) &&
         inFlagIconStrip(context, point.Channel, y);
}

// The rows of a line in a lane: the whole height less the frame for one lane, else the
// bottom lane for tag 1 and the top lane for tag 2.
void placeLine(PaintLine& line, int x, int H, bool bottomLane, bool cutLineColour) {
  line.Shown = true;
  line.X = x;
  line.CutLineColour = cutLineColour;
  if (!twoLanes()) {
    line.FirstRow = 0;
    line.LastRow = H - 2;
    return;
  }
  // Example with H = 200: one lane spans rows 0..198; with two lanes the bottom lane is rows
  // 101..200 and the top lane rows 0..100.
  line.FirstRow = bottomLane ? H / 2 + 1 : 0;
  line.LastRow = bottomLane ? H : H / 2;
}

void drawDragLine(const MouseContext& context, int x) {
  if (!validPointIndex(DragIndex)) return;
  const TPointRecord& point = FoundPoints[size_t(DragIndex)];
  // On the first move of a drag, the point's old screen x is stored once in DraggedLineX; later
  // moves only follow the mouse.
  if (!doc::DragLineShown) {
    DraggedLineX = platform::RoundHalfEven<int32_t>(pointScreenX(point.Position, context.W));
    doc::DragLineShown = true;
  }
  // x is the raw mouse x, not MouseX, so it can leave the box; releaseRow accepts a move only for
  // AddLineX in -1..W+1.
  doc::AddLineX = x;
  placeLine(MovingLine, x, context.H, point.Channel == 1, PenCutLine);
}

void drawGuideLine(const MouseContext& context, int x, int y) {
  // The line goes in the bottom lane when y is below the middle, the same split addPoint uses for
  // its channel.
  PenCutLine = true;
  doc::AddLineX = x;
  placeLine(MovingLine, x, context.H, y > context.H / 2, true);
}

void showToolCursor() { ShownCursor = CurrentTool; }

// Step 5: the points in use whose icon columns hold the mouse, and among the found
// points of the same position the one whose strip holds y. The found table is sorted by
// position, so the records of one position lie together.
bool searchPointsInUse(const MouseContext& context, int y) {
  // The range covers records 1..foundCount() and leaves out the end sentinel.
  const auto first = FoundPoints.begin() + 1;
  const auto last = first + foundCount();
  // Segments are checked from the end point down, so the match with the highest segment index
  // wins.
  for (int32_t s = segmentCount() + 1; s >= 1; --s) {
    const uint32_t position = doc::SegmentPoints[size_t(s)].Position;
    if (!inIconColumns(pointScreenX(position, context.W), MouseX)) continue;
    // These bounds give the run of found records whose position equals this segment point exactly.
    const auto begin = std::lower_bound(
        first, last, position,
        [](const TPointRecord& point, uint32_t at) { return point.Position < at; });
    auto end = std::upper_bound(
        begin, last, position,
        [](uint32_t at, const TPointRecord& point) { return at < point.Position; });
    // The run is walked backward, so the highest index whose strip holds y wins.
    while (end != begin) {
      --end;
      if (!inIconStrip(end->Channel, y, context.H)) continue;
      DragIndex = int32_t(end - FoundPoints.begin());
      if (CurrentTool == EnableTool)
        ShownCursor = kEnableIconCursor;
      else if (CurrentTool == LockTool)
        ShownCursor = kLockIconCursor;
      else
        ShownCursor = kMoveCursor;
      Hovering = true;
      return true;
    }
  }
  // With no match, the tool's own cursor comes back and the hover and drag flags are cleared.
  Hovering = false;
  showToolCursor();
  Dragging = false;
  return false;
}

// Steps 6 and 7: a locked (lock tool) or disabled (enable tool) point under the mouse.
int32_t searchFlaggedIcon(const MouseContext& context, int y, bool locked) {
  // The scan runs backward, so the highest index wins where icons overlap; the flag is Locked for
  // the lock tool and Enabled == 0 for the enable tool.
  for (int32_t i = foundCount(); i >= 1; --i) {
    const TPointRecord& point = FoundPoints[size_t(i)];
    const bool flagged = locked ? point.Locked != 0 : point.Enabled == 0;
    if (flagged && underMouse(context, point, y)) return i;
  }
  return 0;
}

std::string panelTwoText(const MouseContext& context, bool overIcon) {
  if (overIcon && validPointIndex(DragIndex)) {
    // Example: position 4000 in stereo gives 4000 / 8 = 500 and shows "p: 1000".
    const int64_t frame = FoundPoints[size_t(DragIndex)].Position / (4 * doc::SampleChannels);
    return "p: " + std::to_string(frame * 2);
  }
  // The max keeps the divisor at 1 or more when the bits per sample are under 8. Example: W =
  // 1000, MouseX = 250, ViewLength = 40000, ViewStart = 0 and 16-bit stereo give offset 10000,
  // frame 4 bytes, "s: 2500".
  const int64_t frameBytes = std::max<int64_t>(1, doc::SampleBits / 8 * doc::SampleChannels);
  const int64_t offset = platform::RoundHalfEven<int64_t>(
      double(MouseX) / context.W * double(doc::ViewLength) + double(doc::ViewStart));
  return "s: " + std::to_string(offset / frameBytes);
}

// ---- Undo records ----

void recordUndo(uint8_t code, int32_t index, analysis::DocumentHost& host) {
  analysis::recordPointUndo(code, index, host);
}

// code is the undo code passed to recordPointUndo; -1 in enabled or locked keeps that byte.
struct FlagEdit {
  uint8_t code;
  int enabled;  // the new byte, or -1 to keep it
  int locked;
};

void editFlags(const FlagEdit& edit, analysis::DocumentHost& host) {
  if (!validPointIndex(DragIndex)) return;
  TPointRecord& point = FoundPoints[size_t(DragIndex)];
  // The old bytes are stored in the document's undo fields before the change and before the undo
  // record is made.
  doc::UndoPointEnabled = point.Enabled;
  doc::UndoPointLocked = point.Locked;
  if (edit.enabled >= 0) point.Enabled = uint8_t(edit.enabled);
  if (edit.locked >= 0) point.Locked = uint8_t(edit.locked);
  recordUndo(edit.code, DragIndex, host);
}

// The common end of every release that is looked at: drag and hover state cleared, the moving line
// hidden, the wave redrawn, then WaveDirty cleared.
void releaseTail(analysis::DocumentHost& host) {
  doc::DragLineShown = false;
  MouseMoved = false;
  Dragging = false;
  Hovering = false;
  // The redraw copies the picture over every line drawn since.
  MovingLine.Shown = false;
  host.RenderWave();
  doc::WaveDirty = false;
}

// A move or an add shifts indices: the hover is found again on the next move.
void forgetHover() {
  // Without this reset, the next press could use a stale DragIndex that now names another record.
  DragIndex = 0;
  showToolCursor();
}

}  // namespace

double pointScreenX(uint32_t position, int W) {
  // With an empty view the result is NaN; every comparison with NaN is false, so no icon column
  // ever matches.
  if (doc::ViewLength <= 0) return std::numeric_limits<double>::quiet_NaN();
  // Example: ViewStart 1000, ViewLength 4000, W = 800 and position 3000 give 2000 / 4000 * 800 =
  // 400.
  return (double(position) - double(doc::ViewStart)) / double(doc::ViewLength) * W;
}

bool inIconColumns(double pointX, int mouseX) {
  // Example: for pointX = 100.0, mouse columns 100..115 hit, which is 16 columns.
  return pointX - 1 < mouseX && mouseX <= pointX + 15;
}

bool inIconStrip(uint8_t channel, int y, int H) {
  // Example with H = 200: the top lane's strip is rows 86..99 and the bottom strip rows 186 and
  // down; any tag other than 2 uses the bottom strip.
  if (channel == 2) return H / 2 - 15 < y && y < H / 2;
  return H - 15 < y;
}

void selectTool(int16_t tool, int W) {
  CurrentTool = tool;
  ShownCursor = tool;
  doc::LockIconHover = doc::DisabledIconHover = false;
  // During a drag the moving line is left for the release to clear.
  if (Dragging) return;
  MovingLine.Shown = false;
  // W + 1 lies right of the box, so the add tool shows no guide line until the mouse moves.
  if (tool == AddTool) doc::AddLineX = W + 1;
}

void showPrecisionCursor() { ShownCursor = kPrecisionCursor; }

bool hoverSearch(const MouseContext& context, int y) {
  DragIndex = 0;
  doc::LockIconHover = doc::DisabledIconHover = false;
  // The in-use search runs first; the flag searches below can override DragIndex. With the lock
  // tool, Hovering ends up true only over a locked icon, even when the first search matched.
  bool matched = searchPointsInUse(context, y);
  if (CurrentTool == LockTool) {
    const int32_t locked = searchFlaggedIcon(context, y, true);
    if (locked) DragIndex = locked;
    Hovering = doc::LockIconHover = locked != 0;
  }
  if (CurrentTool == EnableTool) {
    const int32_t disabled = searchFlaggedIcon(context, y, false);
    if (disabled) {
      DragIndex = disabled;
      ShownCursor = kEnableIconCursor;
      matched = true;
    }
    Hovering = doc::DisabledIconHover = disabled != 0;
  }
  return matched;
}

std::string mouseMove(const MouseContext& context, int x, int y) {
  MouseY = y;
  // Example with W = 800: x = -5 gives MouseX 1, and x = 900 gives 799. The position is stored
  // even when the move goes no further.
  MouseX = std::max(1, std::min(x, context.W - 1));
  if (!context.FileMenuEnabled || !context.SliderEnabled || !doc::FileLoaded) return {};
  MouseMoved = true;
  bool overIcon = false;
  // Only the hover search can set overIcon; a drag or the add tool's guide line skips it.
  if (Dragging)
    drawDragLine(context, x);
  else if (CurrentTool == AddTool && !context.StatusBusy)
    drawGuideLine(context, x, y);
  else
    overIcon = hoverSearch(context, y);
  return panelTwoText(context, overIcon);
}

// ---- Press ----

namespace {

bool maySelectAndPlay(const MouseContext& context, const MouseEventArgs& event) {
  if (doc::CurrentFile.empty() || event.Button != MouseButton::Left) return false;
  if (CurrentTool == ZoomTool || CurrentTool == SilenceReverseTool ||
      CurrentTool == CopyPasteTool || CurrentTool == AddTool)
    return false;
  // The press is refused over an icon, during a drag, or with the output device closed.
  if (Hovering || Dragging || !context.DeviceOpen) return false;
  return ShownCursor != kLockIconCursor && ShownCursor != kEnableIconCursor;
}

void selectSegment(analysis::DocumentHost& host) {
  // The cursor timer and playback are stopped before the new selection is set.
  host.setCursorTimerInterval(5);
  host.stopCursorTimer();
  doc::SelectedIndex = doc::SelectedIndexSaved;
  KeySegmentIndex = doc::SelectedIndex;
  doc::LoopPlaying = false;
  doc::CursorRunning = false;
  host.stopPlayback();

  host.setCommandEnabled("SaveSelectItem", true);
  doc::SegmentSelected = true;
  const int32_t end = segmentCount() + 1;
  const TPointRecord& start = doc::SegmentPoints[size_t(doc::SelectedIndex) - 1];
  doc::SelectedStart = start.Position;
  int32_t i = doc::SelectedIndex;
  while (i < end && doc::SegmentPoints[size_t(i)].Channel != start.Channel) ++i;
  doc::SelectedEnd = doc::SegmentPoints[size_t(i)].Position;

  host.setCommandEnabled("button4", true);
  doc::SoloLeft = doc::SelectedChannel == 2;
}

}  // namespace

PressAction mouseDown(const MouseContext& context, const MouseEventArgs& event,
                      analysis::DocumentHost& host) {
  if (!doc::FileLoaded) return PressAction::None;
  if (!context.SliderEnabled || !context.FileMenuEnabled) return PressAction::None;
  // With two lanes, the top half selects tag 2.
  doc::SelectedChannel = twoLanes() && event.Y < context.H / 2 ? 2 : 1;
  MouseMoved = false;
  doc::AddLineX = event.X;
  const double size = double(doc::SampleSize);
  // The sample position under the mouse, scaled to W. Example: ViewStart 2000, ViewLength 4000,
  // SampleSize 8000, W = 800, X = 400: position 4000 gives 4000 / 8000 * 800 = 400.
  ZoomCentreX = platform::RoundHalfEven<int32_t>(double(doc::ViewLength) / size * event.X +
                                                 double(doc::ViewStart) / size * context.W);
  ClickY = event.Y;
  if (event.Shift && CurrentTool != ZoomTool) {
    // ShiftZoomed makes the matching release Ignored.
    ShiftZoomed = true;
    return event.Button == MouseButton::Left ? PressAction::ZoomIn : PressAction::ZoomOut;
  }
  if (ShownCursor == kMoveCursor && validPointIndex(DragIndex)) {
    Dragging = true;
    Hovering = true;
    // The undo record with code 3 and UndoStart capture the point before the drag moves it.
    recordUndo(3, DragIndex, host);
    doc::UndoStart = FoundPoints[size_t(DragIndex)].Position;
    return PressAction::DragStarted;
  }
  findSegmentUnderMouse(MouseX, context.W);
  if (!maySelectAndPlay(context, event)) return PressAction::None;
  selectSegment(host);
  return PressAction::SelectAndPlay;
}

// ---- Release ----

ReleaseRow releaseRow(const MouseContext& context, const MouseEventArgs& event) {
  // The rows are tested in order and the first match wins. With the zoom tool, a middle button
  // counts as ZoomIn.
  if (!doc::FileLoaded || ShiftZoomed || !context.FileMenuEnabled) return ReleaseRow::Ignored;
  const bool left = event.Button == MouseButton::Left;
  const bool right = event.Button == MouseButton::Right;
  const int16_t tool = CurrentTool;
  if (tool == CopyPasteTool && right && !Dragging) return ReleaseRow::PasteIntoSegment;
  if (tool == CopyPasteTool && left && !Dragging) return ReleaseRow::CopySegment;
  if (tool == SilenceReverseTool && right && !Dragging) return ReleaseRow::Reverse;
  if (tool == SilenceReverseTool && left && !Dragging) return ReleaseRow::Silence;
  if (tool == SaveSegmentTool && right && !Dragging) return ReleaseRow::SaveSegment;
  if (tool == ZoomTool && !Dragging) return right ? ReleaseRow::ZoomOut : ReleaseRow::ZoomIn;
  const bool pointUnder = validPointIndex(DragIndex);
  // Unlock comes before Move and Lock, so a left release over a locked icon unlocks.
  if (tool == LockTool && doc::LockIconHover && left && pointUnder) return ReleaseRow::Unlock;
  if (Dragging && MouseMoved && -1 < doc::AddLineX && doc::AddLineX <= context.W + 1 &&
      pointUnder)
    return ReleaseRow::Move;
  // An add released outside the box would place a point outside the view.
  if (tool == AddTool && left && event.X >= 0 && event.X < context.W) return ReleaseRow::Add;
  // Enable comes before Disable: over a disabled icon the enable tool enables; over any other
  // hovered point it disables.
  if (tool == EnableTool && left && doc::DisabledIconHover && pointUnder)
    return ReleaseRow::Enable;
  if (tool == EnableTool && left && pointUnder) return ReleaseRow::Disable;
  if (tool == LockTool && left && pointUnder) return ReleaseRow::Lock;
  return ReleaseRow::None;
}

ReleaseRow mouseUp(const MouseContext& context, const MouseEventArgs& event,
                   analysis::DocumentHost& host, const std::function<void(ReleaseRow)>& perform) {
  const ReleaseRow row = releaseRow(context, event);
  if (row == ReleaseRow::Ignored) {
    // The tail is skipped, but ShiftZoomed is cleared so that the next release is looked at.
    ShiftZoomed = false;
    return row;
  }
  switch (row) {
    // The triples are code, enabled, locked: unlock also enables, disable also unlocks, lock also
    // enables, and enable keeps the lock byte.
    case ReleaseRow::Unlock: editFlags({4, 1, 0}, host); break;
    case ReleaseRow::Enable: editFlags({6, 1, -1}, host); break;
    case ReleaseRow::Disable: editFlags({7, 0, 0}, host); break;
    case ReleaseRow::Lock: editFlags({8, 1, 1}, host); break;
    case ReleaseRow::Move: movePoint(context, host); break;
    case ReleaseRow::Add: addPoint(context, host); break;
    case ReleaseRow::None: break;
    default:
      // The window's own rows go to perform; with no perform they do nothing, and the tail still
      // runs.
      if (perform) perform(row);
      break;
  }
  releaseTail(host);
  ShiftZoomed = false;
  return row;
}

// ---- Point edits ----

int64_t dropPosition(int W) {
  // Rounded to an even byte. Example: W = 800, AddLineX 200, ViewLength 4000, ViewStart 1001 give
  // 2001 / 2 = 1000.5, which rounds half-even to 1000, so the result is 2000.
  return 2 * platform::RoundHalfEven<int64_t>(
                 (double(doc::AddLineX) / W * double(doc::ViewLength) + double(doc::ViewStart)) /
                 2);
}

// Stereo frames are 4 bytes: tag 2 and linked points go to the frame start, tag 1 to offset 2.
// Example: 2003 gives 2000 or 2002; mono keeps the position.
int64_t alignToLane(int64_t position, uint8_t channel) {
  if (doc::SampleChannels != 2) return position;
  if (doc::StereoLinked || channel == 2) return position & ~int64_t(3);
  return (position & ~int64_t(3)) + 2;
}

// Example with size 8000: tag 1 in unlinked stereo clamps to 2..7998, tag 2 or linked to 0..7996,
// mono to 0..7998. The max keeps the clamp's range valid for tiny samples.
int64_t clampToLane(int64_t position, uint8_t channel) {
  const int64_t size = doc::SampleSize;
  int64_t lo = 0;
  int64_t hi = (size - 2) & ~int64_t(1);
  if (doc::SampleChannels == 2 && (doc::StereoLinked || channel == 2)) {
    hi = (size - 4) & ~int64_t(3);
  } else if (doc::SampleChannels == 2) {
    lo = 2;
    hi = ((size - 4) & ~int64_t(3)) + 2;
  }
  return std::clamp(position, lo, std::max(lo, hi));
}

bool addPoint(const MouseContext& context, analysis::DocumentHost& host) {
  // This tests the raw counter, so a full table changes nothing.
  if (doc::FoundCount >= doc::kMaxPoints) {
    // No room: the redraw shows the table's warning.
    doc::raiseFoundOverflow();
    host.RenderWave();
    return false;
  }
  const int64_t p = dropPosition(context.W);
  const uint8_t channel = twoLanes() && MouseY <= context.H / 2 ? 2 : 1;
  const int64_t position = clampToLane(alignToLane(p, channel), channel);
  const int32_t count = foundCount();
  const int32_t i = firstIndex(count, [position](uint32_t at) { return at > position; });
  openSlot(i, count);
  // A new point is enabled and locked in the lane under the mouse.
  FoundPoints[size_t(i)] = {
      .Position = doc::toPosition(position),
      .Strength = context.AddAtCurrentLength ? doc::Threshold + 10 : 32640,
      .Enabled = 1,
      .Locked = 1,
      .Channel = channel,
  };
  recordUndo(5, i, host);
  // UndoStart takes the unaligned drop position p, not the clamped position.
  doc::UndoStart = p;
  host.setCommandEnabled("PopUpZts", true);
  // The counter rises only after the slot is filled.
  doc::FoundCount = count + 1;
  PenCutLine = false;
  forgetHover();
  return true;
}

void movePoint(const MouseContext& context, analysis::DocumentHost& host) {
  if (!validPointIndex(DragIndex)) return;
  // The record is copied before closeSlot removes it, so its flags, strength and channel move with
  // it.
  TPointRecord moved = FoundPoints[size_t(DragIndex)];
  closeSlot(DragIndex, foundCount());
  const int32_t count = foundCount() - 1;  // without the moved record
  const int64_t position =
      clampToLane(alignToLane(dropPosition(context.W), moved.Channel), moved.Channel);
  // FoundCount stays: count records, then the end sentinel at count + 1.
  const int32_t i = firstIndex(count, [position](uint32_t at) { return at >= position; });
  openSlot(i, count);
  moved.Position = doc::toPosition(position);
  FoundPoints[size_t(i)] = moved;
  // The undo record uses the record's new index.
  recordUndo(3, i, host);
  forgetHover();
}

void lockAll() {
  // A found point is locked when its position equals any segment point 1..segmentCount(); the end
  // point is not included. Other points keep their lock byte.
  std::vector<uint32_t> inUse;
  inUse.reserve(size_t(segmentCount()));
  for (int32_t s = 1; s <= segmentCount(); ++s)
    inUse.push_back(doc::SegmentPoints[size_t(s)].Position);
  // Sorting lets binary_search test each found point in log time.
  std::sort(inUse.begin(), inUse.end());
  for (int32_t i = 1; i <= foundCount(); ++i) {
    TPointRecord& point = FoundPoints[size_t(i)];
    if (std::binary_search(inUse.begin(), inUse.end(), point.Position)) point.Locked = 1;
  }
}

void unlockAll() {
  // Every found point is unlocked, in use or not.
  for (int32_t i = 1; i <= foundCount(); ++i) FoundPoints[size_t(i)].Locked = 0;
}

// Draws as a move with the add tool would, but without the checks mouseMove makes first.
void showGuideLine(const MouseContext& context, int x, int y) { drawGuideLine(context, x, y); }

void eraseGuideLine() {
  // Only the add tool's line is hidden, so another tool's drag line stays.
  if (CurrentTool == AddTool) MovingLine.Shown = false;
}

}  // namespace editor
