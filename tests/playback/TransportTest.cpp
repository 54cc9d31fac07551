// The transport without a window: Play, Loop, Selected and Stop on the loop player and
// the virtual device, the cursor tick's column, and the end of a play. Byte counts and
// columns are worked out by hand from the sample rate, the view and an 800-px box.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "PlayerFixture.h"
#include "TransportFakes.h"
#include "analysis/Document.h"
#include "platform/WaveOutVirtual.h"
#include "playback/LoopPlayer.h"
#include "playback/PreviewWindows.h"
#include "playback/Transport.h"
#include "support/PlayerStandIn.h"

namespace {

using playback::PlayButton;
using player_testing::repeatsRange;
using player_testing::sampleBytes;
using player_testing::Virtual;
using transport_testing::ButtonRecord;
using transport_testing::CursorRecord;
using transport_testing::TimerRecord;

// The volume words the device records for a play, one 16-bit half per channel, each half either
// full or zero.
constexpr uint32_t kBothFull = 0xFFFFFFFF;
constexpr uint32_t kLeftOnly = 0x0000FFFF;  // low word left
constexpr uint32_t kRightOnly = 0xFFFF0000;

// The doc:: fields are process-wide, so TearDown puts back the ones these tests change, and it
// removes any installed preview window so later tests do not see it. It also fails the test if the
// virtual device logged any violation.
class TransportTest : public testing::Test {
 protected:
  void TearDown() override {
    EXPECT_EQ(audio.takeViolations(), std::vector<std::string>{});
    playback::installPreviewWindow(playback::PreviewSlot::OpenDialog, nullptr);
    doc::FileLoaded = false;
    doc::LoopPlaying = false;
    doc::CursorRunning = false;
    doc::PlayCursorX = 0;
    doc::StereoLinked = false;
    doc::SoloLeft = false;
  }

  // A loaded 16-bit sample of `bytes` bytes at 44.1 kHz, viewed whole, on an open device.
  void load(int channels, int64_t bytes) {
    // The stream holds sampleBytes(0, bytes), so a write of the player can be matched byte for
    // byte with sampleBytes(offset, length).
    stream.assign(sampleBytes(0, bytes));
    doc::SampleSize = bytes;
    doc::SampleRate = 44100;
    doc::SampleBits = 16;
    doc::SampleChannels = uint16_t(channels);
    // Stereo starts linked; tests that need the channels apart clear this after load.
    doc::StereoLinked = channels == 2;
    doc::FirstChannel = 1;
    doc::LastChannel = uint8_t(channels);
    doc::FileLoaded = true;
    view(0, bytes);
    player.setStream(&stream);
    player.setFormat(44100, unsigned(channels));
    player.Open();
    ASSERT_TRUE(player.isOpen());
    // The device's end-of-output event is routed to the transport here, which is how the end of a
    // play reaches waveAudio1Waveoutput when runTo pumps.
    player.setOnWaveoutput([this] { transport.waveAudio1Waveoutput(); });
  }
  static void view(int64_t start, int64_t end) {
    doc::ViewStart = start;
    doc::ViewEnd = end;
    doc::ViewLength = end - start;
  }
  static void locators(int64_t left, int64_t right) {
    doc::LeftLocator = left;
    doc::RightLocator = right;
  }

  // The toolbar record changes first, so the handler finds the buttons as Qt would leave them
  // after a click. Stop is no PlayButton; tests call Button24Click directly.
  void click(PlayButton button) {
    buttons.click(button);
    switch (button) {
      case PlayButton::Play:
        transport.Button3Click();
        break;
      case PlayButton::Loop:
        transport.Button20Click();
        break;
      case PlayButton::Selected:
        transport.Button4Click();
        break;
    }
  }

  // Plays on until the device has played `frames` frames, pumping as the event loop would.
  void runTo(uint64_t frames) {
    // Moves the device clock by at most kStep frames at a time, never past `frames`, and pumps
    // after each step so end-of-write events come in order.
    while (audio.now() < frames) {
      audio.advance(std::min(player_testing::kStep, frames - audio.now()));
      Virtual::pump();
    }
  }

  Virtual& audio = Virtual::manual();
  platform::MemoryStream stream;
  playback::LoopPlayer player;
  TimerRecord timer;
  ButtonRecord buttons;
  CursorRecord cursor;
  // Declared after the player, timer, buttons and cursor because it takes them at construction and
  // members are built in declaration order.
  playback::Transport transport{player, timer, buttons, cursor};
};

// ---- Play and Loop time the cursor from the view ----

struct Timing {
  const char* what;
  int channels;
  int64_t viewBytes;
  PlayButton button;
  // The doc::CursorStep the click must set.
  int32_t step;
  // The interval the click must give the cursor timer.
  int intervalMs;
};

class CursorTiming : public TransportTest, public testing::WithParamInterface<Timing> {};

// The locators span the whole view, so PlayLength must equal the view's bytes for Play and Loop
// alike.
TEST_P(CursorTiming, FollowsTheViewsPlaysPerSecond) {
  const Timing& c = GetParam();
  load(c.channels, c.viewBytes);
  locators(0, c.viewBytes);
  click(c.button);
  EXPECT_EQ(doc::CursorStep, c.step);
  // For minute_mono, 5,292,000 / 44,100 / 800 * 1000 * 1 = 150; for quarter_second_mono, 22,050 /
  // 44,100 / 800 * 1000 * 32 = 20.
  EXPECT_EQ(timer.interval, c.intervalMs);
  EXPECT_TRUE(timer.on);
  EXPECT_TRUE(doc::CursorRunning);
  EXPECT_EQ(doc::PlayLength, c.viewBytes);
}

// d = 44100 / (view / (bits / 8)) for Play, / (bits / channels / 8) for Loop;
// interval = view / 44100 / 800 * 1000 * step.
INSTANTIATE_TEST_SUITE_P(
    Views, CursorTiming,
    testing::Values(Timing{"quarter_second_mono", 1, 22050, PlayButton::Play, 32, 20},
                    Timing{"minute_mono", 1, 5292000, PlayButton::Play, 1, 150},
                    Timing{"second_stereo_play", 2, 176400, PlayButton::Play, 4, 20},
                    Timing{"second_stereo_loop", 2, 176400, PlayButton::Loop, 2, 10},
                    Timing{"second_mono_play", 1, 88200, PlayButton::Play, 8, 20},
                    Timing{"second_mono_loop", 1, 88200, PlayButton::Loop, 8, 20},
                    Timing{"half_second_mono_d_2", 1, 44100, PlayButton::Play, 16, 20}),
    [](const testing::TestParamInfo<Timing>& info) { return std::string(info.param.what); });

// ---- Play ----

TEST_F(TransportTest, PlayQueuesTheViewOnceAndItsEndStopsEverything) {
  load(1, 88200);
  click(PlayButton::Play);
  // Play queues the view as a single write, not in pieces like Loop.
  ASSERT_EQ(audio.writes().size(), 1u);
  EXPECT_EQ(audio.writes()[0].bytes, sampleBytes(0, 88200));
  EXPECT_EQ(doc::PlayCursorX, 0);
  EXPECT_EQ(doc::PlayStart, 0);

  runTo(22050);  // 44,100 bytes played: half the view
  // TimerRecord never fires, so each tick is called by hand. 44,100 of 88,200 bytes on 800 px
  // gives column 400.
  transport.SuperTimer1Timer();
  EXPECT_EQ(cursor.drawn, std::vector<int>{400});

  // 441 frames past the 44,100-frame view, so the end event has been pumped.
  runTo(44100 + 441);
  EXPECT_FALSE(timer.on);
  // An interval of 1 is what the end of a play leaves; Selected and the popup leave 5.
  EXPECT_EQ(timer.interval, 1);
  EXPECT_FALSE(buttons.anyDown());
  EXPECT_FALSE(cursor.shown);
  EXPECT_EQ(doc::PlayCursorX, 0);
}

TEST_F(TransportTest, PlayOverAStereoViewStartsUnalignedOnTheChosenChannel) {
  load(2, 176400);
  doc::StereoLinked = false;
  doc::FirstChannel = doc::LastChannel = 2;
  // Byte 1002 is not a multiple of the 4-byte stereo frame; the write still starts there and runs
  // for the view's 88,200 bytes.
  view(1002, 89202);
  click(PlayButton::Play);
  ASSERT_FALSE(audio.volumes().empty());
  EXPECT_EQ(audio.volumes().back().volume, kRightOnly);
  ASSERT_EQ(audio.writes().size(), 1u);
  EXPECT_EQ(audio.writes()[0].bytes, sampleBytes(1002, 88200));
}

struct Volume {
  const char* what;
  int channels;
  bool linked;
  bool bothTicked;
  uint8_t first;
  uint8_t last;
  uint32_t volume;
};

class PlayVolume : public TransportTest, public testing::WithParamInterface<Volume> {};

TEST_P(PlayVolume, BothChannelsUnlessOneIsChosen) {
  const Volume& c = GetParam();
  // Each round reloads and reopens the device, so Play and Loop both start from full volume.
  for (const PlayButton button : {PlayButton::Play, PlayButton::Loop}) {
    load(c.channels, 176400);
    doc::StereoLinked = c.linked;
    buttons.bothTicked = c.bothTicked;
    doc::FirstChannel = c.first;
    doc::LastChannel = c.last;
    locators(0, 88200);
    click(button);
    ASSERT_FALSE(audio.volumes().empty());
    EXPECT_EQ(audio.volumes().back().volume, c.volume);
    // Stop, so the next round starts with nothing playing.
    transport.Button24Click();
    player.Close();  // the next open starts at full volume again
  }
}

// Mono plays both halves whatever the settings. Linked stereo plays both only when the tick box
// reports both; otherwise FirstChannel picks the side. Apart stereo ignores the tick box
// ("apart_left" has it ticked) and follows FirstChannel..LastChannel.
INSTANTIATE_TEST_SUITE_P(
    Channels, PlayVolume,
    testing::Values(Volume{"mono", 1, false, false, 1, 1, kBothFull},
                    Volume{"linked_both_ticked", 2, true, true, 1, 1, kBothFull},
                    Volume{"linked_left_ticked", 2, true, false, 1, 1, kLeftOnly},
                    Volume{"linked_right_ticked", 2, true, false, 2, 2, kRightOnly},
                    Volume{"apart_both_lanes", 2, false, false, 1, 2, kBothFull},
                    Volume{"apart_left", 2, false, true, 1, 1, kLeftOnly},
                    Volume{"apart_right", 2, false, true, 2, 2, kRightOnly}),
    [](const testing::TestParamInfo<Volume>& info) { return std::string(info.param.what); });

// ---- Loop ----

TEST_F(TransportTest, LoopRepeatsTheLocatorRegionAndTheCursorWrapsInIt) {
  load(1, 88200);
  locators(22050, 66150);
  click(PlayButton::Loop);
  // The step and interval follow the 88,200-byte view, not the 44,100-byte loop, the same as the
  // second_mono_loop row.
  EXPECT_EQ(doc::CursorStep, 8);
  EXPECT_EQ(timer.interval, 20);
  EXPECT_EQ(doc::PlayCursorX, 200);  // 22,050 of 88,200 on 800 px
  EXPECT_TRUE(cursor.drawn.empty()) << "the start only places the cursor";
  EXPECT_TRUE(doc::LoopPlaying);
  // Loop queues six writes up front; each is 352,800 bytes.
  ASSERT_EQ(audio.writes().size(), 6u);
  for (const auto& write : audio.writes()) {
    ASSERT_EQ(write.bytes.size(), 352800u);  // 4 s, 8 copies of the 44,100-byte loop
    EXPECT_TRUE(repeatsRange(write.bytes, 0, write.bytes.size(), 22050, 44100));
  }

  // The loop starts at byte 22,050 and is 44,100 bytes long. 27,950 / 88,200 * 800 = 253.51, drawn
  // at 254.
  runTo(25000);  // 50,000 bytes: 5,900 into the second pass, at 27,950
  transport.SuperTimer1Timer();
  EXPECT_EQ(cursor.drawn, std::vector<int>{254});  // 253.51

  click(PlayButton::Play);  // Play while the loop plays stops everything
  EXPECT_FALSE(buttons.anyDown());
  EXPECT_FALSE(doc::LoopPlaying);
  EXPECT_FALSE(timer.on);
  // Stopping a loop leaves the same interval as the end of a play.
  EXPECT_EQ(timer.interval, 1);
  EXPECT_FALSE(player.waveAudio1.Playing);
}

TEST_F(TransportTest, StereoLoopTakesWholeFramesButCountsFromTheLocator) {
  load(2, 176400);
  locators(4002, 44103);
  // 4002 is rounded down to 4000 and 44103 to 44100, whole 4-byte frames.
  click(PlayButton::Loop);
  EXPECT_EQ(doc::LoopStart, 4000);
  EXPECT_EQ(doc::LoopEnd, 44100);
  // The length is LoopEnd - LoopStart, 40,100, not 44,103 - 4,002 = 40,101.
  EXPECT_EQ(doc::PlayLength, 40100);
  // PlayStart keeps the unrounded locator, and the cursor counts from it.
  EXPECT_EQ(doc::PlayStart, 4002);
  ASSERT_FALSE(audio.writes().empty());
  // The first 80,200 bytes are two copies of 40,100 bytes starting at byte 4,000.
  EXPECT_TRUE(repeatsRange(audio.writes()[0].bytes, 0, 80200, 4000, 40100));
}

TEST_F(TransportTest, LoopWhileTheViewPlaysSwitchesToTheLoop) {
  load(1, 88200);
  locators(22050, 66150);
  click(PlayButton::Play);
  // The view plays 4,410 frames before Loop is clicked.
  runTo(4410);
  click(PlayButton::Loop);
  EXPECT_TRUE(doc::LoopPlaying);
  EXPECT_TRUE(timer.on);
  EXPECT_TRUE(buttons.isDown(PlayButton::Loop));
  EXPECT_FALSE(buttons.isDown(PlayButton::Play));
  ASSERT_EQ(audio.writes().size(), 7u);  // the view's one, then the loop's six
  EXPECT_TRUE(repeatsRange(audio.writes()[1].bytes, 0, 352800, 22050, 44100));
  // 132,300 frames is well past the 44,100-frame view, so the view's own end event has been
  // pumped. The loop, its buttons and the device must outlast it.
  runTo(44100 * 3);  // the stopped view's end is no end of the loop
  EXPECT_TRUE(buttons.isDown(PlayButton::Loop));
  EXPECT_TRUE(player.waveAudio1.Playing);

  click(PlayButton::Loop);  // Loop again stops
  EXPECT_FALSE(buttons.anyDown());
  EXPECT_FALSE(player.waveAudio1.Playing);
}

TEST_F(TransportTest, AnEmptyLoopQueuesNothingAndTheTickDrawsNothing) {
  load(1, 88200);
  // Equal locators give a loop of zero bytes.
  locators(30000, 30000);
  click(PlayButton::Loop);
  EXPECT_EQ(doc::PlayLength, 0);
  EXPECT_TRUE(audio.writes().empty());
  // The timer runs even though nothing is queued, so the tick must cope with a zero PlayLength.
  EXPECT_TRUE(timer.on);
  runTo(4410);
  transport.SuperTimer1Timer();
  EXPECT_TRUE(cursor.drawn.empty());

  // The player is never asked to loop nothing.
  testing_support::PlayerStandIn standIn;
  standIn.Open();
  playback::Transport overStandIn{standIn, timer, buttons, cursor};
  overStandIn.Button20Click();
  // An empty region must never reach the player as a PlayRange call.
  for (const std::string& call : standIn.calls())
    EXPECT_EQ(call.find("PlayRange"), std::string::npos) << call;
}

TEST_F(TransportTest, TheTickWrapsTheFullPositionPastFourGigabytes) {
  load(1, 88200);
  click(PlayButton::Play);
  // The played count is set past 2^32 so that only 64-bit arithmetic in the tick gives the right
  // column.
  audio.setPlayedCount((uint64_t(1) << 32) + 44100);
  transport.SuperTimer1Timer();
  // (2^32 + 44,100) mod 88,200 = 24,196 -> 219.46; cut to 32 bits it would read 400.
  EXPECT_EQ(cursor.drawn, std::vector<int>{219});
}

TEST_F(TransportTest, TheTickDrawsNothingBeforeThePlayHasMovedNorAtColumnZero) {
  load(1, 88200);
  locators(22050, 66150);
  click(PlayButton::Loop);
  transport.SuperTimer1Timer();  // p = 0: the loop's start, column 200, stays undrawn
  EXPECT_EQ(doc::PlayCursorX, 200);
  runTo(22050);  // 44,100 bytes: one whole pass, at 22,050 again
  // After one pass the position is the loop start again. With the view moved to begin there, that
  // position is column 0, which is also not drawn.
  view(22050, 110250);
  transport.SuperTimer1Timer();
  EXPECT_EQ(doc::PlayCursorX, 0);
  EXPECT_TRUE(cursor.drawn.empty());
}

// ---- Selected and the popup ----

TEST_F(TransportTest, SelectedPlaysTheWholeFramesOfTheSegmentOnItsChannelWithoutCursor) {
  load(2, 176400);
  doc::StereoLinked = false;
  // With the channels apart, SoloLeft makes Selected play the left half only (kLeftOnly below).
  doc::SoloLeft = true;
  doc::SelectedStart = 1001;
  doc::SelectedEnd = 5003;
  // Play first, so Selected is checked for switching away from a running play.
  click(PlayButton::Play);
  click(PlayButton::Selected);
  EXPECT_FALSE(timer.on);
  // Selected runs no cursor: the timer stays off with interval 5.
  EXPECT_EQ(timer.interval, 5);
  EXPECT_TRUE(buttons.isDown(PlayButton::Selected));
  EXPECT_FALSE(buttons.isDown(PlayButton::Play));
  EXPECT_EQ(buttons.enabled, (std::array<bool, 3>{true, true, true}));
  EXPECT_TRUE(player.waveAudio1.NoResetOnStop);
  EXPECT_EQ(audio.volumes().back().volume, kLeftOnly);
  ASSERT_EQ(audio.writes().size(), 2u);
  // 1001..5003 becomes whole frames from byte 1000, 4000 bytes long. The second write, since Play
  // made the first.
  EXPECT_EQ(audio.writes()[1].bytes, sampleBytes(1000, 4000));

  click(PlayButton::Selected);  // Selected plays again, however it was
  EXPECT_TRUE(buttons.isDown(PlayButton::Selected));
  EXPECT_EQ(audio.writes().size(), 3u);

  transport.Button24Click();
  // Stop clears the no-reset flag that Selected set.
  EXPECT_FALSE(player.waveAudio1.NoResetOnStop);
  EXPECT_FALSE(buttons.anyDown());
}

TEST_F(TransportTest, WithTheDeviceClosedEachButtonComesUpAndNothingPlays) {
  load(1, 88200);
  // The device is closed after load, so every click finds it closed.
  player.Close();
  locators(0, 44100);
  for (const PlayButton button : {PlayButton::Play, PlayButton::Loop, PlayButton::Selected}) {
    click(button);
    // The handler itself puts back up the button the click put down.
    EXPECT_FALSE(buttons.anyDown());
    EXPECT_FALSE(timer.on);
  }
  EXPECT_TRUE(audio.writes().empty());
  EXPECT_FALSE(player.waveAudio1.Playing);
}

TEST_F(TransportTest, ThePopupSelectsTheSegmentUnderTheMouse) {
  load(1, 88200);
  // Four points with SegmentCount 2: the first and last are at the sample's ends.
  doc::SegmentPoints[0].Position = 0;
  doc::SegmentPoints[1].Position = 20000;
  doc::SegmentPoints[2].Position = 50000;
  doc::SegmentPoints[3].Position = 88200;
  doc::SegmentCount = 2;
  const struct {
    int32_t mouseX;
    int32_t index;
  } cases[] = {{0, 0}, {181, 1}, {400, 2}, {453, 2}, {454, 3}, {799, 3}};
  for (const auto& c : cases) {
    // Set before each call to show that the popup stops a running loop and its cursor.
    doc::LoopPlaying = true;
    timer.on = true;
    EXPECT_EQ(transport.PopUpPlayClick(c.mouseX), c.index) << c.mouseX;
    EXPECT_EQ(doc::SelectedIndex, c.index);
    EXPECT_TRUE(doc::SegmentSelected);
    EXPECT_FALSE(doc::LoopPlaying);
    EXPECT_FALSE(timer.on);
    EXPECT_EQ(timer.interval, 5);
  }
  // Selecting a segment queues no audio.
  EXPECT_TRUE(audio.writes().empty());
}

// ---- The end of a play with a preview window ----

class PreviewStandIn final : public playback::PreviewWindow {
 public:
  bool previewShown() const override { return shown; }
  std::string playCaption() const override { return caption; }
  void setPlayCaption(const std::string& text) override { caption = text; }
  bool shown = true;
  std::string caption = "Stop";
};

// A shown preview whose caption is "Stop" gets "Play", and the editor's play stays down with its
// timer on. A caption already "Play" is left as is. A hidden preview leaves the end to the editor,
// which stops.
TEST_F(TransportTest, AShownPreviewWindowTakesTheEndOfAOneShot) {
  const struct {
    bool shown;
    const char* captionBefore;
    const char* captionAfter;
    bool editorStops;
  } cases[] = {
      {true, "Stop", "Play", false}, {true, "Play", "Play", false}, {false, "Stop", "Stop", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.captionBefore + std::string(c.shown ? " shown" : " hidden"));
    PreviewStandIn preview;
    preview.shown = c.shown;
    preview.caption = c.captionBefore;
    playback::installPreviewWindow(playback::PreviewSlot::OpenDialog, &preview);
    // 8,820 bytes is 4,410 mono frames. The device clock is never reset between cases, so the run
    // is measured from audio.now().
    load(1, 8820);
    click(PlayButton::Play);
    runTo(audio.now() + 4410 + 441);
    EXPECT_EQ(preview.caption, c.captionAfter);
    EXPECT_EQ(buttons.isDown(PlayButton::Play), !c.editorStops);
    EXPECT_EQ(timer.on, !c.editorStops);
    // The window is removed before Stop so the next case starts with no preview and with every
    // button up.
    playback::installPreviewWindow(playback::PreviewSlot::OpenDialog, nullptr);
    transport.Button24Click();
  }
}

}  // namespace
