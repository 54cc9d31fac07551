/*
 * Holds the waveform view's arithmetic as free functions over plain numbers, and the commands that
 * read and write the document's view and channel globals. Zoom In, Zoom Out, Zoom Whole, Zoom To
 * Segment and Wheel each compute a span and refuse one shorter than kShortestView. They then
 * commit it through setView and finish through ViewTail, which sets the cursor pace, moves the
 * play cursor, redraws and places the locator buttons. Splitting the channels gives each found
 * point a tagged copy for the other channel. Linking merges the points back into one table with
 * fresh sentinels in slot 0 and after the last point.
 */
#include "editor/ViewModel.h"

#include <algorithm>
#include <charconv>

#include "analysis/Document.h"
#include "analysis/PointSort.h"
#include "analysis/Sensitivity.h"
#include "editor/CursorTiming.h"
#include "editor/EditState.h"
#include "platform/Rounding.h"

namespace editor {

namespace {

constexpr int kStatusZoom = 3;
constexpr double kMostZoom = 512;
constexpr double kSegmentZoomLimit = 128;
constexpr int kBothChannels = 3;
constexpr int kLeftOnly = 2;
constexpr int kRightOnly = 1;
// Clearing the low two bits rounds a byte position down to a whole 4-byte frame: 1003 becomes
// 1000.
constexpr uint32_t kFrameMask = ~uint32_t(3);
constexpr int64_t kStereoFrame = 4;

bool stereo() { return doc::SampleChannels == 2; }

std::string oneDecimal(double value) {
  char buffer[64];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
  // A failed conversion yields "0.0" rather than an empty caption.
  return error == std::errc() ? std::string(buffer, end) : std::string("0.0");
}

void setSentinels(doc::PointTable& points, int32_t count, uint32_t start, uint32_t end,
                  uint8_t channel) {
  // The end sentinel goes just after the last point, clamped to slots 1..kPointSlots-1 so an odd
  // count never writes outside the table: count 0 puts it in slot 1.
  const size_t last = size_t(std::clamp<int32_t>(count + 1, 1, doc::kPointSlots - 1));
  points[0].Position = start;
  points[0].Channel = channel;
  points[last].Position = end;
  points[last].Channel = channel;
}

void alignLocators() {
  doc::LeftLocator &= ~int64_t(3);
  doc::RightLocator &= ~int64_t(3);
}

int32_t foundCount() { return std::clamp<int32_t>(doc::FoundCount, 0, doc::kMaxPoints); }

// Two pixels of the whole-sample view, but at most 10 ms of stereo frames: the merge
// joins the two channels' points of one hit, and two pixels of a long file span many hits.
double mergeDistance(int width) {
  // Example: 4,000,000 bytes of stereo over 1000 pixels gives 8000; at 44100 Hz ten ms is 441
  // frames, 1764 bytes, and 1764 wins.
  const double pixels = double(doc::SampleSize) / width * doc::SampleChannels;
  const int64_t tenMs = platform::RoundHalfEven(doc::SampleRate * 0.010) * kStereoFrame;
  return std::min(pixels, double(tenMs));
}

}  // namespace

// ---- The view's arithmetic ----

ViewSpan clampView(ViewSpan view, int64_t sampleSize, bool stereo) {
  // A view starting before 0 or ending past the sample slides back keeping its length: -100..900
  // in a 2000-byte sample becomes 0..1000, and 1500..2500 becomes 1000..2000.
  if (view.start < 0) {
    view.end -= view.start;
    view.start = 0;
  }
  if (view.end > sampleSize) {
    view.start -= view.end - sampleSize;
    view.end = sampleSize;
  }
  // Only a view longer than the sample still starts below 0 here and is cut at 0; the stereo
  // alignment lowers the start but not the end, so the view can grow by up to 3 bytes.
  view.start = std::max<int64_t>(view.start, 0);
  if (stereo) view.start &= ~int64_t(3);
  return view;
}

ViewSpan centredView(int64_t sampleSize, double zoomFactor, int32_t centreX, int width,
                     bool stereo) {
  // c and h are in halves of the byte count, so doubling the rounded values gives even offsets:
  // 1,000,000 bytes at x2 around pixel 500 of 1000 gives c 250000, h 125000, view 250000..750000.
  const double c = double(centreX) / width * double(sampleSize) / 2;
  const double h = double(sampleSize) / (4 * zoomFactor);
  const ViewSpan view{2 * platform::RoundHalfEven(c - h), 2 * platform::RoundHalfEven(c + h)};
  return clampView(view, sampleSize, stereo);
}

int64_t wheelStep(int64_t viewLength, int width, int32_t delta) {
  // Dividing first makes a view shorter than the width give 0, so Wheel does nothing; 100000 bytes
  // over 1000 pixels with delta 120 moves 12000 bytes, and a negative delta moves back.
  return viewLength / width * delta;
}

std::string zoomInCaption(double zoomFactor) {
  std::string whole = std::to_string(platform::RoundHalfEven(zoomFactor));
  // The rounded factor is padded to two characters: 4 reads "x 4.0", 16 "x16.0", 512 "x512.0".
  if (whole.size() < 2) whole.insert(0, 2 - whole.size(), ' ');
  return "x" + whole + ".0";
}

std::string zoomCaption(double zoomFactor) {
  std::string caption = "x";
  caption += oneDecimal(zoomFactor);
  return caption;
}

LocatorButtons locatorButtons(int width) {
  const auto x = [width](int64_t locator) {
    return platform::RoundHalfEven<int>(double(locator - doc::ViewStart) /
                                        double(doc::ViewLength) * width);
  };
  LocatorButtons place;
  // Left shows for a locator in [ViewStart, ViewEnd), right for (ViewStart, ViewEnd], so a left
  // locator at ViewEnd or a right one at ViewStart stays hidden.
  place.leftVisible = doc::ViewStart <= doc::LeftLocator && doc::LeftLocator < doc::ViewEnd;
  place.leftX = x(doc::LeftLocator);
  place.rightVisible = doc::ViewStart < doc::RightLocator && doc::RightLocator <= doc::ViewEnd;
  place.rightX = x(doc::RightLocator);
  return place;
}

// ---- The point tables ----

bool splitFoundPoints() {
  const int32_t count = foundCount();
  // Copies are limited to the free room and written from slot count+1 on, past every slot read.
  // Example: 3 points in slots 1..3 get copies in 4..6, and the end sentinel lands in slot 7.
  const int32_t copies = std::min(count, doc::kMaxPoints - count);
  doc::PointTable& points = doc::FoundPoints;
  for (int32_t i = 1; i <= copies; ++i) {
    doc::TPointRecord copy = points[size_t(i)];
    copy.Position += 2;
    copy.Channel = 1;
    points[size_t(count + i)] = copy;
  }
  for (int32_t i = 1; i <= count; ++i) points[size_t(i)].Channel = 2;
  doc::FoundCount = count + copies;
  analysis::SortFoundPoints();
  // Written after the sort, so the sentinel sits in the slot after the new last point.
  points[size_t(count + copies + 1)].Position = doc::toPosition(doc::SampleSize);
  return copies == count;
}

void mergeFoundPoints(int width) {
  const double gap = mergeDistance(width);
  doc::PointTable& points = doc::FoundPoints;
  const int32_t last = foundCount() + 1;  // the end sentinel walks with the points
  int32_t kept = 0;
  uint32_t prev = 0;
  // A kept record lands at or before the slot it was read from.
  for (int32_t i = 1; i <= last; ++i) {
    doc::TPointRecord record = points[size_t(i)];
    const uint32_t position = record.Position;
    // Distance is measured from the previous record read, kept or not, so a chain of close points
    // collapses to its first, and prev starting at 0 drops a point that close to the start. With
    // gap 1764, the points 3000, 3002 and 9000 and a sentinel at 400000 keep 3000, 9000 and the
    // sentinel.
    if (double(int64_t(position) - int64_t(prev)) > gap) {
      record.Channel = 1;
      record.Position = position & kFrameMask;
      points[size_t(++kept)] = record;
    }
    prev = position;
  }
  // The last kept record counts as the end sentinel, hence one less; with none kept the count is
  // 0.
  doc::FoundCount = std::max(kept - 1, 0);
  analysis::SortFoundPoints();
}

// ---- The commands ----

bool ViewModel::ready() const { return doc::FileLoaded && doc::SampleSize > 0; }

// A paint box squeezed to nothing still divides by one pixel, never by zero.
int ViewModel::width() const { return std::max(window_.waveWidth(), 1); }

ViewModel::OldView ViewModel::takeView() const { return {doc::ViewStart, doc::ViewLength}; }

void ViewModel::setView(ViewSpan view) {
  doc::DragLineShown = false;
  doc::ViewStart = view.start;
  doc::ViewEnd = view.end;
  doc::ViewLength = view.end - view.start;
  // Example: a 50000-byte view of 1,000,000 bytes gives x20.
  doc::ZoomFactor = double(doc::SampleSize) / double(doc::ViewLength);
}

void ViewModel::ViewTail(const OldView& old, Tail kind) {
  const int w = width();
  if (kind != Tail::Wheel) {
    // A scroll keeps the length, so Wheel keeps the step; otherwise d is the rate over the view's
    // length in units of SampleBits/8 bytes.
    const double d = doc::SampleRate / (double(doc::ViewLength) / (doc::SampleBits / 8.0));
    doc::CursorStep = cursorStepFor(d);
  }
  // The transport's interval, so a zoom gives the cursor the pace a new play would.
  transport_.setCursorTimerInterval(
      cursorIntervalMs(doc::ViewLength, doc::SampleRate, w, doc::CursorStep));
  // The cursor keeps its byte position: pixel 500 of 1000 in 0..100000 is byte 50000, which in
  // 25000..75000 is pixel 500 again.
  doc::PlayCursorX = platform::RoundHalfEven<int32_t>(
      (double(doc::PlayCursorX) / w * double(old.length) + double(old.start - doc::ViewStart)) /
      double(doc::ViewLength) * w);
  doc::WaveDirty = true;
  host_.RenderWave();
  window_.placeLocatorButtons(locatorButtons(w));
  window_.DrawBars();
  if (kind != Tail::KeepsTimer && doc::CursorRunning) transport_.setCursorTimerEnabled(true);
}

void ViewModel::ZoomIn() {
  if (!ready()) return;
  const double factor = std::min(doc::ZoomFactor * 2, kMostZoom);
  const ViewSpan next =
      centredView(doc::SampleSize, factor, ZoomCentreX, width(), stereo());
  const bool refused = next.end - next.start < kShortestView;
  // The check reads the factor before this zoom: going from 256 to 512 leaves the item enabled,
  // and the next click, capped at 512, disables it.
  if (refused || doc::ZoomFactor * 2 > kMostZoom) host_.setCommandEnabled("PopupZin", false);
  if (refused) return;
  host_.setCommandEnabled("PopUpZout", true);
  const OldView old = takeView();
  setView(next);
  host_.setStatusText(kStatusZoom, zoomInCaption(doc::ZoomFactor));
  ViewTail(old, Tail::StartsTimer);
}

void ViewModel::ZoomOut() {
  if (!ready()) return;
  // Rounded half to even: x5 and x3 give 2, x2 gives 1, and below 2 the whole sample is shown at
  // exactly x1.
  const double factor = double(platform::RoundHalfEven(doc::ZoomFactor / 2));
  const bool whole = factor < 2;
  const ViewSpan next = whole ? ViewSpan{0, doc::SampleSize}
                              : centredView(doc::SampleSize, factor, ZoomCentreX, width(),
                                            stereo());
  if (next.end - next.start < kShortestView) return;
  host_.setCommandEnabled("PopupZin", true);
  const OldView old = takeView();
  setView(next);
  if (whole) doc::ZoomFactor = 1;
  host_.setStatusText(kStatusZoom, zoomCaption(doc::ZoomFactor));
  if (doc::ZoomFactor == 1) host_.setCommandEnabled("PopUpZout", false);
  ViewTail(old, Tail::KeepsTimer);
}

void ViewModel::ZoomWhole() {
  if (!ready()) return;
  const OldView old = takeView();
  setView({0, doc::SampleSize});
  host_.setStatusText(kStatusZoom, zoomCaption(doc::ZoomFactor));
  host_.setCommandEnabled("PopupZin", true);
  ViewTail(old, Tail::StartsTimer);
}

void ViewModel::ZoomToSegment() {
  if (!ready()) return;
  const uint8_t channel = doc::SelectedChannel;
  const bool apart = stereo() && !doc::StereoLinked;
  // Apart, the right channel (tag 1) sits 2 bytes on, so its sentinels run 2..SampleSize-2;
  // otherwise 0..SampleSize.
  const int64_t o = apart ? (2 - int64_t(channel)) * 2 : 0;
  doc::PointTable& points = doc::SegmentPoints;
  const int32_t end = std::clamp<int32_t>(doc::SegmentCount + 1, 1, doc::kPointSlots - 1);
  setSentinels(points, end - 1, doc::toPosition(o), doc::toPosition(doc::SampleSize - o),
               channel);

  const double p =
      double(MouseX) / width() * double(doc::ViewLength) + double(doc::ViewStart);
  // first walks back to the selected channel's last point at or before the mouse byte p, falling
  // to slot 0; second walks on to that channel's next point or the end sentinel. Points 1000 and
  // 5000 with p 3000 give 1000..5000.
  int32_t first = end;
  while (first > 0 && !(points[size_t(first)].Channel == channel &&
                        double(points[size_t(first)].Position) <= p))
    --first;
  int32_t second = std::min(first + 1, end);
  while (second < end && points[size_t(second)].Channel != channel) ++second;

  const ViewSpan next{int64_t(points[size_t(first)].Position & kFrameMask),
                      int64_t(points[size_t(second)].Position & kFrameMask)};
  // Restored before the length check, so a refused zoom restores it too.
  doc::SelectedIndex = doc::SelectedIndexSaved;
  if (next.end - next.start < kShortestView) return;

  host_.setCommandEnabled("PopUpZout", true);
  const OldView old = takeView();
  setView(next);
  // The new factor decides, or the next Zoom In could zoom out.
  if (doc::ZoomFactor >= kSegmentZoomLimit) host_.setCommandEnabled("PopupZin", false);
  if (doc::SelectedEnd > 0) {
    host_.setCommandEnabled("SaveSelectItem", true);
    doc::SegmentSelected = true;
    host_.setCommandEnabled("button4", true);
  }
  host_.setStatusText(kStatusZoom, zoomCaption(doc::ZoomFactor));
  ViewTail(old, Tail::KeepsTimer);
}

void ViewModel::Wheel(int32_t delta) {
  if (!ready() || doc::Busy) return;
  const int64_t step = wheelStep(doc::ViewLength, width(), delta);
  if (step == 0) return;
  const OldView old = takeView();
  const double factor = doc::ZoomFactor;
  setView(clampView({doc::ViewStart + step, doc::ViewEnd + step}, doc::SampleSize, stereo()));
  // setView recomputes the factor, and the alignment can lengthen the view by 3 bytes; the old
  // factor comes back so a scroll never changes the zoom.
  doc::ZoomFactor = factor;
  ViewTail(old, Tail::Wheel);
}

void ViewModel::ChannelItemClicked(bool left) {
  const bool leftOn = host_.commandChecked("LeftChannel");
  const bool rightOn = host_.commandChecked("RightChannel");
  // The click turned off the only ticked channel: its tick comes back and nothing else changes, so
  // one channel always stays on.
  if (!leftOn && !rightOn) {
    host_.setCommandChecked(left ? "LeftChannel" : "RightChannel", true);
    return;
  }
  int mode = kBothChannels;
  doc::FirstChannel = 1;
  doc::LastChannel = 2;
  if (!rightOn) {
    mode = kLeftOnly;
    doc::LastChannel = 1;
  } else if (!leftOn) {
    mode = kRightOnly;
    doc::FirstChannel = 2;
  }
  host_.setChannelVolume(mode);
  if (doc::StereoLinked) dropLocatorsAgain();
  doc::WaveDirty = true;
  host_.RenderWave();
}

void ViewModel::SplitChannels() {
  host_.setCommandChecked("LeftChannel", true);
  host_.setCommandChecked("RightChannel", true);
  lowerSlider();
  host_.showHourglass();
  host_.setChannelVolume(kBothChannels);
  const bool wasLinked = doc::StereoLinked;
  // Only the linked view's points are split; the overflow flag records whether every point got its
  // copy.
  if (wasLinked) {
    if (splitFoundPoints())
      doc::clearFoundOverflow();
    else
      doc::raiseFoundOverflow();
    if (!doc::Busy) {
      window_.setTopBarHeight(kTopBarHeight);
      host_.relayoutWorkArea();
    }
  }
  host_.setCommandChecked("LR1", false);
  host_.setCommandChecked("LR2", true);
  window_.setChannelCaption("L / R");
  doc::FirstChannel = 1;
  doc::LastChannel = 2;
  if (wasLinked) dropLocatorsAgain();
  doc::StereoLinked = false;
  host_.restoreCursor();
  analysis::TrackBar1Change();
  host_.relayoutWorkArea();
}

void ViewModel::LinkChannels(bool fromPlayButton) {
  // After a points replacement the ticks, volume, link flag and channel range stay as they are;
  // the flag is cleared at the end.
  if (!doc::PointsReplaced) {
    host_.setCommandChecked("LeftChannel", true);
    host_.setCommandChecked("RightChannel", true);
    doc::StereoLinked = true;
    host_.setChannelVolume(kBothChannels);
    doc::FirstChannel = 1;
    doc::LastChannel = 1;
  }
  lowerSlider();
  host_.showHourglass();
  host_.setCommandChecked("LR1", true);
  host_.setCommandChecked("LR2", false);
  window_.setTopBarHeight(0);
  window_.setChannelCaption("L + R");
  mergeFoundPoints(width());
  doc::clearFoundOverflow();  // the merge never lacks room
  alignLocators();
  // Slot 0 at 0 and the slot after the last point at the sample's end, both tag 1; this also
  // overwrites a point the merge kept as its sentinel.
  setSentinels(doc::FoundPoints, doc::FoundCount, 0, doc::toPosition(doc::SampleSize), 1);
  if (!fromPlayButton) {
    doc::WaveDirty = true;
    host_.relayoutWorkArea();
  }
  host_.restoreCursor();
  host_.paintWaveform();
  alignLocators();
  setSentinels(doc::SegmentPoints, doc::SegmentCount, 0, doc::toPosition(doc::SampleSize), 1);
  doc::PointsReplaced = false;
}

void ViewModel::lowerSlider() {
  // One notch down, never below 0.
  host_.setSensitivityPosition(std::max(host_.sensitivityPosition() - 1, 0));
}

// Dropped again where they are, right then left, so the tempo and a playing loop follow.
void ViewModel::dropLocatorsAgain() {
  host_.Button21MouseUp();
  host_.Button19MouseUp();
}

}  // namespace editor
