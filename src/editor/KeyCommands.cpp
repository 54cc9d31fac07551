/*
 * Turns main-window keys into segment stepping, tool clicks, Enter and auditioning. A key runs
 * only with a file loaded and the File menu enabled; afterwards SelectedIndex is copied into
 * KeySegmentIndex, where the next step starts. Searches walk SegmentPoints by channel tag, with
 * both sentinels retagged so the loops stop on them. Selections are rounded down to multiples of 4
 * and clamped to the locators.
 */
#include "editor/KeyCommands.h"

#include <algorithm>
#include <cstdint>

#include "analysis/Document.h"
#include "editor/EditState.h"
#include "editor/Player.h"
#include "editor/TransportControl.h"
#include "platform/Rounding.h"

namespace editor {

namespace {

constexpr int16_t kAddTool = 1;

// A step processes pending messages; keys that arrive meanwhile are dropped, so one
// "+" moves the selection exactly one segment.
bool stepping = false;

// Marks a step in progress for its scope; the destructor clears the flag even when the step leaves
// early.
class SteppingGuard {
 public:
  SteppingGuard() { stepping = true; }
  ~SteppingGuard() { stepping = false; }
  SteppingGuard(const SteppingGuard&) = delete;
  SteppingGuard& operator=(const SteppingGuard&) = delete;
};

// Rounds down to a multiple of 4 by clearing the two low bits: 1027 gives 1024.
int64_t low4(int64_t value) { return value & ~int64_t(3); }

doc::TPointRecord& point(int index) { return doc::SegmentPoints[size_t(index)]; }
int64_t position(int index) { return point(index).Position; }
uint8_t tagOf(int index) { return point(index).Channel; }
int endSentinel() { return doc::SegmentCount + 1; }

bool twoChannels() { return doc::SampleChannels == 2 && !doc::StereoLinked; }

// The selected lane's tag: the top lane only on a sample edited as two channels.
uint8_t laneTag() { return twoChannels() && doc::SoloLeft ? 2 : 1; }

// KeySegmentIndex counts segments from 1, so record KeySegmentIndex - 1 is the selected segment's
// start point.
bool keyIndexInTable() { return KeySegmentIndex >= 1 && KeySegmentIndex <= endSentinel(); }

// Giving both sentinels the searched tag lets the tag searches stop on them instead of running off
// the table.
void tagSentinels(uint8_t tag) {
  point(0).Channel = tag;
  point(endSentinel()).Channel = tag;
}

// The first record from `from` on with the tag; the end sentinel at the latest.
int nextWithTag(int from, uint8_t tag) {
  int i = std::min(from, endSentinel());
  while (i < endSentinel() && tagOf(i) != tag) ++i;
  return i;
}

int downToTag(int from, uint8_t tag) {
  int k = std::clamp(from, 0, endSentinel());
  while (k > 0 && tagOf(k) != tag) --k;
  return k;
}

// Selects the segment that starts at record k and ends at the next record with the same tag, or at
// the end sentinel.
void selectSegmentAt(int k) {
  doc::SelectedIndex = k + 1;
  doc::SelectedStart = position(k);
  doc::SelectedEnd = position(nextWithTag(k + 1, tagOf(k)));
}

void clampToRegion() {
  if (doc::SelectedStart < doc::LeftLocator) doc::SelectedStart = low4(doc::LeftLocator);
  if (doc::SelectedEnd > doc::RightLocator) doc::SelectedEnd = low4(doc::RightLocator);
}

bool selectionPlayable() { return doc::SelectedEnd > doc::SelectedStart; }

// The last point before the right locator, searching up from `from`.
int lastBeforeRight(int from) {
  int k = std::clamp(from, 0, endSentinel());
  while (k < endSentinel() && position(k) < doc::RightLocator) ++k;
  return std::max(k - 1, 0);
}

void selectLastOfRegion(uint8_t tag) {
  selectSegmentAt(downToTag(lastBeforeRight(0), tag));
  clampToRegion();
}

// The selection always starts at the left locator. On two lanes the end is the lane's first point
// beyond that start, and the index is one past the lane's last point at or before it.
void selectFirstOfRegion(uint8_t tag) {
  doc::SelectedStart = low4(doc::LeftLocator);
  const int64_t start = low4(doc::SelectedStart);
  if (!twoChannels()) {
    int i = 0;
    while (i < endSentinel() && low4(position(i)) <= start) ++i;
    doc::SelectedEnd = low4(position(i));
    doc::SelectedIndex = i;
  } else {
    int j = 0;
    while (j < endSentinel() && (tagOf(j) != tag || low4(position(j)) <= start)) ++j;
    doc::SelectedEnd = low4(position(j));
    doc::SelectedIndex = 1 + downToTag(j - 1, tag);
  }
  clampToRegion();
}

void startStep(const KeyServices& services) {
  services.host.processPendingMessages();
  services.host.erasePlayCursor();
}

void clickTool(char key, KeyHost& host) {
  static constexpr std::string_view kTools[] = {"SpeedButton1", "SpeedButton2", "SpeedButton3",
                                                "spdis",        "bzoom",        "ToolbarButton973",
                                                "breverse",     "bcopy",        "bsseg"};
  // Keys 1 to 9 pick entries 0 to 8. Key 2 chooses the add tool, draws its guide line and records
  // the mouse column, and it does nothing when that tool is already chosen.
  const int tool = key - '1';
  if (tool == 1) {
    if (CurrentTool == kAddTool) return;
    host.clickCommand(kTools[1]);
    host.drawAddGuideLine();
    doc::AddLineX = MouseX;
    return;
  }
  host.clickCommand(kTools[tool]);
}

void pressEnter(const KeyServices& services) {
  if (!services.host.commandEnabled("button4")) return;
  services.host.pressSelectedButton();
  services.transport.Button4Click();
}

void runKey(char key, const KeyServices& services) {
  // With no segment stepped from yet, the sentinels take the lane's tag.
  const uint8_t headTag = keyIndexInTable() ? tagOf(KeySegmentIndex - 1)
                          : twoChannels()   ? doc::SelectedChannel
                                            : 1;
  tagSentinels(headTag);
  if (key >= '1' && key <= '9') {
    clickTool(key, services.host);
    return;
  }
  switch (key) {
    case '-':
    case '_':
      if (keyIndexInTable()) previousSegment(services);
      return;
    case '+':
    case '=':
      nextSegment(services);
      return;
    case '\r':
      pressEnter(services);
      return;
    case ' ':
      auditionUnderMouse(services);
      return;
    default:
      return;
  }
}

}  // namespace

void FormKeyPress(char key, const KeyServices& services) {
  if (stepping) return;
  if (doc::FileLoaded && services.host.fileMenuEnabled()) runKey(key, services);
  KeySegmentIndex = doc::SelectedIndex;
}

void previousSegment(const KeyServices& services) {
  const SteppingGuard guard;
  startStep(services);
  // KeySegmentIndex - 2 is the point before the current segment's start. From the region's first
  // segment the step wraps to the last point before the right locator.
  const int from = std::max(KeySegmentIndex - 2, 0);
  const bool firstOfRegion = low4(doc::SelectedStart) <= low4(doc::LeftLocator);
  const int k = firstOfRegion ? lastBeforeRight(from) : from;
  tagSentinels(laneTag());
  selectSegmentAt(downToTag(k, tagOf(KeySegmentIndex - 1)));
  clampToRegion();
  // If clamping leaves nothing to play, the region's last segment is chosen instead. Playing
  // starts only when the result is a non-empty selection.
  if (!selectionPlayable()) selectLastOfRegion(laneTag());
  if (selectionPlayable()) services.transport.Button4Click();
  services.host.DrawBars();
}

void nextSegment(const KeyServices& services) {
  const SteppingGuard guard;
  startStep(services);
  const uint8_t tag = laneTag();
  tagSentinels(tag);
  const bool lastOfRegion = low4(doc::SelectedEnd) >= low4(doc::RightLocator);
  // With no segment stepped to yet, or with the region's last segment reached, stepping wraps to
  // the region's first segment.
  if (!keyIndexInTable() || lastOfRegion) {
    selectFirstOfRegion(tag);
  } else {
    const int e = nextWithTag(KeySegmentIndex, tagOf(KeySegmentIndex - 1));
    if (e < endSentinel()) {
      selectSegmentAt(e);
      clampToRegion();
    }
    if (e >= endSentinel() || !selectionPlayable()) selectFirstOfRegion(tag);
  }
  services.host.DrawBars();
  if (selectionPlayable()) services.transport.PlaySelectedSegment();
}

void auditionUnderMouse(const KeyServices& services) {
  const bool two = twoChannels();
  const uint8_t tag = two && MouseY < services.H / 2 ? 2 : 1;
  tagSentinels(tag);
  const double at = services.W > 0 ? double(MouseX) / services.W * double(doc::ViewLength) +
                                         double(doc::ViewStart)
                                   : double(doc::ViewStart);
  int under = endSentinel();
  while (under > 0 && (tagOf(under) != tag || double(position(under)) > at)) --under;
  int next = nextWithTag(under + 1, tag);
  int64_t start = position(under);
  int64_t length = position(next) - start;
  if (Dragging || CurrentTool == kAddTool) {
    const int64_t frame = 2 * int64_t(doc::SampleChannels);
    // While dragging or adding, playing starts at the mouse itself, rounded down to a whole frame
    // of 2 bytes per channel. Example: at 1003 in stereo the frame is 4, which gives 1000.
    start = platform::RoundHalfEven(at) / frame * frame;
    length = position(next) - start;
    const int64_t shortest =
        services.W > 0
            ? platform::RoundHalfEven(double(doc::SampleSize) / services.W / double(frame))
            : 0;
    // A piece shorter than SampleSize / W / frame is extended to the lane's following point.
    if (length < shortest) {
      next = nextWithTag(next + 1, tag);
      length = position(next) - start;
    }
  }
  if (two) {
    start = low4(start);
    length = low4(length);
  }
  Player& player = services.player;
  if (player.isOpen()) player.Stop();
  player.SetChannelVolume(two ? (tag == 2 ? 2 : 1) : 3);
  services.host.resetTransport();
  if (player.isOpen() && length > 0) player.PlayRange(start, length, false);
}

}  // namespace editor
