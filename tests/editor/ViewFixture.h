#pragma once
// The view commands on the document alone: a recording host, a window of a chosen
// width that notes what it was asked, and a transport that keeps the cursor timer's
// state. The document starts as a whole-sample view of a mono 44,100 Hz sample.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/Document.h"
#include "editor/TransportControl.h"
#include "editor/ViewModel.h"
#include "support/RecordingHost.h"

namespace editor_testing {

class FakeViewWindow : public editor::ViewWindow {
 public:
  int waveWidth() const override { return width; }
  void placeLocatorButtons(const editor::LocatorButtons& place) override { placed = place; }
  void DrawBars() override { ++barDraws; }
  void setTopBarHeight(int height) override { topBarHeight = height; }
  void setChannelCaption(const std::string& text) override { caption = text; }

  int width = 800;
  editor::LocatorButtons placed;
  int barDraws = 0;
  int topBarHeight = -1;
  std::string caption;
};

class FakeTransport : public editor::TransportControl {
 public:
  void Button3Click() override {}
  void Button20Click() override {}
  void Button4Click() override {}
  void PlaySelectedSegment() override {}
  void Button24Click() override {}
  void setCursorTimerEnabled(bool on) override { enabled = on; }
  void setCursorTimerInterval(int ms) override { interval = ms; }

  bool enabled = false;
  int interval = 5;
};

class ViewTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A sample of `bytes` bytes shown whole (ZoomFactor 1).
  static void sample(int channels, int64_t bytes);
  static void view(int64_t start, int64_t end);
  // FoundPoints 1..n at these positions with this tag, and the end sentinel after them.
  static void foundPoints(const std::vector<uint32_t>& positions, uint8_t channel);
  static std::vector<uint32_t> foundPositions();
  static std::vector<int> foundTags();
  // The last text asked for status panel 3, "" when none was.
  std::string zoomText() const;
  // Whether the host was last told to enable (1) or disable (0) the item, -1 never.
  int lastEnabled(const std::string& item) const;

  testing_support::RecordingHost host;
  FakeViewWindow window;
  FakeTransport transport;
  editor::ViewModel model{host, transport, window};
};

}  // namespace editor_testing
