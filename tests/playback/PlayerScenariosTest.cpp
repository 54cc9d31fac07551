// The player's main paths on the virtual device: mono 44,100 Hz, four-second buffers,
// six of them, so a full buffer (C) is 352,800 bytes.

#include "PlayerFixture.h"

#include "support/ScriptedDialogs.h"

namespace player_testing {
namespace {

class PlayerScenarios : public PlayerTest {};

TEST_F(PlayerScenarios, OneSecondLoopRepeatsInsideSixBuffers) {
  ASSERT_EQ(player.Open(), 0);
  // A one-second loop (88,200 bytes) fits four times into each 352,800-byte buffer, so all six
  // writes are full.
  player.PlayRange(0, 88200, true);

  ASSERT_EQ(audio.writes().size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    const auto& w = audio.writes()[i];
    EXPECT_EQ(slotOf(w.header), int(i + 1));
    ASSERT_EQ(w.length, uint32_t(C));
    EXPECT_TRUE(repeatsRange(w.bytes, 0, size_t(C), 0, 88200)) << "write " << i + 1;
  }

  // Each refill follows a finished buffer, one every four seconds; by 58 s fourteen have finished,
  // giving 20 writes that cycle through all eight slots.
  runToSecond(58);
  EXPECT_EQ(writeSlots(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 6, 7, 8,
                                            1, 2, 3, 4}));
  // 58 s × 88,200 bytes = 5,115,600, and GetPosition counts the same bytes.
  EXPECT_EQ(audio.played().size(), 5115600u);
  EXPECT_TRUE(repeatsRange(audio.played(), 0, audio.played().size(), 0, 88200));
  EXPECT_EQ(audio.starvedFrames(), 0u);
  EXPECT_EQ(player.GetPosition(), 5115600u);
  EXPECT_TRUE(waveoutputAt.empty());
}

TEST_F(PlayerScenarios, ThirtySecondLoopStreamsWithAShortSeamBuffer) {
  ASSERT_EQ(player.Open(), 0);
  // Thirty seconds is 2,646,000 bytes: seven full buffers and a 176,400-byte (two-second) eighth,
  // so a pass lasts 30 s.
  player.PlayRange(0, 2646000, true);
  runToSecond(61);

  const auto& writes = audio.writes();
  // Buffers finish at 4, 8, ..., 28, 30, 34, ..., 58, 60 s; sixteen by 61 s plus the first six
  // writes make 22.
  ASSERT_EQ(writes.size(), 22u);
  // Where each write starts in the range, and how long it is.
  std::vector<std::pair<int64_t, int64_t>> expected;
  for (int pass = 0; pass < 3; ++pass) {
    for (int64_t at = 0; at < 2646000; at += C) expected.push_back({at, std::min(C, 2646000 - at)});
  }
  for (size_t i = 0; i < writes.size(); ++i) {
    ASSERT_EQ(writes[i].length, uint32_t(expected[i].second)) << "write " << i + 1;
    EXPECT_EQ(writes[i].bytes, sampleBytes(expected[i].first, expected[i].second))
        << "write " << i + 1;
  }
  EXPECT_EQ(writes[7].length, 176400u);
  EXPECT_EQ(writes[15].length, 176400u);
  EXPECT_TRUE(repeatsRange(audio.played(), 0, 5292000, 0, 2646000));
  EXPECT_EQ(audio.starvedFrames(), 0u);
  EXPECT_TRUE(waveoutputAt.empty());
}

TEST_F(PlayerScenarios, TwoChunkOneShotEndsWithAnEmptyBuffer) {
  ASSERT_EQ(player.Open(), 0);
  // 705,600 bytes are exactly two full buffers, so the one-shot ends with a third write of zero
  // bytes.
  player.PlayRange(0, 705600, false);
  ASSERT_EQ(audio.writes().size(), 3u);
  EXPECT_EQ(audio.writes()[0].length, uint32_t(C));
  EXPECT_EQ(audio.writes()[1].length, uint32_t(C));
  EXPECT_EQ(audio.writes()[2].length, 0u);

  runToSecond(12);
  EXPECT_EQ(waveoutputAt, std::vector<uint64_t>{352800});  // 8.0 s
  EXPECT_EQ(player.Playing, 0);
  EXPECT_EQ(audio.writes().size(), 3u);
  EXPECT_TRUE(repeatsRange(audio.played(), 0, 705600, 0, 705600));
  // The empty write adds nothing to what is heard.
  EXPECT_EQ(audio.played().size(), 705600u);
}

TEST_F(PlayerScenarios, ExactRingSizeOneShotPlaysToItsLastByte) {
  ASSERT_EQ(player.Open(), 0);
  // Six full buffers from byte 100 fill six writes exactly; OnWaveoutput comes when all 2,116,800
  // bytes, 1,058,400 frames, have played.
  player.PlayRange(100, 6 * C, false);
  EXPECT_EQ(player.OneShot, 1);
  ASSERT_EQ(audio.writes().size(), 6u);
  runToSecond(30);
  EXPECT_EQ(waveoutputAt, std::vector<uint64_t>{6 * 176400});
  EXPECT_EQ(audio.played(), sampleBytes(100, 6 * C));
}

TEST_F(PlayerScenarios, LoopStartedOverAStreamIsNotRefilledByTheOldNotices) {
  ASSERT_EQ(player.Open(), 0);
  player.PlayRange(0, 2646000, true);
  runToSecond(1);
  player.Stop();
  // Stopping after one second leaves six buffers of the old loop with the device, and the new loop
  // counts them as notices to swallow.
  player.PlayRange(44100, 44100, true);
  EXPECT_EQ(player.SwallowCount, 6);
  // One pump delivers all six and the count falls to zero without any refill from them.
  Virtual::pump();
  EXPECT_EQ(player.SwallowCount, 0);

  runToSecond(12);
  size_t before5s = 0;
  // By 5 s there are six writes from the old loop and six from the new, the new ones in slots 1..6
  // holding the half-second range.
  for (const auto& w : audio.writes()) before5s += w.writtenAt < 5 * 44100;
  EXPECT_EQ(before5s, 12u);
  for (size_t i = 6; i < 12; ++i) {
    const auto& w = audio.writes()[i];
    EXPECT_EQ(slotOf(w.header), int(i - 5));
    EXPECT_TRUE(repeatsRange(w.bytes, 0, size_t(C), 44100, 44100)) << "write " << i + 1;
  }
  const std::vector<uint8_t>& played = audio.played();
  // The first second heard is the old loop; everything after it is the new one.
  EXPECT_TRUE(repeatsRange(played, 0, 88200, 0, 88200));
  EXPECT_TRUE(repeatsRange(played, 88200, played.size() - 88200, 44100, 44100));
  EXPECT_EQ(audio.starvedFrames(), 0u);
  EXPECT_TRUE(waveoutputAt.empty());
}

TEST_F(PlayerScenarios, SegmentStopWithoutResetThenTheNextSegment) {
  ASSERT_EQ(player.Open(), 0);
  // NoResetOnStop keeps Stop from resetting the device.
  player.NoResetOnStop = 1;
  player.PlayRange(0, 44100, false);
  runToSecond(0.2);
  player.Stop();
  EXPECT_EQ(audio.resets().size(), 1u);  // only PlayRange's own
  // Only the single buffer of the half-second segment is pending.
  EXPECT_EQ(player.SwallowCount, 1);
  player.PlayRange(44100, 22050, false);
  ASSERT_EQ(audio.resets().size(), 2u);
  // The next PlayRange resets at 17,640 bytes, which is 0.2 s × 88,200.
  EXPECT_EQ(audio.resets()[1].position, 17640u);

  runToSecond(2);
  std::vector<uint8_t> expected = sampleBytes(0, 17640);
  const std::vector<uint8_t> second = sampleBytes(44100, 22050);
  expected.insert(expected.end(), second.begin(), second.end());
  // Heard: the first 17,640 bytes of the first segment, then all 22,050 of the second;
  // OnWaveoutput comes at 8,820 + 11,025 = 19,845 frames.
  EXPECT_EQ(audio.played(), expected);
  EXPECT_EQ(waveoutputAt, std::vector<uint64_t>{19845});  // 0.45 s
  EXPECT_EQ(player.SwallowCount, 0);
}

TEST_F(PlayerScenarios, RefusedRateShowsTheBoxAndPlaysNothing) {
  // The virtual device refuses 11,025 Hz, so Open returns 32 and shows one box, answered Ok.
  audio.refuseRate(11025);
  player.Rate = 11025;
  testing_support::dialogs().answer(platform::BoxButton::Ok);
  EXPECT_EQ(player.Open(), 32);

  const auto& boxes = testing_support::dialogs().boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].request.caption, "Error Opening Wave Output Device:#32");
  EXPECT_EQ(boxes[0].request.text,
            "Soundcard cannot cope with playback rate of sample;\r\n"
            "Try selecting the Microsoft Sound Mapper device in options.");
  EXPECT_EQ(boxes[0].request.buttons, std::vector<platform::BoxButton>{platform::BoxButton::Ok});
  EXPECT_EQ(boxes[0].request.icon, platform::BoxIcon::None);
  EXPECT_EQ(player.DeviceOpen, 0);

  // With no device open, PlayRange still marks the play running but writes nothing, and Stop
  // clears the flag.
  player.PlayRange(0, 22050, false);
  EXPECT_EQ(player.Playing, 1);
  EXPECT_TRUE(audio.writes().empty());
  player.Stop();
  EXPECT_EQ(player.Playing, 0);
}

// Rates a file may still carry but no card plays: the same box, and no buffer sized by them.
TEST_F(PlayerScenarios, ARateNoDevicePlaysShowsTheRateBox) {
  // Each rate is refused before any device open is tried; the dialogs are reset so each pass sees
  // exactly one box.
  for (const uint32_t rate : {1073741823u, 2147483647u, 4294967295u}) {
    SCOPED_TRACE(rate);
    testing_support::dialogs().reset();
    testing_support::dialogs().answer(platform::BoxButton::Ok);
    player.Rate = rate;
    EXPECT_EQ(player.Open(), 32);
    ASSERT_EQ(testing_support::dialogs().boxes().size(), 1u);
    EXPECT_EQ(testing_support::dialogs().boxes()[0].request.caption,
              "Error Opening Wave Output Device:#32");
    EXPECT_EQ(player.DeviceOpen, 0);
    EXPECT_TRUE(audio.opens().empty());
  }
}

TEST_F(PlayerScenarios, OtherOpenFailuresShowTheLayersText) {
  // Any other open error returns its own code and puts the layer's text for that code in the box.
  audio.failOpensWith(platform::waveout::kAllocated);
  testing_support::dialogs().answer(platform::BoxButton::Ok);
  EXPECT_EQ(player.Open(), 4);
  const auto& boxes = testing_support::dialogs().boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].request.caption, "Error Opening Wave Output Device:#4");
  EXPECT_EQ(boxes[0].request.text, platform::waveout::errorText(4));
}

TEST_F(PlayerScenarios, SoloingKeepsTheLouderLevelAndCloseRestoresTheSavedVolume) {
  // Low half 0x4000 and high half 0x8000; channel 2 gives 0x00008000, so the low half is the left
  // level.
  audio.setStartVolume(0x80004000u);
  ASSERT_EQ(player.Open(), 0);
  EXPECT_EQ(player.SavedVolume, 0x80004000u);
  player.SetChannelVolume(2);  // left only, at the louder level
  player.SetChannelVolume(1);  // then right only: the level stays
  player.SetChannelVolume(3);
  player.SetChannelVolume(9);  // changes nothing
  player.Close();
  std::vector<uint32_t> set;
  for (const auto& v : audio.volumes()) set.push_back(v.volume);
  // The order set is left only, right only, both at 0x8000, then the saved 0x80004000 twice.
  EXPECT_EQ(set, (std::vector<uint32_t>{0x00008000u, 0x80000000u, 0x80008000u, 0x80004000u,
                                        0x80004000u}));
}

TEST_F(PlayerScenarios, DeviceNameAndIndexFollowEachOther) {
  audio.setDevices({"Speakers", "Headphones"});
  // Setting the index picks up its product name, and setting a name looks the index up among the
  // devices.
  player.setDeviceID(1);
  EXPECT_EQ(player.ProductName(), "Headphones");
  player.setProductName("Speakers");  // the device itself, not the default named apart
  EXPECT_EQ(player.DeviceID(), 0);
  // The default's name, like a name no device has, maps to -1.
  player.setProductName("Default output");
  EXPECT_EQ(player.DeviceID(), -1);
  player.setProductName("Nothing");
  EXPECT_EQ(player.DeviceID(), -1);
  // While Loading, a name change leaves the index as it was.
  player.Loading = true;
  player.setProductName("Headphones");
  EXPECT_EQ(player.DeviceID(), -1);
  player.Loading = false;
  player.setProductName("Headphones");
  EXPECT_EQ(player.DeviceID(), 1);
}

}  // namespace
}  // namespace player_testing
