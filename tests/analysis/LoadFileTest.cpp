// LoadFile, the load thread's five steps and its end, run through the main loop.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "LoadFixture.h"
#include "analysis/LoadFile.h"
#include "analysis/LoadQuestions.h"
#include "analysis/PointsUndo.h"
#include "platform/MainLoop.h"
#include "support/OutsideTools.h"

namespace {

using platform::BoxButton;
using platform::BoxIcon;
using testing_support::dialogs;

class LoadFileTest : public testing_support::LoadTest {};

// A drum-like loop: eight 0.5 s bursts of noise, 16-bit stereo at 44100 Hz.
std::optional<std::string> soxLoop(const std::string& path) {
  // Uses the same bursts as the hit-finder fixture, but in stereo. It returns nothing if sox is
  // missing, fails to start, or exits with a nonzero code.
  const auto sox = testing_support::findTool("sox");
  if (!sox) return std::nullopt;
  const auto run = testing_support::runTool(
      *sox, {"-R",    "-D",  "-n",    "-r",   "44100",      "-b",   "16", "-c",
             "2",     path,  "synth", "0.05", "whitenoise", "fade", "0",  "0.05",
             "0.045", "pad", "0.25",  "0.2",  "repeat",     "7"});
  if (!run.started || run.exitCode != 0) return std::nullopt;
  return path;
}

std::optional<double> soxDuration(const std::string& path) {
  const auto soxi = testing_support::findTool("soxi");
  if (!soxi) return std::nullopt;
  const auto run = testing_support::runTool(*soxi, {"-D", path});
  if (!run.started || run.exitCode != 0) return std::nullopt;
  // std::stod reads the leading number in soxi's output and ignores the trailing newline.
  return std::stod(run.out);
}

// "%.2f" turns 60.0 into "60.00", the form that the tempo label uses.
std::string twoDecimals(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

struct OneBarCase {
  bool defaultOneBar;
  std::string bars;
  int barsPerRegion;  // the tempo label is that many bars over the whole loop
};

class OpensTheSoxLoop : public LoadFileTest, public testing::WithParamInterface<OneBarCase> {};

TEST_P(OpensTheSoxLoop, ShowsItAndAnalysesIt) {
  // soxMissing returns an empty string when the tools are present, and otherwise the reason for
  // skipping.
  if (const std::string missing = testing_support::soxMissing(); !missing.empty())
    GTEST_SKIP() << missing;
  const auto path = soxLoop(fixtures::scratchPath("loop.wav"));
  ASSERT_TRUE(path);
  const auto info = testing_support::soxInfo({*path});
  const auto duration = soxDuration(*path);
  const auto samples = testing_support::soxSamples({*path});
  ASSERT_TRUE(info && duration && samples[0]);
  // The expected byte count of 16-bit sound data: samples times channels times two bytes.
  const int64_t dataBytes = (*info)[0].samples * (*info)[0].channels * 2;

  host.defaultOneBar_ = GetParam().defaultOneBar;
  bool busyAtPaint = false;
  // The host's paint handler is wrapped so Busy can be recorded at paint time; the original
  // handler is still called, so the analysis starts as it would otherwise.
  auto startsAnalysis = host.onPaintWaveform;
  host.onPaintWaveform = [&] {
    busyAtPaint = doc::Busy;
    startsAnalysis();
  };

  // LoadFile returns as soon as the load is queued, so Busy and "Loading..." can be seen before
  // settle.
  ASSERT_TRUE(analysis::LoadFile(*path));
  EXPECT_TRUE(doc::Busy);
  EXPECT_EQ(host.statusText(1), "Loading...");
  settle();

  EXPECT_EQ(host.caption(), "loop.wav - Brackenloop");
  EXPECT_EQ(host.statusText(1), "16 Bit / 44100 hz stereo");
  EXPECT_EQ(doc::CurrentFile, *path);
  EXPECT_EQ(doc::SampleSize, dataBytes);
  EXPECT_EQ(
      std::string(reinterpret_cast<const char*>(doc::SampleStream.data()), size_t(doc::SampleSize)),
      *samples[0]);
  // A stereo file opens with its channels linked, and with channel 1 as both the first and last
  // channel.
  EXPECT_TRUE(doc::StereoLinked);
  EXPECT_EQ(doc::FirstChannel, 1);
  EXPECT_EQ(doc::LastChannel, 1);
  // The locators and the view cover all the sound data.
  EXPECT_EQ(doc::LeftLocator, 0);
  EXPECT_EQ(doc::RightLocator, dataBytes);
  EXPECT_EQ(doc::ViewStart, 0);
  EXPECT_EQ(doc::ViewEnd, dataBytes);
  EXPECT_EQ(doc::ViewLength, dataBytes);
  // A fresh document gets a Threshold of 65536, shown as 0% sensitivity.
  EXPECT_EQ(doc::Threshold, 65536);
  EXPECT_TRUE(host.recorded("setSensitivityLabel(0%)"));
  EXPECT_EQ(host.barsCaption(), GetParam().bars);
  // With one bar by default, the label is 240 / duration; with the default turned off,
  // barsPerRegion is 0 and the label reads "0.00 BPM".
  EXPECT_TRUE(host.recorded("setTempoLabel(" +
                            twoDecimals(GetParam().barsPerRegion * 240.0 / *duration) + " BPM)"));
  EXPECT_EQ(lastEnabled("Saveitem"), true);
  EXPECT_EQ(lastEnabled("SaveAsitem"), true);
  EXPECT_TRUE(doc::FileLoaded);
  EXPECT_TRUE(host.playerOpen());
  EXPECT_TRUE(host.recorded("setPlayerFormat(44100,2)"));

  // The load leaves Busy to the analysis, whose end is the only ClearBusy.
  EXPECT_TRUE(busyAtPaint);
  EXPECT_EQ(count("ClearBusy()"), 1);
  const auto& calls = host.calls();
  // The call right after the single ClearBusy must be RenderWave, which shows that the analysis's
  // end cleared Busy.
  const auto cleared = std::find(calls.begin(), calls.end(), "ClearBusy()");
  ASSERT_NE(cleared, calls.end());
  EXPECT_EQ(*std::next(cleared), "RenderWave()") << "cleared by the analysis's end";
  EXPECT_FALSE(doc::Busy);
  EXPECT_FALSE(doc::AnalysisPending);
  EXPECT_GT(doc::FoundCount, 0) << "the hit finder ran over the loaded sample";
}

INSTANTIATE_TEST_SUITE_P(DefaultOneBar, OpensTheSoxLoop,
                         testing::Values(OneBarCase{true, "1", 1}, OneBarCase{false, "0", 0}),
                         [](const auto& info) {
                           // The instances are named after the default-one-bar setting.
                           return info.param.defaultOneBar ? std::string("On") : "Off";
                         });

TEST_F(LoadFileTest, MonoOpensUnlinkedWithTheChannelItemsOff) {
  // Setting StereoLinked to true first shows that the mono load clears it.
  doc::StereoLinked = true;
  loadDocument(wav("mono.wav", 1, 1000));
  // Loaded again, now with the steps recorded.
  ASSERT_TRUE(analysis::LoadFile(doc::CurrentFile));
  settle();
  EXPECT_EQ(host.statusText(1), "16 Bit / 44100 hz mono");
  EXPECT_FALSE(doc::StereoLinked);
  // 1000 mono frames give 2000 bytes, and the right locator sits at the end of them.
  EXPECT_EQ(doc::SampleSize, 2000);
  EXPECT_EQ(doc::RightLocator, 2000);
  // For mono, the C button and the selected-segment view are hidden, and both channel items are
  // disabled but checked.
  EXPECT_TRUE(host.recorded("setCommandVisible(CButton,0)"));
  EXPECT_TRUE(host.recorded("setSelectedSegmentViewVisible(0)"));
  EXPECT_EQ(lastEnabled("LeftChannel"), false);
  EXPECT_EQ(lastEnabled("RightChannel"), false);
  EXPECT_TRUE(host.commandChecked("LeftChannel"));
  EXPECT_TRUE(host.commandChecked("RightChannel"));
}

// The old document goes before the new one is read: the device closed, the tables
// cleared, nothing left that needs a document.
TEST_F(LoadFileTest, TheFirstStepClosesTheOldDocument) {
  loadDocument(wav("old.wav"));
  // A live point is placed at index 2 so the test can see whether closing the old document clears
  // it.
  doc::FoundCount = 3;
  doc::FoundPoints[2] = doc::TPointRecord{4000, 900, 1, 1, 1, 0};
  const std::string next = wav("next.wav", 2, 500);
  // Seen when the device closes, before the analysis of the new sample fills the table.
  std::optional<bool> loadedAtClose;
  doc::TPointRecord pointAtClose{};
  bool onMainThread = false;
  // The close hook captures the document's state at the moment the device closes, which is after
  // the old document is cleared but before the new sample is analysed.
  host.onClosePlayer = [&] {
    loadedAtClose = doc::FileLoaded;
    pointAtClose = doc::FoundPoints[2];
    onMainThread = platform::mainloop::isMainThread();
  };

  ASSERT_TRUE(analysis::LoadFile(next));
  settle();
  EXPECT_EQ(loadedAtClose, false) << "FileLoaded is cleared first";
  EXPECT_TRUE(onMainThread) << "the load thread's steps run on the main thread";
  // The point at index 2 reads as zeros at close time.
  EXPECT_EQ(pointAtClose.Position, 0u);
  EXPECT_EQ(pointAtClose.Enabled, 0);
  EXPECT_EQ(pointAtClose.Locked, 0);
  EXPECT_TRUE(host.recorded("stopPlayback()"));
  EXPECT_TRUE(host.recorded("truncateUndoFile()"));
  EXPECT_TRUE(host.recorded("selectSelectTool()"));
  EXPECT_EQ(doc::CurrentFile, next);
  EXPECT_EQ(doc::SampleSize, 2000);
  EXPECT_EQ(host.caption(), "next.wav - Brackenloop");
  EXPECT_TRUE(boxTexts().empty()) << "no question: the first step closed the document";
}

// A point added in the document before must not be undone in the new one.
TEST_F(LoadFileTest, TheNewDocumentHasNothingToUndo) {
  loadDocument(wav("old.wav"));
  // A recorded point undo enables both the Undo menu item and its button, and the new load must
  // disable them again.
  analysis::recordPointUndo(5, 1);
  ASSERT_EQ(lastEnabled("mnuUndo"), true);
  ASSERT_EQ(lastEnabled("SpeedButton12"), true);

  ASSERT_TRUE(analysis::LoadFile(wav("next.wav", 2, 500)));
  settle();
  EXPECT_EQ(doc::CurrentFile, fixtures::scratchPath("next.wav"));
  EXPECT_EQ(doc::UndoState, 0);
  EXPECT_EQ(lastEnabled("mnuUndo"), false);
  EXPECT_EQ(lastEnabled("SpeedButton12"), false);
}

// A file that ends inside its sound data opens with what is there, and says so once
// the load is done; a whole file says nothing. The counts are the data chunk's declared
// size and the bytes of it before the file's end.
TEST_F(LoadFileTest, AnIncompleteFileOpensWithOneWarning) {
  using fixtures::Order;
  // Truncates a file image to the given length, leaving the header declaring the full size.
  const auto cut = [](fixtures::Bytes image, size_t length) {
    image.resize(length);
    return image;
  };
  // Each case gives the bytes expected in SampleSize and the warning text, if any. For frame.wav,
  // 1002 bytes at four bytes per stereo frame is 250 whole frames, so 1000 bytes load.
  // unknown.wav's 1001 frames load as 4004 bytes.
  const struct {
    const char* name;
    fixtures::Bytes image;
    int64_t loadedSize;
    std::string warning;  // empty: none
  } cases[] = {
      // Four seconds of stereo at 44100 Hz declared, the file ends 50000 bytes in.
      {"cut.wav",
       cut(fixtures::wavFile({.channels = 2}, fixtures::pattern(176400, 2, 16, Order::Little)),
           44 + 50000),
       50000, "File is incomplete: 50000 of 705600 bytes of sound data are present."},
      // Ends inside a frame: the whole frames load, the count is every byte there.
      {"frame.wav",
       cut(fixtures::wavFile({.channels = 2}, fixtures::pattern(1000, 2, 16, Order::Little)),
           44 + 1002),
       1000, "File is incomplete: 1002 of 4000 bytes of sound data are present."},
      // FORM, COMM and the SSND header take 54 bytes; 2000 bytes of data declared.
      {"cut.aiff",
       cut(fixtures::aiffFile(1, 16, 44100, fixtures::pattern(1000, 1, 16, Order::Big)),
           54 + 500),
       500, "File is incomplete: 500 of 2000 bytes of sound data are present."},
      {"whole.wav", fixtures::wavFile({.channels = 2}, fixtures::pattern(1000, 2, 16, Order::Little)),
       4000, ""},
      {"whole.aiff", fixtures::aiffFile(1, 16, 44100, fixtures::pattern(1000, 1, 16, Order::Big)),
       2000, ""},
      // Written to a pipe: placeholder sizes, and every byte to the end is there.
      {"piped.wav",
       fixtures::riffImage({fixtures::fmtChunk({.channels = 2}),
                            {"data", fixtures::pattern(1000, 2, 16, Order::Little), 0x7FFFF000u}},
                           "WAVE", 0x7FFFF024u),
       4000, ""},
      {"unknown.wav",
       fixtures::riffImage({fixtures::fmtChunk({.channels = 2}),
                            {"data", fixtures::pattern(1001, 2, 16, Order::Little), 0xFFFFFFFFu}},
                           "WAVE", 0),
       4004, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Boxes are reset per case, and Ok is queued only when a warning box is expected.
    testing_support::dialogs().reset();
    if (!c.warning.empty()) testing_support::dialogs().answer(BoxButton::Ok);
    const std::string path = fixtures::scratchPath(c.name);
    fixtures::writeFile(path, c.image);
    ASSERT_TRUE(analysis::LoadFile(path));
    settle();
    EXPECT_TRUE(doc::FileLoaded);
    EXPECT_EQ(doc::CurrentFile, path);
    EXPECT_EQ(doc::SampleSize, c.loadedSize);
    if (c.warning.empty()) {
      EXPECT_TRUE(boxTexts().empty());
      continue;
    }
    ASSERT_EQ(boxTexts(), std::vector<std::string>{c.warning});
    const platform::BoxRequest& box = testing_support::dialogs().boxes()[0].request;
    EXPECT_EQ(box.icon, BoxIcon::Warning);
    EXPECT_EQ(box.buttons, std::vector<BoxButton>{BoxButton::Ok});
    // The warning appears after the load is done, so Busy is already clear.
    EXPECT_FALSE(doc::Busy);
  }
}

TEST_F(LoadFileTest, AReadOnlyFileOpensWithSaveOffEvenForRoot) {
  const std::string path = wav("locked.wav");
  // The file's mode is made read-only; Save is expected to be off and Save As on.
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  ASSERT_TRUE(analysis::LoadFile(path));
  settle();
  EXPECT_TRUE(doc::FileLoaded);
  EXPECT_EQ(lastEnabled("Saveitem"), false);
  EXPECT_EQ(lastEnabled("SaveAsitem"), true);
}

// The file passes the check and is cut to 20 bytes while the old document closes.
TEST_F(LoadFileTest, AFileCutBeforeTheReadEndsWithNoDocument) {
  loadDocument(wav("open.wav"));
  const std::string path = wav("cut.wav");
  // The file is cut after the check has passed and while the old document is closing, so the read
  // that follows fails.
  host.onClosePlayer = [&] { std::filesystem::resize_file(path, 20); };
  dialogs().answer(BoxButton::Ok);

  ASSERT_TRUE(analysis::LoadFile(path));
  settle();
  ASSERT_EQ(dialogs().boxes().size(), 1u);
  EXPECT_EQ(dialogs().boxes()[0].request.text, analysis::kUnableToLoad);
  EXPECT_EQ(dialogs().boxes()[0].request.icon, BoxIcon::Error);
  // After the failure nothing is open: the caption, status text, path and size are all reset.
  EXPECT_EQ(host.caption(), "Brackenloop");
  EXPECT_EQ(host.statusText(1), "No File Loaded");
  EXPECT_FALSE(doc::FileLoaded);
  EXPECT_FALSE(doc::Busy);
  EXPECT_TRUE(doc::CurrentFile.empty());
  EXPECT_EQ(doc::SampleSize, 0);
  // The one SetBusy is matched by one ClearBusy, so the window is not left disabled.
  EXPECT_EQ(count("SetBusy()"), 1);
  EXPECT_EQ(count("ClearBusy()"), 1) << "the window is enabled again";
  EXPECT_FALSE(host.recorded("setCaption(cut.wav - Brackenloop)"));
  EXPECT_FALSE(host.recorded("openPlayer()"));
  EXPECT_EQ(host.calls().back(), "relayoutWorkArea()") << "LoadDone still runs";
}

// The command line and the reload have no check of their own: LoadFile's is theirs.
struct RefusedCase {
  std::string name;
  int bits;
  std::string text;
  BoxIcon icon;
};

class LoadFileRefuses : public LoadFileTest, public testing::WithParamInterface<RefusedCase> {};

TEST_P(LoadFileRefuses, WithOpensMessageAndStartsNothing) {
  // bits set to 0 selects the text-file case.
  const std::string path =
      GetParam().bits ? wav("x.wav", 2, 100, GetParam().bits) : textFile("x.wav");
  dialogs().answer(BoxButton::Ok);
  EXPECT_FALSE(analysis::LoadFile(path));
  ASSERT_EQ(boxTexts(), std::vector<std::string>{GetParam().text});
  EXPECT_EQ(dialogs().boxes()[0].request.icon, GetParam().icon);
  EXPECT_FALSE(doc::Busy);
  // A refused file reaches no host call and creates no worker thread.
  EXPECT_TRUE(host.calls().empty());
  EXPECT_FALSE(doc::WorkerThread);
}

INSTANTIATE_TEST_SUITE_P(
    Files, LoadFileRefuses,
    testing::Values(RefusedCase{"EightBit", 8, analysis::kUnrecognisedType, BoxIcon::Warning},
                    RefusedCase{"Text", 0, analysis::kUnableToLoad, BoxIcon::Error}),
    [](const auto& info) { return info.param.name; });

TEST_F(LoadFileTest, TheCommandLinesFileIsMadeAbsolute) {
  const std::string path = wav("cmd.wav", 1, 100);
  // The path is made relative to the working directory and checked to be relative, so the test
  // shows that LoadCommandLineFile turns it back into the absolute path.
  const std::string relative =
      std::filesystem::relative(path, std::filesystem::current_path()).string();
  ASSERT_NE(relative.front(), '/');
  ASSERT_TRUE(analysis::LoadCommandLineFile(relative));
  settle();
  EXPECT_EQ(doc::CurrentFile, path);
  EXPECT_EQ(host.caption(), "cmd.wav - Brackenloop");
}

// Only a regular file is loaded; anything else is one warning and no load attempt.
TEST_F(LoadFileTest, ACommandLineThatNamesNoRegularFileIsOneWarning) {
  const std::string folder = fixtures::scratchPath("folder.wav");
  std::filesystem::create_directories(folder);
  const std::string fifo = fixtures::scratchPath("fifo.wav");
  // A fifo left by an earlier run is removed, so mkfifo can create it again.
  std::filesystem::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const struct {
    const char* what;
    std::string argument;
  } cases[] = {
      {"missing", fixtures::scratchPath("gone.wav")},
      {"empty", ""},
      {"folder", folder},
      {"FIFO", fifo},
      {"device", "/dev/null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs().reset();
    host.calls().clear();
    dialogs().answer(BoxButton::Ok);
    // Each argument that is not a regular file is refused before LoadFile runs, with the same
    // warning and no host calls.
    EXPECT_FALSE(analysis::LoadCommandLineFile(c.argument));
    ASSERT_EQ(boxTexts(), std::vector<std::string>{"Error opening file - check path!"});
    EXPECT_EQ(dialogs().boxes()[0].request.icon, BoxIcon::Warning);
    EXPECT_FALSE(doc::FileLoaded);
    EXPECT_FALSE(doc::Busy);
    EXPECT_TRUE(host.calls().empty());
  }
}

}  // namespace
