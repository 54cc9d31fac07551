// Processing through a plug-in: "Loop" through amp with a preset, a mono plug-in turned
// stereo, a different output rate and length (saved as soxi reads them), and the failures and Cancel that must
// leave the sample, its format, points and title as they were.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include "BridgeFixture.h"
#include "LadspaReference.h"
#include "PluginRunFixture.h"
#include "analysis/Document.h"
#include "platform/FileStream.h"
#include "platform/Registry.h"
#include "processing/DXState.h"
#include "processing/PresetFiles.h"
#include "processing/ProcessThreads.h"
#include "processing/forms/ProcessForm.h"
#include "support/ScriptedDialogs.h"
#include "support/OutsideTools.h"
#include "support/ScriptedModalDialogs.h"
#include "support/ScriptedSaveDialogs.h"
#include "support/Settle.h"
#include "support/WaveFixtures.h"

namespace {

namespace fs = std::filesystem;
using platform::BoxButton;
using platform::BoxIcon;
using processing_testing::PluginRunFixture;
using processing_testing::Samples;
using processing_testing::ramps;
using processing_testing::systemPlugin;
using testing_support::dialogs;
using testing_support::modalDialogs;

// Compared character for character with the box text, line breaks included.
constexpr char kConnectFailed[] =
    "An error occured when trying to connect to the plugin - no preview is \r\npossible.\r\n\r\n"
    "This plugin may be unable to process this data type.\r\n";
// Expected as the second box, after the question and with the Error icon, in the failing rows.
constexpr char kProcessFailed[] = "An processing error occurred!";

// Lists entries of the system temp folder whose file name starts with prefix, since rfind at 0 is
// a starts-with test; a failed run must leave no "BLDX" file there.
std::vector<fs::path> filesNamed(const std::string& prefix) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(QDir::tempPath().toStdString()))
    if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
  return found;
}

// "Half": amp at -6 dB, as our host library keeps a preset.
void storeHalfPreset() {
  // Writes the preset file under presetsFolder, then files the name "Half" with the file's path
  // under the plug-in's registry key, so that "Half" can be picked in presetbox.
  const fs::path folder = processing::presetsFolder() / "LADSPA-1181-amp";
  fs::create_directories(folder);
  const fs::path file = folder / "68616c66.preset";
  std::ofstream(file) << "ladspa-preset 1\nid=1181\n0=-6\n";
  const auto key = platform::Registry().open(platform::RegistryRoot::CurrentUser,
                                             "Software\\DirectShow\\Presets\\LADSPA-1181-amp", true);
  ASSERT_TRUE(key && key->writeString("Half", file.string()));
}

class PluginProcess : public PluginRunFixture {
 protected:
  // Replaces the found points with one enabled channel-1 record per position in slots 1..n, and
  // puts the end sentinel at the sample's end in slot n + 1; slot 0 stays zero.
  void setPoints(const std::vector<uint32_t>& positions) {
    doc::FoundPoints = {};
    for (size_t i = 0; i < positions.size(); ++i) {
      doc::FoundPoints[i + 1].Position = positions[i];
      doc::FoundPoints[i + 1].Enabled = 1;
      doc::FoundPoints[i + 1].Channel = 1;
      doc::FoundPoints[i + 1].Strength = 40000;
    }
    doc::FoundPoints[positions.size() + 1].Position = doc::toPosition(doc::SampleSize);
    doc::FoundCount = int32_t(positions.size());
  }
  // Returns slot 0 through the sentinel, FoundCount + 2 positions, so a moved, dropped or added
  // point and a moved end all show.
  std::vector<uint32_t> points() const {
    std::vector<uint32_t> found;
    for (int i = 0; i <= doc::FoundCount + 1; ++i)
      found.push_back(doc::FoundPoints[size_t(i)].Position);
    return found;
  }
  // Samples are 16-bit, so the byte rate is rate × channels × 2, for example 88200 for mono at
  // 44100; size is in bytes.
  void expectFormat(uint16_t channels, uint32_t rate, int64_t size) {
    EXPECT_EQ(doc::SampleChannels, channels);
    EXPECT_EQ(doc::SampleRate, rate);
    EXPECT_EQ(doc::SampleByteRate, rate * channels * 2);
    EXPECT_EQ(doc::SampleSize, size);
  }
  // Checks the loop is as opened: mono at 44100, its points, a title without the modified mark,
  // not busy, enabled, and no progress window left.
  void expectUnchanged(const Samples& before, const std::vector<uint32_t>& pointsBefore) {
    EXPECT_EQ(sampleNow(), before);
    expectFormat(1, 44100, int64_t(before.size()) * 2);
    EXPECT_EQ(points(), pointsBefore);
    EXPECT_EQ(title(), "loop.wav - Brackenloop");
    EXPECT_FALSE(doc::Busy);
    EXPECT_TRUE(window->isEnabled());
    EXPECT_EQ(window->ProcessForm, nullptr);
  }
  // Serves the loop until the thread has delivered `blocks` blocks of 4096 bytes (the
  // stand-in's log may not be read while the thread calls it).
  void waitForBlocks(int blocks) {
    // Polls with a 20-second limit and serves events meanwhile; the assert after the loop reports
    // a timeout.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (processing::DXReadPos < int64_t(blocks) * 4096 &&
           std::chrono::steady_clock::now() < until)
      QCoreApplication::processEvents();
    ASSERT_GE(processing::DXReadPos, int64_t(blocks) * 4096);
  }
};

// Locators 8820..17640 are in bytes, so samples 4410..8820 of the mono ramp are run. The result
// becomes the whole sample, its points shift as in PluginRunPoints, and Undo brings back the
// sample, the points and a full 0..88200 loop.
TEST_F(PluginProcess, LoopThroughAmpWithAPresetBecomesTheSampleAndUndoes) {
  // The test is skipped, with the reason, when the system plug-ins are absent.
  if (const std::string missing = processing_testing::systemPluginsMissing(); !missing.empty())
    GTEST_SKIP() << missing;
  scan({systemPlugin("amp_1181.so")});
  storeHalfPreset();
  const Samples input = ramps();
  openLoop(input);
  doc::LeftLocator = 8820;
  doc::RightLocator = 17640;
  setPoints({4000, 10000, 12000, 20000});
  const std::vector<uint32_t> pointsBefore = points();
  // Queues the PlugInForm answers: preset "Half", range "Loop", then OK.
  modalDialogs().answerOk("PlugInForm", {{"presetbox", "Half"}, {"ProcessBox", "Loop"}});
  runPlugin("Simple amplifier");
  EXPECT_TRUE(dialogs().boxes().empty());

  // The same 4410 samples run through applyplugin at -6 give the expected output.
  const processing_testing::Reference reference = processing_testing::applyPlugin(
      fixtures::scratchPath("amp-ref"), Samples(input.begin() + 4410, input.begin() + 8820),
      {.plugin = systemPlugin("amp_1181.so"), .label = "amp", .controls = {"-6"}});
  // Skipped when that tool cannot run, after the checks above have already been made.
  if (!reference.skip.empty()) GTEST_SKIP() << reference.skip;
  ASSERT_TRUE(reference.error.empty()) << reference.error;
  const Samples output = sampleNow();
  expectFormat(1, 44100, 8820);
  EXPECT_EQ(output, reference.samples);
  ASSERT_EQ(output.size(), 4410u);
  // input[4410] is (4410 % 2000) × 16 − 16000 = 410 × 16 − 16000 = −9440.
  EXPECT_EQ(output[0], -4732);  // -9440 at -6 dB
  EXPECT_EQ(points(), (std::vector<uint32_t>{0, 1180, 3180, 8820}));
  EXPECT_EQ(doc::LeftLocator, 0);
  EXPECT_EQ(doc::RightLocator, 8820);
  EXPECT_EQ(title(), "loop.wav* - Brackenloop");
  ASSERT_TRUE(undoEnabled());

  window->action("mnuUndo")->trigger();
  testing_support::settleLoadAndAnalysis();
  EXPECT_EQ(sampleNow(), input);
  EXPECT_EQ(points(), pointsBefore);
  EXPECT_EQ(doc::LeftLocator, 0);
  EXPECT_EQ(doc::RightLocator, 88200);
}

// Stereo over five blocks of 2048 frames and part of a sixth: "All" through the inverter
// negates every sample (full scale -32768 saturates to 32767), and "Loop" from inside a
// block through amp at -6 dB gives what applyplugin gives for the range. Either way the
// undo file holds the sample as it was, and Undo brings it back.
TEST_F(PluginProcess, StereoOverManyBlocksComesOutWholeAndItsCopyUndoes) {
  if (const std::string missing = processing_testing::systemPluginsMissing(); !missing.empty())
    GTEST_SKIP() << missing;
  scan({systemPlugin("inv_1429.so"), systemPlugin("amp_1181.so")});
  storeHalfPreset();
  // This gives 11240 frames and 22480 interleaved samples: five whole blocks and 1000 frames more.
  constexpr size_t kFrames = 5 * 2048 + 1000;
  Samples input(kFrames * 2);
  // The product wraps in uint16_t before the cast to int16_t, so the values vary across the 16-bit
  // range.
  for (size_t i = 0; i < input.size(); ++i) input[i] = int16_t(uint16_t(i * 7919 + 12345));
  // Places both extremes at fixed spots so the inverter meets -32768.
  input[3] = -32768;
  input[4] = 32767;
  constexpr int64_t kLeftFrame = 777;
  // 777 + 6144 + 500 = 7421, so the range starts inside the first block and spans more than three
  // blocks.
  constexpr int64_t kRightFrame = kLeftFrame + 3 * 2048 + 500;
  for (const bool loop : {false, true}) {
    SCOPED_TRACE(loop ? "Loop through amp" : "All through the inverter");
    // Each pass gets a fresh window on the same stereo file, opened with DXBridge.dll.
    openLoop(input, "DXBridge.dll", 2);
    Samples expected;
    dialogs().reset();
    if (loop) {
      // A stereo 16-bit frame is 4 bytes, so the loop is bytes 3108..29684.
      doc::LeftLocator = kLeftFrame * 4;
      doc::RightLocator = kRightFrame * 4;
      modalDialogs().answerOk("PlugInForm", {{"presetbox", "Half"}, {"ProcessBox", "Loop"}});
      runPlugin("Simple amplifier");
      EXPECT_TRUE(boxTexts().empty());
      const processing_testing::Reference reference = processing_testing::applyPlugin(
          fixtures::scratchPath("amp-stereo-ref"),
          Samples(input.begin() + kLeftFrame * 2, input.begin() + kRightFrame * 2),
          {.plugin = systemPlugin("amp_1181.so"), .label = "amp", .controls = {"-6"},
           .channels = 2, .dualMono = true});
      if (!reference.skip.empty()) GTEST_SKIP() << reference.skip;
      ASSERT_TRUE(reference.error.empty()) << reference.error;
      expected = reference.samples;
      // 7421 − 777 = 6644 frames, which is 13288 samples.
      ASSERT_EQ(expected.size(), size_t(kRightFrame - kLeftFrame) * 2);
    } else {
      // The inverter raises one box, answered Yes, and then runs over the whole sample.
      dialogs().answer(BoxButton::Yes);
      runPlugin("Inverter");
      EXPECT_EQ(boxTexts().size(), 1u);
      for (const int16_t x : input) expected.push_back(x == -32768 ? 32767 : int16_t(-x));
    }
    EXPECT_EQ(doc::SampleChannels, 2);
    EXPECT_EQ(doc::SampleSize, int64_t(expected.size()) * 2);
    EXPECT_EQ(sampleNow(), expected);

    ASSERT_TRUE(doc::UndoStream);
    // Both passes store the whole original sample, 44960 bytes, even when "Loop" changes only part
    // of it.
    ASSERT_EQ(doc::UndoSize, int64_t(input.size()) * 2);
    Samples copy(input.size());
    // Reads the undo stream directly to show that its bytes hold the input, not only that Undo's
    // result matches.
    ASSERT_TRUE(platform::FileStream(*doc::UndoStream).readAt(0, copy.data(), doc::UndoSize));
    EXPECT_EQ(copy, input);
    window->action("mnuUndo")->trigger();
    testing_support::settleLoadAndAnalysis();
    EXPECT_EQ(sampleNow(), input);
    // Dropped so the next pass starts from a new window.
    window.reset();
    testing_support::settleLoadAndAnalysis();
  }
}

// A stereo loop through the effects of one input and two outputs: the splitter (no
// pages: the question, then the whole sample) gives the sample back as it was; the comb
// splitter (its window, "All") gives on each channel its own instance's side, as
// applyplugin gives each channel run alone, and Undo brings the loop back; the plate
// reverb leaves no channel dry. An effect that truly cannot take the channels (a stereo
// matrix on mono) still refuses with the box.
TEST_F(PluginProcess, OneInputTwoOutputEffectsProcessAStereoLoopAnInstanceAChannel) {
  if (const std::string missing = processing_testing::systemPluginsMissing(); !missing.empty())
    GTEST_SKIP() << missing;
  const fs::path comb = systemPlugin("comb_splitter_1411.so");
  scan({systemPlugin("split_1406.so"), comb, systemPlugin("plate_1423.so"),
        systemPlugin("matrix_st_ms_1420.so")});
  const Samples ramp = ramps();
  Samples input;
  // The left channel is the ramp and the right is silence with a 25000 pulse every 441 frames;
  // 22050 frames make 88200 bytes.
  for (size_t i = 0; i < 22050; ++i) input.insert(input.end(), {ramp[i], int16_t(i % 441 == 0 ? 25000 : 0)});

  openLoop(input, "DXBridge.dll", 2);
  dialogs().reset();
  // Answers Yes to the no-pages question, the only box the splitter raises.
  dialogs().answer(BoxButton::Yes);
  runPlugin("Mono to Stereo splitter");
  EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Plugin has no property pages - process?"}));
  expectFormat(2, 44100, 88200);
  // The splitter leaves the data unchanged, yet the title still gains the modified mark.
  EXPECT_EQ(sampleNow(), input);
  EXPECT_EQ(title(), "loop.wav* - Brackenloop");

  dialogs().reset();
  modalDialogs().answerOk("PlugInForm", {{"ProcessBox", "All"}});
  runPlugin("Comb Splitter");
  EXPECT_TRUE(boxTexts().empty());
  expectFormat(2, 44100, 88200);
  const Samples combed = sampleNow();
  // Undo returns to the splitter's result, which equals input.
  window->action("mnuUndo")->trigger();
  testing_support::settleLoadAndAnalysis();
  EXPECT_EQ(sampleNow(), input);

  modalDialogs().answerOk("PlugInForm", {{"ProcessBox", "All"}});
  runPlugin("Plate reverb");
  EXPECT_TRUE(boxTexts().empty());
  expectFormat(2, 44100, 88200);
  const Samples plated = sampleNow();
  ASSERT_EQ(plated.size(), input.size());
  // Each side has 22050 samples, so more than input.size() / 4 = 11025 changed means more than
  // half of that side is wet.
  for (const size_t side : {0u, 1u}) {
    SCOPED_TRACE(side == 0 ? "left" : "right");
    size_t wet = 0;
    for (size_t i = side; i < input.size(); i += 2) wet += plated[i] != input[i] ? 1 : 0;
    EXPECT_GT(wet, input.size() / 4);
  }
  window.reset();
  testing_support::settleLoadAndAnalysis();

  // A mono loop for the stereo matrix, which must refuse it.
  openLoop(ramp);
  dialogs().reset();
  // Ok closes the initialising-error box.
  dialogs().answer(BoxButton::Ok);
  runPlugin("Matrix: Stereo to MS");
  EXPECT_EQ(boxTexts(), (std::vector<std::string>{
                            "An error occurred when initialising the plugin -\r\n\r\nA possible "
                            "cause is that it cannot accept mono data."}));
  // After the refusal, both the data and the unmodified title stay as they were.
  EXPECT_EQ(sampleNow(), ramp);
  EXPECT_EQ(title(), "loop.wav - Brackenloop");

  // The comb reference is checked last, so a missing applyplugin skips only this comparison, after
  // every check above has run.
  const processing_testing::Reference reference = processing_testing::applyPlugin(
      fixtures::scratchPath("comb-ref"), input,
      {.plugin = comb, .label = "combSplitter", .controls = {"172"}, .channels = 2, .dualMono = true,
       .ownSides = true});
  if (!reference.skip.empty()) GTEST_SKIP() << reference.skip;
  ASSERT_TRUE(reference.error.empty()) << reference.error;
  EXPECT_EQ(combed, reference.samples);
}

TEST_F(PluginProcess, MonoIntoStereoAndADifferentRateTakeTheOutputsFormat) {
  const Samples input = ramps();
  struct Row {
    const char* name;
    const char* script;
    uint16_t channels;
    uint32_t rate;
    int64_t size;
  };
  // Stereo doubles the mono 88200 bytes to 176400, and half rate with factor 0.5 halves them to
  // 44100 bytes at 22050.
  for (const Row& row : {Row{"stereo", "channels=2\n", 2, 44100, 176400},
                         Row{"half rate", "rate=22050\nfactor=0.5\n", 1, 22050, 44100}}) {
    SCOPED_TRACE(row.name);
    // "reset" starts the script afresh for each row, and "names=Fake" gives the menu item to run.
    fakeScript("reset\nnames=Fake\n" + std::string(row.script));
    openLoop(input, "DXBridgeFake.dll");
    dialogs().reset();
    dialogs().answer(BoxButton::Yes);
    runPlugin("Fake");
    EXPECT_EQ(boxTexts().size(), 1u);
    expectFormat(row.channels, row.rate, row.size);
    // The loop widens to the whole new output, which is 0..176400 or 0..44100.
    EXPECT_EQ(doc::LeftLocator, 0);
    EXPECT_EQ(doc::RightLocator, row.size);
    EXPECT_EQ(title(), "loop.wav* - Brackenloop");
    // The player is told the new format exactly once.
    EXPECT_EQ(playerCalls("setFormat(" + std::to_string(row.rate) + "," +
                          std::to_string(row.channels) + ")"),
              1);
    if (row.channels == 2) {
      const Samples output = sampleNow();
      ASSERT_EQ(output.size(), input.size() * 2);
      bool doubled = true;
      // Each mono sample must appear on both sides of its frame.
      for (size_t i = 0; i < input.size(); ++i)
        doubled = doubled && output[2 * i] == input[i] && output[2 * i + 1] == input[i];
      EXPECT_TRUE(doubled);
      // The points were found anew over the stereo sample: its end sentinel is the new end.
      EXPECT_EQ(doc::FoundPoints[size_t(doc::FoundCount) + 1].Position, 176400u);
    }
    // Saved under a new name, the file states the new format, as soxi reads it.
    const std::string saved = fixtures::scratchPath(std::string("processed-") +
                                                    (row.channels == 2 ? "stereo" : "half") + ".wav");
    testing_support::saveDialogs().answerPath(saved);
    window->SaveAsitemClick();
    // Saving runs on the worker thread; this waits up to 20 s for that thread to clear.
    ASSERT_TRUE(QTest::qWaitFor([] { return !doc::WorkerThread; }, 20000));
    if (const std::string missing = testing_support::soxMissing(); missing.empty()) {
      const auto info = testing_support::soxInfo({saved});
      ASSERT_TRUE(info);
      EXPECT_EQ(info->at(0).channels, row.channels);
      EXPECT_EQ(info->at(0).rate, row.rate);
      EXPECT_EQ(info->at(0).bits, 16);
      // soxi counts samples per channel: 176400 / 2 / 2 = 44100 and 44100 / 2 / 1 = 22050.
      EXPECT_EQ(info->at(0).samples, row.size / 2 / row.channels);
    } else {
      // Prints a note instead of calling GTEST_SKIP, so the test's earlier checks still count.
      std::cout << "[  SKIPPED ] the saved file's check: " << missing << "\n";
    }
    window.reset();
    testing_support::settleLoadAndAnalysis();
  }
}

TEST_F(PluginProcess, AFailingOrCancelledRunLeavesTheSampleAsItWas) {
  const Samples input = ramps();
  struct Row {
    const char* name;
    const char* script;
    bool undoOn;
    bool cancel;
  };
  // Every row must leave everything as opened: a delivery failure or a null buffer, with undo on
  // or off, and a Cancel on a held block.
  for (const Row& row : {Row{"deliver fails, undo on", "deliver=3:-1\n", true, false},
                         Row{"deliver fails, undo off", "deliver=3:-1\n", false, false},
                         Row{"no buffer, undo off", "nullbuffer=2\n", false, false},
                         Row{"cancel, undo on", "hold=2\n", true, true},
                         Row{"cancel, undo off", "hold=2\n", false, true}}) {
    SCOPED_TRACE(row.name);
    // channels=2 asks for stereo output, which must not be applied when the run does not finish.
    fakeScript("reset\nnames=Fake\nchannels=2\n" + std::string(row.script));
    openLoop(input, "DXBridgeFake.dll");
    // Set after openLoop, which turns undo on.
    doc::UndoEnabled = row.undoOn;
    setPoints({4000, 10000});
    const std::vector<uint32_t> pointsBefore = points();
    dialogs().reset();
    dialogs().answer(BoxButton::Yes);
    // Only the failing rows raise the second, error box.
    if (!row.cancel) dialogs().answer(BoxButton::Ok);
    // Triggered directly rather than through runPlugin, so a Cancel row can act while the run is
    // still going.
    QAction* item = pluginItem("Fake");
    ASSERT_NE(item, nullptr);
    item->trigger();
    if (row.cancel) {
      waitForBlocks(1);  // block 2 is then held
      ASSERT_NE(window->ProcessForm, nullptr);
      EXPECT_EQ(window->ProcessForm->windowTitle(), "Processing");
      // This is the Cancel press; the held block is then released so the thread can carry on.
      window->ProcessForm->CoolBtn1Click();
      fakeScript("release\n");
    }
    waitForRunEnd();
    if (row.cancel) {
      // A Cancel shows only the opening question.
      EXPECT_EQ(boxTexts().size(), 1u);
    } else {
      ASSERT_EQ(boxTexts().size(), 2u);
      EXPECT_EQ(boxTexts()[1], kProcessFailed);
      EXPECT_EQ(dialogs().boxes()[1].request.icon, BoxIcon::Error);
    }
    expectUnchanged(input, pointsBefore);
    // With undo on or off, no undo level is left behind.
    EXPECT_FALSE(undoEnabled());
    EXPECT_EQ(doc::UndoState, 0);
    EXPECT_TRUE(filesNamed("BLDX").empty());
    // The filter is killed exactly once, however the run ends.
    EXPECT_EQ(fakeCalls("KillFilter(0)"), 1);
    window.reset();
    testing_support::settleLoadAndAnalysis();
  }
}

TEST_F(PluginProcess, AFailedConnectKeepsTheUndoLevelAndAnEmptyLoopDoesNothing) {
  const Samples input = ramps();
  fakeScript("reset\nnames=Fake\nconnect=-1\n");
  openLoop(input, "DXBridgeFake.dll");
  // A Normalise run first makes an undo level, which the failed connect must keep.
  modalDialogs().answerOk("NormForm");
  window->Normalise1Click();
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Normalise runs on ProcessingThread, which is waited on with a 20-second limit before settling.
  while (processing::ProcessingThread.alive() && std::chrono::steady_clock::now() < until)
    QCoreApplication::processEvents();
  testing_support::settleLoadAndAnalysis();
  const Samples normalised = sampleNow();
  ASSERT_NE(normalised, input);
  ASSERT_TRUE(undoEnabled());
  // Cleared so that the single "Open" counted below belongs to the plug-in run.
  playerLog->clear();
  dialogs().reset();
  dialogs().answer(BoxButton::Yes);
  dialogs().answer(BoxButton::Ok);
  runPlugin("Fake");
  ASSERT_EQ(boxTexts().size(), 2u);
  EXPECT_EQ(boxTexts()[1], kConnectFailed);
  // A failed connect warns rather than showing an error, and leaves the normalised data in place.
  EXPECT_EQ(dialogs().boxes()[1].request.icon, BoxIcon::Warning);
  EXPECT_EQ(sampleNow(), normalised);
  EXPECT_EQ(fakeCalls("KillFilter(0)"), 1);
  EXPECT_EQ(playerCalls("Open"), 1);
  EXPECT_FALSE(doc::Busy);
  ASSERT_TRUE(undoEnabled());
  window->action("mnuUndo")->trigger();
  testing_support::settleLoadAndAnalysis();
  EXPECT_EQ(sampleNow(), input);

  // "Loop" over two bytes: nothing processed, no box.
  fakeScript("reset\nnames=Fake\ntabs=One\n");
  // 100..102 is two bytes, one mono sample, so the run stops before connecting and shows no box.
  doc::LeftLocator = 100;
  doc::RightLocator = 102;
  dialogs().reset();
  modalDialogs().answerOk("PlugInForm", {{"ProcessBox", "Loop"}});
  runPlugin("Fake");
  EXPECT_TRUE(boxTexts().empty());
  EXPECT_EQ(fakeCalls("Connect()"), 0);
  EXPECT_EQ(sampleNow(), input);
  EXPECT_FALSE(doc::Busy);
}

}  // namespace
