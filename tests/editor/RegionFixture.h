#pragma once
// The documents the locator, bar and key tests share: a 16-bit mono sample of 88200
// bytes with points in use at 22000, 44000 and 66000, or a stereo one of 176400 bytes
// with none, edited as two channels; the whole view, the locators at the ends, an open
// device. The player and the transport record into one log, in order.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "analysis/Document.h"
#include "editor/EditState.h"
#include "editor/Locators.h"
#include "editor/TransportControl.h"
#include "support/PlayerStandIn.h"
#include "support/RecordingHost.h"

namespace editor_testing {

class RecordingTransport final : public editor::TransportControl {
 public:
  explicit RecordingTransport(std::shared_ptr<std::vector<std::string>> log) : log_(log) {}
  void Button3Click() override { log_->push_back("Button3Click"); }
  void Button20Click() override { log_->push_back("Button20Click"); }
  void Button4Click() override { log_->push_back("Button4Click"); }
  void PlaySelectedSegment() override { log_->push_back("PlaySelectedSegment"); }
  void Button24Click() override { log_->push_back("Button24Click"); }
  void setCursorTimerEnabled(bool) override {}
  void setCursorTimerInterval(int) override {}

 private:
  std::shared_ptr<std::vector<std::string>> log_;
};

class RegionTest : public testing::Test {
 protected:
  static constexpr int W = 800;
  static constexpr int H = 200;

  void SetUp() override {
    analysis::installDocumentHost(&host);
    editor::resetEditState();
    editor::RegionBarCursor = 0;
    player.Open();
    log->clear();
    fixtureM();
  }
  void TearDown() override {
    analysis::installDocumentHost(nullptr);
    editor::resetEditState();
    doc::FileLoaded = false;
    doc::SampleSize = 0;
    doc::SampleChannels = 1;
    doc::SegmentPoints = {};
    doc::SegmentCount = 0;
    doc::StereoLinked = false;
    doc::SoloLeft = false;
    doc::LoopPlaying = false;
    doc::SelectedIndex = 0;
    doc::ViewStart = doc::ViewEnd = doc::ViewLength = 0;
  }

  // Mono, 88200 bytes, points in use at the given positions (tag 1).
  void fixtureM(std::initializer_list<uint32_t> points = {22000, 44000, 66000}) {
    doc::FileLoaded = true;
    doc::SampleBits = 16;
    doc::SampleRate = 44100;
    doc::SampleChannels = 1;
    doc::SampleSize = 88200;
    doc::StereoLinked = false;
    usePoints(points, 1);
    doc::LeftLocator = 0;
    doc::RightLocator = 88200;
    view(0, 88200);
  }

  // Stereo, 176400 bytes, edited as two channels, no points.
  void fixtureS() {
    fixtureM({});
    doc::SampleChannels = 2;
    doc::SampleSize = 176400;
    doc::StereoLinked = false;
    usePoints({}, 1);
    doc::RightLocator = 176400;
    view(0, 176400);
  }

  // The points in use with the sentinels at 0 and SampleSize.
  void usePoints(std::initializer_list<uint32_t> points, uint8_t tag) {
    doc::SegmentPoints = {};
    int i = 0;
    doc::SegmentPoints[0] = {0, 0, 1, 0, tag, 0};
    for (uint32_t at : points) doc::SegmentPoints[size_t(++i)] = {at, 40000, 1, 0, tag, 0};
    doc::SegmentCount = i;
    doc::SegmentPoints[size_t(i + 1)] = {uint32_t(doc::SampleSize), 0, 1, 0, tag, 0};
  }

  void view(int64_t start, int64_t end) {
    doc::ViewStart = start;
    doc::ViewEnd = end;
    doc::ViewLength = end - start;
    doc::ZoomFactor = double(doc::SampleSize) / double(doc::ViewLength);
  }

  void select(int64_t start, int64_t end, int32_t index) {
    doc::SelectedStart = start;
    doc::SelectedEnd = end;
    doc::SelectedIndex = index;
    editor::KeySegmentIndex = index;
  }

  std::vector<std::string> played() const {
    std::vector<std::string> out;
    for (const std::string& call : *log)
      if (call.rfind("PlayRange", 0) == 0 || call == "Button4Click" ||
          call == "PlaySelectedSegment" || call == "Button20Click")
        out.push_back(call);
    return out;
  }

  testing_support::RecordingHost host;
  std::shared_ptr<std::vector<std::string>> log = std::make_shared<std::vector<std::string>>();
  testing_support::PlayerStandIn player{log};
  RecordingTransport transport{log};
};

}  // namespace editor_testing
