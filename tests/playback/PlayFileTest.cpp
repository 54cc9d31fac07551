// Previews played from disk: the bytes of an AIFF made by sox and of WAV files written by
// python3's wave module, refills included, and what a preview leaves behind.

#include "PlayerFixture.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>

#include "playback/PreviewFile.h"
#include "support/Tools.h"
#include "support/WaveFixtures.h"
#include "support/PcmBytes.h"

namespace player_testing {
namespace {

using testing_support::findTool;
using testing_support::runTool;

// Tests previews played from disk through the player fixture's virtual device. Each test makes a
// file with sox or python3, skipping when the tool is not found, starts it with PlayFile, runs
// virtual time forward with playOut, and compares the bytes the device played with the raw samples
// the tool wrote. The tests cover refills, a data chunk that claims more than the file holds, what
// a preview's end or Stop leaves behind, and how range plays and Reload act on a preview.
// PreviewFile::open is checked to open regular files only. haveTool only asks whether findTool
// locates the program.
bool haveTool(const std::string& name) { return findTool(name).has_value(); }

// Runs an outside program with an argument list; true when it exited 0.
bool run(const std::string& program, const std::vector<std::string>& arguments) {
  // Only the exit code counts; anything the program printed is ignored.
  return runTool(program, arguments).exitCode == 0;
}

// A WAV of `frames` frames written by python3's wave module, `cut` bytes then taken off
// its end (its data chunk still claims them); `raw` gets the frames wave reads back.
void pythonWav(const std::string& path, const std::string& raw, int channels, int rate,
               int frames, int cut) {
  // The script is rewritten on every call, so each WAV comes from the same code.
  const std::string script = fixtures::scratchPath("wav.py");
  std::ofstream(script) << R"(import os, struct, sys, wave
path, raw = sys.argv[1], sys.argv[2]
ch, rate, n, cut = (int(a) for a in sys.argv[3:7])
w = wave.open(path, 'wb')
w.setnchannels(ch); w.setsampwidth(2); w.setframerate(rate)
w.writeframes(b''.join(struct.pack('<h', (i * 7919) % 65536 - 32768) for i in range(n * ch)))
w.close()
if cut:
    os.truncate(path, os.path.getsize(path) - cut)
r = wave.open(path, 'rb')
open(raw, 'wb').write(r.readframes(r.getnframes()))
)";
  // The arguments follow the script's argv order: path, raw, channels, rate, frames, cut.
  ASSERT_TRUE(run("python3", {script, path, raw, std::to_string(channels), std::to_string(rate),
                              std::to_string(frames), std::to_string(cut)}))
      << "python3 " << script;
}

// playOut stops at a frame count rather than at the end notice, so tests pass a count well past
// the file's length.
class PlayFile : public PlayerTest {
 protected:
  // Plays until the preview has ended (or `frames` frames went by).
  void playOut(uint64_t frames) { runTo(audio.now() + frames); }
};

TEST_F(PlayFile, AiffPlaysExactlyItsSamplesThroughTheRefills) {
  if (!haveTool("sox") || !haveTool("soxi")) GTEST_SKIP() << "sox is not installed";
  const std::string aif = fixtures::scratchPath("tone.aif");
  const std::string pcm = fixtures::scratchPath("tone.raw");
  // 4 s of mono 16-bit at 22,050 Hz: 88,200 frames, 176,400 bytes.
  ASSERT_TRUE(run("sox", {"-n", "-r", "22050", "-c", "1", "-b", "16", aif, "synth", "4", "sine",
                          "440"}));
  // The reference is little-endian, while AIFF stores samples big-endian, so a match shows the
  // player swapped every block.
  ASSERT_TRUE(run("sox", {aif, "-t", "raw", "-e", "signed-integer", "-b", "16", "-L", pcm}));
  EXPECT_EQ(std::stoll(runTool("soxi", {"-s", aif}).out), 88200);
  const std::vector<uint8_t> expected = fixtures::readWholeFile(pcm);
  ASSERT_EQ(expected.size(), 176400u);

  // With 1 s buffers, two of them, the 4 s file can only finish through refills.
  player.BufferSeconds = 1;
  player.BufferCount = 2;
  ASSERT_EQ(player.Open(), 0);  // at 44,100 Hz: the preview reopens at the file's rate
  ASSERT_EQ(player.PlayFile(aif), 0);
  ASSERT_FALSE(audio.opens().empty());
  EXPECT_EQ(audio.opens().back().format.rate, 22050u);
  EXPECT_EQ(audio.opens().back().format.channels, 1);
  EXPECT_EQ(player.FileMode, 1);
  // 6 s at the file's rate, 2 s past its end.
  playOut(22050 * 6);

  EXPECT_GT(audio.writes().size(), 2u);  // refilled
  EXPECT_EQ(audio.played(), expected);
  EXPECT_EQ(audio.starvedFrames(), 0u);
  // Exactly one end notice for the whole preview.
  EXPECT_EQ(waveoutputAt.size(), 1u);
  // The end of a preview lets the file go and closes the device.
  EXPECT_EQ(player.FileStream, nullptr);
  EXPECT_EQ(player.FileMode, 0);
  EXPECT_EQ(player.DeviceOpen, 0);
}

TEST_F(PlayFile, WavPlaysItsFrames) {
  if (!haveTool("python3")) GTEST_SKIP() << "python3 is not installed";
  const std::string wav = fixtures::scratchPath("stereo.wav");
  const std::string raw = fixtures::scratchPath("stereo.raw");
  // 3 s of stereo, nothing cut.
  pythonWav(wav, raw, 2, 44100, 3 * 44100, 0);
  player.BufferSeconds = 1;
  player.BufferCount = 2;
  ASSERT_EQ(player.PlayFile(wav), 0);
  playOut(44100 * 5);
  EXPECT_EQ(audio.played(), fixtures::readWholeFile(raw));
  EXPECT_EQ(waveoutputAt.size(), 1u);
}

TEST_F(PlayFile, TruncatedWavPlaysOnlyWhatTheFileHolds) {
  if (!haveTool("python3")) GTEST_SKIP() << "python3 is not installed";
  // Old loud blocks: stale bytes past the file's end would be heard.
  ASSERT_EQ(player.Open(), 0);
  // Plays and stops a loop so the device's blocks still hold old audio when the preview starts.
  player.PlayRange(0, 88200, true);
  player.Stop();
  player.Close();

  const std::string wav = fixtures::scratchPath("cut.wav");
  const std::string raw = fixtures::scratchPath("cut.raw");
  // Cutting 4,002 bytes takes 1,000 stereo 16-bit frames and 2 bytes: 176,400 - 4,002 = 172,398 =
  // 4 x 43,099 + 2.
  pythonWav(wav, raw, 2, 44100, 44100, 4 * 1000 + 2);
  std::vector<uint8_t> expected = fixtures::readWholeFile(raw);
  expected.resize(expected.size() - expected.size() % 4);  // only whole frames play
  ASSERT_EQ(expected.size(), 4u * 43099);

  const size_t before = audio.played().size();
  ASSERT_EQ(player.PlayFile(wav), 0);
  EXPECT_EQ(player.RangeLength, 4 * 43099 + 2);
  playOut(44100 * 3);
  EXPECT_EQ(testing_support::bytesSince(audio.played(), before),
            expected);
}

TEST_F(PlayFile, RangePlayAfterAPreviewReadsTheSample) {
  if (!haveTool("python3")) GTEST_SKIP() << "python3 is not installed";
  const std::string wav = fixtures::scratchPath("short.wav");
  const std::string raw = fixtures::scratchPath("short.raw");
  // 4,410 mono frames, 0.1 s.
  pythonWav(wav, raw, 1, 44100, 4410, 0);
  ASSERT_EQ(player.PlayFile(wav), 0);
  playOut(44100);
  // The preview's end closed the device, so the range play needs an Open first.
  ASSERT_EQ(player.DeviceOpen, 0);
  ASSERT_EQ(player.Open(), 0);
  const size_t before = audio.played().size();
  player.PlayRange(0, 8820, false);
  playOut(44100);
  EXPECT_EQ(testing_support::bytesSince(audio.played(), before),
            sampleBytes(0, 8820));
  // One end notice from the preview and one from the range.
  EXPECT_EQ(waveoutputAt.size(), 2u);
}

TEST_F(PlayFile, ReloadLeavesAPreviewAlone) {
  if (!haveTool("sox")) GTEST_SKIP() << "sox is not installed";
  const std::string aif = fixtures::scratchPath("short.aif");
  const std::string pcm = fixtures::scratchPath("short.raw");
  ASSERT_TRUE(run("sox", {"-n", "-r", "44100", "-c", "1", "-b", "16", aif, "synth", "0.5", "sine",
                          "440"}));
  ASSERT_TRUE(run("sox", {aif, "-t", "raw", "-e", "signed-integer", "-b", "16", "-L", pcm}));
  ASSERT_EQ(player.PlayFile(aif), 0);
  // 10 ms into the preview, so Reload comes while it plays.
  playOut(441);
  player.Reload();  // a re-read would lose the byte swap of the AIFF's blocks
  playOut(44100);
  EXPECT_EQ(audio.played(), fixtures::readWholeFile(pcm));
}

TEST_F(PlayFile, RangePlayDuringAPreviewLeavesFileMode) {
  if (!haveTool("python3")) GTEST_SKIP() << "python3 is not installed";
  const std::string wav = fixtures::scratchPath("preview.wav");
  const std::string raw = fixtures::scratchPath("preview.raw");
  pythonWav(wav, raw, 1, 44100, 44100, 0);
  ASSERT_EQ(player.PlayFile(wav), 0);
  playOut(441);
  // This call only ends the preview; nothing is played, and the device must be opened again.
  player.PlayRange(0, 8820, false);  // the preview's Stop closed the device
  EXPECT_EQ(player.FileMode, 0);
  EXPECT_EQ(player.FileStream, nullptr);
  EXPECT_EQ(player.DeviceOpen, 0);
  ASSERT_EQ(player.Open(), 0);
  const size_t before = audio.played().size();
  player.PlayRange(0, 8820, false);
  playOut(44100);
  EXPECT_EQ(testing_support::bytesSince(audio.played(), before),
            sampleBytes(0, 8820));
}

TEST_F(PlayFile, StopEndsThePreviewAndClosesTheDevice) {
  if (!haveTool("python3")) GTEST_SKIP() << "python3 is not installed";
  const std::string wav = fixtures::scratchPath("long.wav");
  const std::string raw = fixtures::scratchPath("long.raw");
  pythonWav(wav, raw, 1, 44100, 44100 * 2, 0);
  ASSERT_EQ(player.PlayFile(wav), 0);
  // 0.1 s into a 2 s file.
  playOut(4410);
  player.Stop();
  EXPECT_EQ(player.DeviceOpen, 0);
  EXPECT_EQ(player.FileStream, nullptr);
  playOut(44100);
  // A stopped preview gives no end notice.
  EXPECT_TRUE(waveoutputAt.empty());
}

TEST(PreviewFileOpen, OnlyRegularFilesOpenAndNothingBlocks) {
  const std::string fifo = fixtures::scratchPath("x.wav");
  std::remove(fifo.c_str());
  // The FIFO has no writer, so the test would hang if open blocked instead of refusing it.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);  // no writer: a blocking open would hang
  EXPECT_EQ(playback::PreviewFile::open(fifo), nullptr);
  // A character device and a folder are refused like the FIFO.
  EXPECT_EQ(playback::PreviewFile::open("/dev/zero"), nullptr);
  EXPECT_EQ(playback::PreviewFile::open(fixtures::scratchPath("")), nullptr);  // a folder
  const std::string regular = fixtures::scratchPath("regular.wav");
  fixtures::writeFile(regular, fixtures::Bytes(16, 1));
  const auto file = playback::PreviewFile::open(regular);
  ASSERT_NE(file, nullptr);
  // size() reports the file's 16 bytes.
  EXPECT_EQ(file->size(), 16);
  std::remove(fifo.c_str());
}

TEST_F(PlayFile, FilesThatCannotBeReadFail) {
  const std::string junk = fixtures::scratchPath("junk.wav");
  fixtures::writeFile(junk, fixtures::Bytes(64, 0x41));
  // PlayFile returns 1 both for a missing file and for bytes in no known format, and nothing
  // reaches the device.
  EXPECT_EQ(player.PlayFile(fixtures::scratchPath("missing.wav")), 1);
  EXPECT_EQ(player.PlayFile(junk), 1);
  EXPECT_EQ(player.Playing, 0);
  EXPECT_TRUE(audio.writes().empty());
}

}  // namespace
}  // namespace player_testing
