/*
 * Drives editor::FormKeyPress through a RecordingKeyHost and the RegionTest transport and player,
 * then reads the selection, KeySegmentIndex and the logged calls. Host and player write to one
 * shared log, so a test sees the order of host calls and playback together. '+' and '-' walk the
 * region's segments and wrap, space auditions under the mouse, digits pick tools and Enter presses
 * the selected button.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "RegionFixture.h"
#include "analysis/Document.h"
#include "editor/EditState.h"
#include "editor/KeyCommands.h"

namespace editor_testing {
namespace {

// Each host call appends a line to the shared log, so tests can check which calls a key made and
// in what order.
class RecordingKeyHost final : public editor::KeyHost {
 public:
  explicit RecordingKeyHost(std::shared_ptr<std::vector<std::string>> log) : log_(log) {}
  bool fileMenuEnabled() const override { return fileMenu; }
  void clickCommand(std::string_view name) override {
    log_->push_back("click " + std::string(name));
    // Setting CurrentTool here means a second '2' finds the tool already chosen.
    if (name == "SpeedButton2") editor::CurrentTool = 1;
  }
  bool commandEnabled(std::string_view name) const override {
    // Only button4 can report enabled, and only while selectedEnabled holds.
    return name == "button4" && selectedEnabled;
  }
  void pressSelectedButton() override { log_->push_back("press button4"); }
  void drawAddGuideLine() override { log_->push_back("guide line"); }
  void processPendingMessages() override {
    log_->push_back("process");
    // The hook lets a test press a key in the middle of a step.
    if (duringMessages) duringMessages();
  }
  void erasePlayCursor() override {}
  void DrawBars() override { log_->push_back("DrawBars"); }
  void resetTransport() override { log_->push_back("resetTransport"); }

  bool fileMenu = true;
  bool selectedEnabled = true;
  std::function<void()> duringMessages;

 private:
  std::shared_ptr<std::vector<std::string>> log_;
};

struct Selection {
  int64_t start, end;
  int32_t index;
  friend bool operator==(const Selection&, const Selection&) = default;
};

// Lets gtest print a failed Selection as start..end @index.
void PrintTo(const Selection& s, std::ostream* os) {
  *os << s.start << ".." << s.end << " @" << s.index;
}

class KeyCommandsTest : public RegionTest {
 protected:
  void press(char key) { editor::FormKeyPress(key, keys); }

  static Selection selection() { return {doc::SelectedStart, doc::SelectedEnd, doc::SelectedIndex}; }

  RecordingKeyHost keyHost{log};
  editor::KeyServices keys{keyHost, transport, player, W, H};
};

// What a Select-tool click at (300, 100) leaves: the segment 22000 .. 44000.
TEST_F(KeyCommandsTest, PlusStepsThroughTheRegionAndWraps) {
  select(22000, 44000, 2);
  // Points 22000, 44000 and 66000 over 88200 bytes give segments 1 to 4; from 2, '+' goes to 3 and
  // 4, then wraps to 1. '+' plays through PlaySelectedSegment, while '-' plays through
  // Button4Click.
  const Selection steps[] = {{44000, 66000, 3}, {66000, 88200, 4}, {0, 22000, 1}};
  for (const Selection& want : steps) {
    log->clear();
    press('+');
    EXPECT_EQ(selection(), want);
    EXPECT_EQ(editor::KeySegmentIndex, want.index);
    EXPECT_EQ(played(), (std::vector<std::string>{"PlaySelectedSegment"}));
  }
}

TEST_F(KeyCommandsTest, MinusStepsBackAndWraps) {
  select(0, 22000, 1);
  press('-');
  EXPECT_EQ(selection(), (Selection{66000, 88200, 4}));
  // '_' steps back just like '-'.
  press('_');
  EXPECT_EQ(selection(), (Selection{44000, 66000, 3}));
  EXPECT_EQ(played(), (std::vector<std::string>{"Button4Click", "Button4Click"}));
}

TEST_F(KeyCommandsTest, StepsStayInsideTheLocators) {
  // Locators 22000 .. 66000 leave segments 2 and 3, so each step wraps inside them.
  doc::LeftLocator = 22000;
  doc::RightLocator = 66000;
  select(22000, 44000, 2);
  press('-');
  EXPECT_EQ(selection(), (Selection{44000, 66000, 3}));
  press('+');
  EXPECT_EQ(selection(), (Selection{22000, 44000, 2}));
}

// With no segment stepped from yet, "-" does nothing and "+" starts the region.
TEST_F(KeyCommandsTest, StaleKeyIndexNeverReadsOutsideTheTable) {
  for (const int32_t stale : {0, 7, -3}) {
    // For each stale index, '-' plays nothing and leaves slot 0's Channel at 1, and '+' starts at
    // segment 1.
    select(0, 0, stale);
    doc::SegmentPoints[size_t(stale < 0 ? 8000 : stale)].Channel = 9;
    log->clear();
    press('-');
    EXPECT_TRUE(played().empty()) << stale;
    EXPECT_EQ(doc::SegmentPoints[0].Channel, 1) << stale;
    select(0, 0, stale);
    press('+');
    EXPECT_EQ(selection(), (Selection{0, 22000, 1})) << stale;
  }
}

// A selection outside the region clamps to nothing; the step takes the region's end
// segment instead of playing an empty range.
TEST_F(KeyCommandsTest, EmptyClampedSelectionTakesTheRegionsEndSegment) {
  doc::LeftLocator = 44000;
  doc::RightLocator = 66000;
  select(0, 22000, 1);
  press('+');
  // Region 44000 .. 66000 holds only segment 3, which '+' takes; the second half does the same
  // backwards with '-'.
  EXPECT_EQ(selection(), (Selection{44000, 66000, 3}));
  doc::LeftLocator = 22000;
  doc::RightLocator = 44000;
  select(66000, 88200, 4);
  press('-');
  EXPECT_EQ(selection(), (Selection{22000, 44000, 2}));
  EXPECT_EQ(played(), (std::vector<std::string>{"PlaySelectedSegment", "Button4Click"}));
}

// A SoloLeft left over from "L / R" must not send the walk after tag 2 on linked stereo.
TEST_F(KeyCommandsTest, TopLaneTagOnlyOnTwoChannels) {
  doc::SampleChannels = 2;
  doc::SampleSize = 176400;
  doc::StereoLinked = true;
  usePoints({44000, 88000, 132000}, 1);
  doc::RightLocator = 176400;
  view(0, 176400);
  doc::SoloLeft = true;
  select(0, 44000, 1);
  press('-');
  // Linked stereo ignores SoloLeft, so '-' wraps from segment 1 to the last, 132000 .. 176400,
  // over points tagged 1.
  EXPECT_EQ(selection(), (Selection{132000, 176400, 4}));
}

TEST_F(KeyCommandsTest, TwoChannelsStepOnlyThroughTheirLane) {
  fixtureS();
  doc::SegmentPoints[1] = {40000, 0, 1, 0, 2, 0};
  doc::SegmentPoints[2] = {60002, 0, 1, 0, 1, 0};
  doc::SegmentPoints[3] = {80000, 0, 1, 0, 2, 0};
  doc::SegmentCount = 3;
  doc::SegmentPoints[4] = {176400, 0, 1, 0, 2, 0};
  doc::SoloLeft = true;
  select(0, 40000, 1);
  // With SoloLeft the walk skips 60002, tagged 1, so segment 2 runs 40000 .. 80000 and the next
  // step reaches index 4 at the end.
  press('+');
  EXPECT_EQ(selection(), (Selection{40000, 80000, 2}));
  press('+');
  EXPECT_EQ(selection(), (Selection{80000, 176400, 4}));
}

// A key typed while a step handles pending messages is dropped.
TEST_F(KeyCommandsTest, KeysDuringAStepAreIgnored) {
  select(22000, 44000, 2);
  keyHost.duringMessages = [this] { press('+'); };
  press('+');
  // The nested press during processPendingMessages changed nothing: one step, one play.
  EXPECT_EQ(selection(), (Selection{44000, 66000, 3}));
  EXPECT_EQ(played(), (std::vector<std::string>{"PlaySelectedSegment"}));
}

TEST_F(KeyCommandsTest, SpaceAuditionsTheSegmentUnderTheMouse) {
  struct Case {
    int16_t tool;
    int mouseX;
    std::string range;
  };
  // For tool 1, x 300 is byte 300 * 88200 / 800 = 33075; play starts at the whole sample 33074 and
  // runs 10926 bytes to the point at 44000. Tool -2 plays the whole segment 22000 .. 44000.
  const Case cases[] = {
      {-2, 300, "PlayRange(22000,22000,once)"},
      {1, 300, "PlayRange(33074,10926,once)"},
      // 10 bytes to the next point is below Round(88200 / 800 / 2) = 55: on to the next.
      {1, 399, "PlayRange(43990,22010,once)"},
  };
  for (const Case& c : cases) {
    editor::CurrentTool = c.tool;
    editor::MouseX = c.mouseX;
    editor::MouseY = 100;
    doc::LoopPlaying = true;
    log->clear();
    press(' ');
    // With loop playback on, Stop, the lane's volume and a transport reset come before the range.
    EXPECT_EQ(*log, (std::vector<std::string>{"Stop", "SetChannelVolume(3)", "resetTransport",
                                              c.range}))
        << c.mouseX;
  }
}

TEST_F(KeyCommandsTest, SpacePlaysTheLaneUnderTheMouse) {
  fixtureS();
  struct Case {
    int mouseY;
    std::string volume;
  };
  // The middle row belongs to the bottom lane, for both the walk and the volume.
  for (const Case& c : {Case{50, "SetChannelVolume(2)"}, Case{150, "SetChannelVolume(1)"},
                        Case{100, "SetChannelVolume(1)"}}) {
    editor::MouseX = 400;
    editor::MouseY = c.mouseY;
    log->clear();
    press(' ');
    ASSERT_EQ(log->size(), 4u);
    EXPECT_EQ((*log)[1], c.volume) << c.mouseY;
    // Either lane plays the whole 0 .. 176400 here.
    EXPECT_EQ((*log)[3], "PlayRange(0,176400,once)") << c.mouseY;
  }
}

TEST_F(KeyCommandsTest, SpaceWithTheDeviceClosedOnlyResetsTheTransport) {
  // With the device closed, no Stop or PlayRange is sent.
  player.Close();
  log->clear();
  press(' ');
  EXPECT_EQ(*log, (std::vector<std::string>{"resetTransport"}));
}

TEST_F(KeyCommandsTest, DigitsChooseTools) {
  press('5');
  press('6');
  press('9');
  EXPECT_EQ(*log, (std::vector<std::string>{"click bzoom", "click ToolbarButton973",
                                            "click bsseg"}));
  log->clear();
  // The second '2' finds tool 1 already chosen, so it adds a guide line at MouseX instead of
  // clicking again.
  editor::MouseX = 123;
  press('2');
  press('2');
  EXPECT_EQ(*log, (std::vector<std::string>{"click SpeedButton2", "guide line"}));
  EXPECT_EQ(doc::AddLineX, 123);
}

TEST_F(KeyCommandsTest, EnterPlaysOnlyWithSelectedEnabled) {
  keyHost.selectedEnabled = false;
  // Enter needs button4 enabled; it then presses the button and plays through Button4Click.
  press('\r');
  EXPECT_TRUE(log->empty());
  keyHost.selectedEnabled = true;
  press('\r');
  EXPECT_EQ(*log, (std::vector<std::string>{"press button4", "Button4Click"}));
}

TEST_F(KeyCommandsTest, KeysNeedAFileAndTheFileMenu) {
  select(22000, 44000, 2);
  editor::KeySegmentIndex = 3;
  keyHost.fileMenu = false;
  // '+' with the file menu off, then '1' with no file loaded: both are dropped before any call.
  press('+');
  doc::FileLoaded = false;
  keyHost.fileMenu = true;
  press('1');
  EXPECT_TRUE(log->empty());
  // The key index follows the selection all the same.
  EXPECT_EQ(editor::KeySegmentIndex, 2);
}

}  // namespace
}  // namespace editor_testing
