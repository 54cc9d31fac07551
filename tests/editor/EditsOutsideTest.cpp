// The clipboard images and the edits checked by outside tools: a Copy saved to a file
// read by python3's wave module and soxi; sox files pasted whole; Crop against sox's
// trim, Reverse against sox's reverse, and Silence's fade recomputed by python3.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analysis/Document.h"
#include "editor/EditState.h"
#include "editor/EditWindowFixture.h"
#include "support/MouseDocument.h"
#include "editor/SegmentEdits.h"
#include "support/FakeClipboard.h"
#include "support/OutsideTools.h"
#include "support/PcmBytes.h"
#include "support/WaveFixtures.h"

namespace {

using fixtures::Bytes;
using testing_support::ToolRun;

// Clamps both ends to the stream, so a range past the end or a reversed range yields fewer bytes
// or none, and returns the raw bytes for comparison with what sox or python print.
std::string documentBytes(int64_t from, int64_t to) {
  to = std::min(to, doc::SampleStream.size());
  from = std::min(from, to);
  return std::string(reinterpret_cast<const char*>(doc::SampleStream.data()) + from,
                     size_t(to - from));
}

class EditsOutside : public editor_testing::EditWindowFixture {
 protected:
  void SetUp() override {
    EditWindowFixture::SetUp();
    const std::string missing = testing_support::soxMissing();
    // Every test here runs sox, so the whole fixture is skipped with the given reason when it is
    // missing.
    if (!missing.empty()) GTEST_SKIP() << missing;
  }
  // sox ARGS..., which must succeed.
  static void sox(const std::vector<std::string>& args) {
    const ToolRun run = testing_support::runTool(*testing_support::findTool("sox"), args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
  }
  static std::string rawOf(const std::string& path) {
    const auto samples = testing_support::soxSamples({path});
    // A file sox cannot read gives a message instead of bytes, so the failed comparison names the
    // file.
    return samples[0].value_or("(sox could not read " + path + ")");
  }
  // A loop of noise-like stereo samples, from sox, opened in the window.
  void openSoxLoop(int channels, const std::string& frames) {
    // -R keeps the noise the same from run to run and -D turns off dither, so the samples read
    // back are exactly the ones sox wrote.
    const std::string made = fixtures::scratchPath("made.wav");
    // The rate and channels of the null input, so the frames are counted at 44100 Hz.
    sox({"-R", "-D", "-r", "44100", "-c", std::to_string(channels), "-n", "-b", "16", made,
         "synth", frames + "s", "whitenoise", "vol", "0.5"});
    // The raw bytes are decoded to 16-bit samples and written again by openLoop, so the window
    // loads the same values sox made.
    const std::vector<int16_t> samples =
        testing_support::pcmSamples(testing_support::toBytes(rawOf(made)));
    openLoop(samples, uint16_t(channels));
  }
  testing_support::FakeClipboard clipboard;
};

TEST_F(EditsOutside, ACopySavedToAFileReadsAsTheSample) {
  // 3000 stereo frames of two 16-bit samples make 12000 bytes, the range every check below
  // compares.
  openSoxLoop(2, "3000");
  window->mnuCopyAllClick();
  ASSERT_TRUE(clipboard.image());
  const std::string copy = fixtures::scratchPath("copy.wav");
  fixtures::writeFile(copy, *clipboard.image());

  const testing_support::PythonWaveResult python = testing_support::pythonWaveInfo({copy});
  if (!python.skipReason.empty()) GTEST_SKIP() << python.skipReason;
  ASSERT_TRUE(python.error.empty()) << python.error;
  ASSERT_EQ(python.files.size(), 1u);
  EXPECT_EQ(python.files[0].nchannels, 2);
  EXPECT_EQ(python.files[0].sampwidth, 2);
  EXPECT_EQ(python.files[0].framerate, 44100);
  EXPECT_EQ(python.files[0].nframes, 3000);
  // The data frames python reads are the document's bytes, byte for byte.
  EXPECT_EQ(python.files[0].frames, documentBytes(0, 12000));

  const auto info = testing_support::soxInfo({copy});
  ASSERT_TRUE(info);
  EXPECT_EQ((*info)[0].rate, 44100);
  EXPECT_EQ((*info)[0].channels, 2);
  EXPECT_EQ((*info)[0].bits, 16);
  EXPECT_EQ((*info)[0].samples, 3000);
  EXPECT_EQ(rawOf(copy), documentBytes(0, 12000));
}

TEST_F(EditsOutside, WholeSoxFilesPasteAsTheirSamples) {
  openLoop(std::vector<int16_t>(2000, 5));
  struct Row {
    std::string rate;
    std::string channels;
  };
  for (const Row& row : {Row{"48000", "2"}, Row{"22050", "1"}}) {
    SCOPED_TRACE(row.rate + " Hz, " + row.channels + " channels");
    const std::string pasted = fixtures::scratchPath("p" + row.channels + ".wav");
    sox({"-R", "-D", "-n", "-r", row.rate, "-c", row.channels, "-b", "16", pasted, "synth",
         "0.1", "sine", "440"});
    clipboard.hold(fixtures::readWholeFile(pasted));
    // The pasted file replaces the document whole, so its rate and channels, not the loop's,
    // become the document's.
    window->action("mnuPasteAllKeep")->trigger();
    EXPECT_EQ(doc::SampleRate, uint32_t(std::stoi(row.rate)));
    EXPECT_EQ(doc::SampleChannels, std::stoi(row.channels));
    EXPECT_EQ(documentBytes(0, doc::SampleSize), rawOf(pasted));
  }
}

TEST_F(EditsOutside, CropOfAStereoRegionIsSoxsTrim) {
  openSoxLoop(2, "4000");
  const std::string in = fixtures::scratchPath("in.wav");
  const std::string trimmed = fixtures::scratchPath("o.wav");
  fixtures::writeFile(in, fixtures::readWholeFile(path));
  // trim 1000s 1000s keeps 1000 frames from frame 1000; at 4 bytes a stereo frame that is bytes
  // 4000 .. 8000, the locators set below.
  sox({"-D", in, trimmed, "trim", "1000s", "1000s"});
  doc::LeftLocator = 4000;
  doc::RightLocator = 8000;
  window->CropRegion1Click();
  ASSERT_EQ(doc::SampleSize, 4000);
  // After Crop the document is only the region, so it is compared whole with sox's output.
  EXPECT_EQ(documentBytes(0, 4000), rawOf(trimmed));
}

TEST_F(EditsOutside, AReverseOfMonoOrLinkedIsSoxsReverse) {
  for (const int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    openSoxLoop(channels, "4000");
    const int64_t frame = 2 * channels;
    // Points at frames 1000 and 3000 in either layout; sox's trim 1000s 2000s below cuts the same
    // frames.
    editor_testing::setFoundPoints({{uint32_t(1000 * frame)}, {uint32_t(3000 * frame)}});
    const std::string segment = fixtures::scratchPath("seg.wav");
    const std::string reversed = fixtures::scratchPath("r.wav");
    const std::string whole = fixtures::scratchPath("whole.wav");
    fixtures::writeFile(whole, fixtures::readWholeFile(path));
    sox({"-D", whole, segment, "trim", "1000s", "2000s"});
    sox({"-D", segment, reversed, "reverse"});
    editor::MouseX = 400;  // the middle: inside 1000 .. 3000 frames
    editor::MouseY = 150;
    window->mnuReverseClick();
    EXPECT_EQ(documentBytes(1000 * frame, 3000 * frame), rawOf(reversed));
    // A fresh window for the next channel count; openLoop makes its own.
    window.reset();
  }
}

TEST_F(EditsOutside, SilencesFadeIsPythonsRounding) {
  const auto python = testing_support::findSystemPython();
  if (!python) GTEST_SKIP() << "python3 is not installed";
  std::vector<int16_t> ramp(6000);
  // The same formula as the python line, so both sides fade identical samples.
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = int16_t(int(i * 37) % 30001 - 15000);
  openLoop(ramp);
  editor_testing::setFoundPoints({{4000}, {6000}});
  editor::MouseX = 300;  // byte 4500: the fade runs from byte 3500, sample 1750
  window->mnuSilenceClick();
  // python3's round takes halves to even, so the fade must round that way too to match.
  const ToolRun run = testing_support::runTool(
      *python, {"-c",
                "import sys\n"
                "v = [(i * 37) % 30001 - 15000 for i in range(6000)]\n"
                "print(' '.join(str(round(v[1750 + i] * (249 - i) / 249)) for i in range(250)))"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::string ours;
  // Sample 1750 + i lies at byte 3500 + 2 * i; print ends its line with a newline, added on our
  // side before comparing.
  for (int i = 0; i < 250; ++i)
    ours += (i ? " " : "") + std::to_string(editor_testing::documentSample(3500 + 2 * i));
  EXPECT_EQ(ours + "\n", run.out);
}

}  // namespace
