/*
 * Provides the view tests' document state and helpers, all of which write the shared document
 * directly. SetUp installs the recording host, resets the edit state and clears points and
 * segments. It then shows a whole mono sample of 88200 bytes with the locators spanning it. The
 * helpers set a view, lay out found points with their end sentinel and read points back. TearDown
 * clears the same fields and uninstalls the host.
 */
#include "ViewFixture.h"

#include "editor/EditState.h"

namespace editor_testing {

void ViewTest::SetUp() {
  analysis::installDocumentHost(&host);
  editor::resetEditState();
  doc::FileLoaded = true;
  doc::Busy = false;
  doc::SampleRate = 44100;
  doc::SampleBits = 16;
  doc::FoundPoints = {};
  doc::FoundCount = 0;
  doc::SegmentPoints = {};
  doc::SegmentCount = 0;
  doc::StereoLinked = false;
  doc::FirstChannel = doc::LastChannel = 1;
  doc::SelectedChannel = 1;
  doc::SelectedEnd = 0;
  doc::SegmentSelected = false;
  doc::PointsReplaced = false;
  doc::CursorRunning = false;
  doc::PlayCursorX = 0;
  doc::CursorStep = 1;
  doc::clearFoundOverflow();
  // This must come before the locators, so that RightLocator takes the 88200 just set.
  sample(1, 88200);
  doc::LeftLocator = 0;
  doc::RightLocator = doc::SampleSize;
}

void ViewTest::TearDown() {
  doc::FileLoaded = false;
  doc::SampleSize = 0;
  doc::SampleChannels = 1;
  doc::FoundPoints = {};
  doc::FoundCount = 0;
  doc::SegmentPoints = {};
  doc::SegmentCount = 0;
  doc::StereoLinked = false;
  doc::ViewStart = doc::ViewEnd = doc::ViewLength = 0;
  doc::ZoomFactor = 1;
  doc::clearFoundOverflow();
  doc::Busy = false;
  editor::resetEditState();
  analysis::installDocumentHost(nullptr);
}

void ViewTest::sample(int channels, int64_t bytes) {
  doc::SampleChannels = uint16_t(channels);
  doc::SampleSize = bytes;
  // Showing 0 to bytes makes ZoomFactor exactly 1.
  view(0, bytes);
}

void ViewTest::view(int64_t start, int64_t end) {
  doc::ViewStart = start;
  doc::ViewEnd = end;
  doc::ViewLength = end - start;
  // The factor is the sample size over the view length: with 88200 bytes and a view of 22050 to
  // 66150 it is 88200 / 44100 = 2.0.
  doc::ZoomFactor = double(doc::SampleSize) / double(end - start);
}

void ViewTest::foundPoints(const std::vector<uint32_t>& positions, uint8_t channel) {
  // Clearing first drops records from earlier calls. Records start at index 1, and index 0 is left
  // at its default.
  doc::FoundPoints = {};
  int i = 0;
  for (const uint32_t position : positions) {
    doc::TPointRecord& point = doc::FoundPoints[size_t(++i)];
    point.Position = position;
    point.Channel = channel;
    point.Enabled = 1;
    point.Strength = 1000;
  }
  doc::FoundCount = i;
  // The sentinel at n + 1 holds the sample size, e.g. at index 4 for three points.
  doc::FoundPoints[size_t(i) + 1].Position = uint32_t(doc::SampleSize);
}

std::vector<uint32_t> ViewTest::foundPositions() {
  std::vector<uint32_t> out;
  // Only indices 1 to FoundCount are read, so the sentinel is never included.
  for (int i = 1; i <= doc::FoundCount; ++i) out.push_back(doc::FoundPoints[size_t(i)].Position);
  return out;
}

std::vector<int> ViewTest::foundTags() {
  std::vector<int> out;
  for (int i = 1; i <= doc::FoundCount; ++i) out.push_back(doc::FoundPoints[size_t(i)].Channel);
  return out;
}

std::string ViewTest::zoomText() const {
  const auto found = host.status_.find(3);
  // Returns an empty string when panel 3 was never written.
  return found == host.status_.end() ? std::string() : found->second;
}

int ViewTest::lastEnabled(const std::string& item) const { return host.lastEnabled(item); }

}  // namespace editor_testing
