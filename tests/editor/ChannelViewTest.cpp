// The channel items and the two channel views of a stereo sample on the document:
// "L / R" splits every point into one per channel, "L + R" merges them again.

#include "ViewFixture.h"

namespace editor_testing {
namespace {

class ChannelView : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    sample(2, 176400);
    doc::StereoLinked = true;
    host.sliderPosition_ = 100;
  }

  // Left then right tick as they are after the click turned one over.
  void ticks(bool left, bool right) {
    host.checked_["LeftChannel"] = left;
    host.checked_["RightChannel"] = right;
  }

  std::vector<std::string> callsLike(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& call : host.calls())
      if (call.rfind(prefix, 0) == 0) out.push_back(call);
    return out;
  }
};

TEST_F(ChannelView, SplitThenLinkGivesOnePointPerHitAgain) {
  foundPoints({4000, 8000, 12000}, 1);
  model.SplitChannels();
  EXPECT_EQ(foundPositions(), (std::vector<uint32_t>{4000, 4002, 8000, 8002, 12000, 12002}));
  EXPECT_EQ(foundTags(), (std::vector<int>{2, 1, 2, 1, 2, 1}));
  EXPECT_EQ(doc::FoundPoints[7].Position, 176400u);
  EXPECT_EQ(window.caption, "L / R");
  EXPECT_EQ(doc::FirstChannel, 1);
  EXPECT_EQ(doc::LastChannel, 2);
  EXPECT_FALSE(doc::StereoLinked);
  EXPECT_EQ(window.topBarHeight, 9);
  EXPECT_EQ(host.checked_["LR1"], false);
  EXPECT_EQ(host.checked_["LR2"], true);
  EXPECT_EQ(host.sliderPosition_, 99);
  // The locators are dropped again while still linked, right first.
  EXPECT_EQ(callsLike("Button"),
            (std::vector<std::string>{"Button21MouseUp()", "Button19MouseUp()"}));

  host.calls().clear();
  model.LinkChannels(false);
  // Copies 2 bytes on are within 176,400 / 800 x 2 = 441 bytes of their point.
  EXPECT_EQ(foundPositions(), (std::vector<uint32_t>{4000, 8000, 12000}));
  EXPECT_EQ(foundTags(), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(doc::FoundPoints[4].Position, 176400u);
  EXPECT_EQ(window.caption, "L + R");
  EXPECT_EQ(window.topBarHeight, 0);
  EXPECT_TRUE(doc::StereoLinked);
  EXPECT_EQ(doc::FirstChannel, 1);
  EXPECT_EQ(doc::LastChannel, 1);
  EXPECT_EQ(host.checked_["LR1"], true);
  EXPECT_EQ(host.checked_["LR2"], false);
  EXPECT_EQ(host.sliderPosition_, 98);
  EXPECT_TRUE(host.recorded("relayoutWorkArea()"));
  EXPECT_TRUE(host.recorded("paintWaveform()"));
}

TEST_F(ChannelView, SplitOnAFullTableKeepsToItAndRaisesTheWarningOnce) {
  sample(2, 1000000);
  std::vector<uint32_t> positions;
  for (uint32_t i = 1; i <= 8000; ++i) positions.push_back(i * 100);
  foundPoints(positions, 1);
  const uint32_t raises = doc::FoundOverflowRaises;

  model.SplitChannels();
  // Room for 192 copies: those of the first 192 points, 2 bytes after each.
  EXPECT_EQ(doc::FoundCount, 8192);
  const std::vector<uint32_t> found = foundPositions();
  const std::vector<int> tags = foundTags();
  std::vector<uint32_t> copies;
  for (size_t i = 0; i < found.size(); ++i)
    if (tags[i] == 1) copies.push_back(found[i]);
  ASSERT_EQ(copies.size(), 192u);
  EXPECT_EQ(copies.front(), 102u);
  EXPECT_EQ(copies.back(), 19202u);
  EXPECT_EQ(found.back(), 800000u);
  EXPECT_EQ(doc::FoundPoints[8193].Position, 1000000u);
  EXPECT_TRUE(doc::FoundOverflow);
  EXPECT_EQ(doc::FoundOverflowRaises, raises + 1);

  // The merge lacks no room, so the warning may come again after a later overflow.
  // Every point lies within 1,764 bytes (10 ms; two pixels are 2,500) of the one before:
  // only the end sentinel is kept.
  model.LinkChannels(false);
  EXPECT_FALSE(doc::FoundOverflow);
  EXPECT_EQ(doc::FoundCount, 0);
}

TEST_F(ChannelView, SplitWithRoomClearsAnEarlierOverflow) {
  foundPoints({4000}, 1);
  doc::raiseFoundOverflow();
  model.SplitChannels();
  EXPECT_EQ(doc::FoundCount, 2);
  EXPECT_FALSE(doc::FoundOverflow);
}

TEST_F(ChannelView, SplitOfAViewAlreadyApartLeavesThePoints) {
  doc::StereoLinked = false;
  foundPoints({4000, 4002}, 1);
  model.SplitChannels();
  EXPECT_EQ(foundPositions(), (std::vector<uint32_t>{4000, 4002}));
  EXPECT_EQ(window.topBarHeight, -1);
  EXPECT_TRUE(callsLike("Button").empty());
}

TEST_F(ChannelView, MergeLosesAPointThatCloseToTheEnd) {
  doc::StereoLinked = false;
  // 176,000 lies 400 bytes from the end, inside the 441-byte merge distance.
  foundPoints({4000, 4001, 176000}, 2);
  doc::LeftLocator = 4001;
  doc::RightLocator = 170003;
  model.LinkChannels(false);
  EXPECT_EQ(foundPositions(), (std::vector<uint32_t>{4000}));
  EXPECT_EQ(doc::FoundPoints[2].Position, 176400u);
  EXPECT_EQ(doc::FoundPoints[2].Channel, 1);
  EXPECT_EQ(doc::LeftLocator, 4000);
  EXPECT_EQ(doc::RightLocator, 170000);
}

TEST_F(ChannelView, MergeDistanceIsTwoPixelsOfTheWholeSampleUpToTenMilliseconds) {
  struct Case {
    const char* name;
    uint32_t rate;
    int64_t bytes;
    int width;
    uint32_t distance;  // the widest gap merged, by hand
  };
  const Case cases[] = {
      {"2 s loop: two pixels", 44100, 352800, 800, 882},
      {"4 s loop: two pixels, also 10 ms", 44100, 705600, 800, 1764},
      {"4 s loop on 400 pixels: 10 ms", 44100, 705600, 400, 1764},
      {"10 minutes: 10 ms", 44100, 105840000, 800, 1764},
      {"10 minutes at 48 kHz", 48000, 115200000, 800, 1920},
      // 220.5 frames in 10 ms round to even: 220.
      {"10 minutes at 22,050 Hz", 22050, 52920000, 800, 880},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc::SampleRate = c.rate;
    sample(2, c.bytes);
    window.width = c.width;
    doc::StereoLinked = false;
    // The second point is the distance after the first, the third one byte more after it.
    const uint32_t second = 4000 + c.distance;
    foundPoints({4000, second, second + c.distance + 1}, 2);
    model.LinkChannels(false);
    EXPECT_EQ(foundPositions(), (std::vector<uint32_t>{4000, (second + c.distance + 1) & ~3u}));
    EXPECT_EQ(foundTags(), (std::vector<int>{1, 1}));
  }
}

TEST_F(ChannelView, LinkFromThePlayButtonSkipsTheRelayout) {
  foundPoints({4000}, 1);
  model.LinkChannels(true);
  EXPECT_FALSE(host.recorded("relayoutWorkArea()"));
  EXPECT_TRUE(host.recorded("paintWaveform()"));
}

TEST_F(ChannelView, LinkAfterReplacedPointsKeepsTheChannelChoice) {
  doc::StereoLinked = false;
  doc::FirstChannel = 2;
  doc::LastChannel = 2;
  doc::PointsReplaced = true;
  doc::SegmentCount = 0;
  model.LinkChannels(false);
  EXPECT_FALSE(doc::StereoLinked);
  EXPECT_EQ(doc::FirstChannel, 2);
  EXPECT_EQ(doc::LastChannel, 2);
  EXPECT_FALSE(doc::PointsReplaced);
  EXPECT_EQ(doc::SegmentPoints[1].Position, 176400u);
  EXPECT_EQ(doc::SegmentPoints[1].Channel, 1);
}

TEST_F(ChannelView, ChannelItemsChooseWhatIsHeard) {
  struct Case {
    const char* name;
    bool clickedLeft, left, right;  // ticks after the click
    int first, last;
    const char* volume;
  };
  const Case cases[] = {
      {"left off", true, false, true, 2, 2, "setChannelVolume(1)"},
      {"right off", false, true, false, 1, 1, "setChannelVolume(2)"},
      {"left back on", true, true, true, 1, 2, "setChannelVolume(3)"},
  };
  for (const bool linked : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (linked ? " linked" : " apart"));
      host.calls().clear();
      doc::StereoLinked = linked;
      ticks(c.left, c.right);
      model.ChannelItemClicked(c.clickedLeft);
      EXPECT_EQ(doc::FirstChannel, c.first);
      EXPECT_EQ(doc::LastChannel, c.last);
      EXPECT_EQ(callsLike("setChannelVolume"), std::vector<std::string>{c.volume});
      const std::vector<std::string> drops =
          linked ? std::vector<std::string>{"Button21MouseUp()", "Button19MouseUp()"}
                 : std::vector<std::string>{};
      EXPECT_EQ(callsLike("Button"), drops);
      EXPECT_TRUE(host.recorded("RenderWave()"));
    }
  }
}

TEST_F(ChannelView, TheLastTickCannotGo) {
  for (const bool clickedLeft : {true, false}) {
    SCOPED_TRACE(clickedLeft);
    host.calls().clear();
    doc::FirstChannel = 2;
    doc::LastChannel = 2;
    ticks(false, false);
    model.ChannelItemClicked(clickedLeft);
    EXPECT_EQ(host.checked_["LeftChannel"], clickedLeft);
    EXPECT_EQ(host.checked_["RightChannel"], !clickedLeft);
    EXPECT_EQ(doc::FirstChannel, 2);
    EXPECT_EQ(doc::LastChannel, 2);
    EXPECT_TRUE(callsLike("setChannelVolume").empty());
    EXPECT_FALSE(host.recorded("RenderWave()"));
  }
}

}  // namespace
}  // namespace editor_testing
