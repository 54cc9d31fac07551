#pragma once
// Which stretch of the sample the waveform shows, and how a stereo sample is edited:
// the zoom commands, the wheel's scroll, the channel items and the linked ("L + R") and
// split ("L / R") channel views. Widget-free: the paint box's width and the window's
// own steps come through ViewWindow, the play cursor's timer through TransportControl,
// the commands, labels and redraw through the document's host.

#include <cstdint>
#include <string>

#include "analysis/DocumentHost.h"
#include "editor/TransportControl.h"

namespace editor {

// A view shorter than this would leave every position formula dividing by (nearly)
// nothing; such a zoom is refused. Four bytes is one stereo frame, the step Zoom To
// Segment aligns to, so mono keeps the same floor.
constexpr int64_t kShortestView = 4;

// The top channel's segment bar (Paintbox3) while a stereo sample is edited as two
// channels; hidden, it is 0 high.
inline constexpr int kTopBarHeight = 9;

struct ViewSpan {
  int64_t start = 0;
  int64_t end = 0;
  friend bool operator==(const ViewSpan&, const ViewSpan&) = default;
};

// Shifted back inside 0..sampleSize keeping its length; for stereo the start then goes
// down to a whole frame.
ViewSpan clampView(ViewSpan view, int64_t sampleSize, bool stereo);
// The view of Zoom In and Zoom Out around the whole-sample x `centreX`, clamped.
ViewSpan centredView(int64_t sampleSize, double zoomFactor, int32_t centreX, int width,
                     bool stereo);
// Bytes one wheel turn of `delta` (120 a notch) moves a view of viewLength.
int64_t wheelStep(int64_t viewLength, int width, int32_t delta);

// Status panel 3: Zoom In's "x 2.0" (the whole factor right-aligned in two) and the
// other zooms' "x2.0" (one decimal).
std::string zoomInCaption(double zoomFactor);
std::string zoomCaption(double zoomFactor);

// Where the locator buttons go for the current view, from the paint box's left edge.
struct LocatorButtons {
  bool leftVisible = false;
  int leftX = 0;  // Button19's left edge
  bool rightVisible = false;
  int rightX = 0;  // Button21's right edge
  friend bool operator==(const LocatorButtons&, const LocatorButtons&) = default;
};
LocatorButtons locatorButtons(int width);

// The window's steps the view commands take that the document's host does not have.
class ViewWindow {
 public:
  virtual ~ViewWindow() = default;
  virtual int waveWidth() const = 0;  // Paintbox1's width
  virtual void placeLocatorButtons(const LocatorButtons& place) = 0;
  virtual void DrawBars() = 0;
  // Paintbox3, the top channel's segment bar: shown this high, hidden at 0.
  virtual void setTopBarHeight(int height) = 0;
  virtual void setChannelCaption(const std::string& text) = 0;  // CButton
};

// The commands. Each reads and writes the document's view and channel state.
class ViewModel {
 public:
  ViewModel(analysis::DocumentHost& host, TransportControl& transport, ViewWindow& window)
      : host_(host), transport_(transport), window_(window) {}

  void ZoomIn();
  void ZoomOut();
  void ZoomWhole();
  void ZoomToSegment();
  // A wheel turn over the waveform; ignored while Busy.
  void Wheel(int32_t delta);
  // "&Left Channel" / "&Right Channel": the clicked item's tick has already been turned
  // over, as a checkable menu item does before its handler runs.
  void ChannelItemClicked(bool left);
  void SplitChannels();                     // "L / R"
  void LinkChannels(bool fromPlayButton);  // "L + R"; the play button asks for no relayout

 private:
  enum class Tail { StartsTimer, KeepsTimer, Wheel };
  struct OldView {
    int64_t start;
    int64_t length;
  };

  bool ready() const;
  int width() const;
  OldView takeView() const;
  void setView(ViewSpan view);
  void ViewTail(const OldView& old, Tail kind);
  void lowerSlider();
  void dropLocatorsAgain();

  analysis::DocumentHost& host_;
  TransportControl& transport_;
  ViewWindow& window_;
};

// The point tables' side of the channel views, on the document's tables.
// Every found point becomes the left channel's (tag 2) and gains a right-channel copy
// 2 bytes on (tag 1) while the table has room; false when copies were left out.
bool splitFoundPoints();
// Points within the merge distance of the one before become one; the end sentinel
// walks along, so a point that close to the end goes with it.
void mergeFoundPoints(int width);

}  // namespace editor
