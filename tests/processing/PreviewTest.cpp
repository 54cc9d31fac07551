// The preview: the streaming writer's six buffers on the virtual device's hand-moved
// clock, then the plug-in window's Preview feeding the loop region through the plug-in
// again and again, what reaches the device, the CPU meter and a refused connect.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include "BridgeFixture.h"
#include "LadspaReference.h"
#include "PluginRunFixture.h"
#include "analysis/Document.h"
#include "platform/WaveOutVirtual.h"
#include "platform/Registry.h"
#include "processing/AudioDriver.h"
#include "processing/DXBridgeCallback.h"
#include "processing/DXState.h"
#include "processing/PresetFiles.h"
#include "processing/PreviewThread.h"
#include "processing/forms/PlugInForm.h"
#include "support/ScriptedDialogs.h"
#include "support/WaveFixtures.h"

namespace {

namespace fs = std::filesystem;
using platform::waveout::VirtualAudio;
using processing::TAudioDriver;
using processing_testing::Samples;

// Size in bytes of each of the driver's buffers as passed to Open; with 16-bit stereo that is
// 16384 / 4 = 4096 frames, which is why advancing the device by 4096 frames frees exactly one
// buffer.
constexpr int kBuffer = 16384;

std::vector<uint8_t> bytesOf(size_t n, uint8_t value) { return std::vector<uint8_t>(n, value); }

// Runs on the manually clocked virtual device, so a buffer only comes back to the driver when the
// test advances the clock and pumps the device's completions.
TEST(AudioDriver, SixBuffersTakenInTurnAndGivenBackByTheDevice) {
  VirtualAudio& audio = VirtualAudio::manual();
  TAudioDriver driver;
  ASSERT_EQ(driver.Open(0, 2, kBuffer, 16, 44100), 0);
  EXPECT_EQ(driver.freeBuffers(), 6);
  // A Reset with no buffer taken must still leave all six free after the pump.
  driver.Reset();  // just after Open: nothing taken, nothing to give back
  VirtualAudio::pump();
  EXPECT_EQ(driver.freeBuffers(), 6);
  driver.ClearAbort();

  const std::vector<uint8_t> block = bytesOf(40000, 7);
  // 40000 bytes is 2 × 16384 + 7232: each buffer that fills is handed to the device at once, and
  // the remainder stays unqueued in a third.
  driver.Write(block.data(), int64_t(block.size()));
  ASSERT_EQ(audio.writes().size(), 2u);
  EXPECT_EQ(audio.writes()[0].length, uint32_t(kBuffer));
  EXPECT_EQ(audio.writes()[1].length, uint32_t(kBuffer));
  EXPECT_EQ(driver.freeBuffers(), 3);  // two queued, the third holds 7232 bytes
  // Reset takes back the two queued buffers and the partly filled one; the count only returns to
  // six once the pump delivers the device's completions.
  driver.Reset();
  VirtualAudio::pump();
  EXPECT_EQ(driver.freeBuffers(), 6);

  // Every Reset in these tests is followed by ClearAbort before the next Write.
  driver.ClearAbort();
  const std::vector<uint8_t> full = bytesOf(kBuffer, 1);
  // Six full writes take every buffer, each queued as soon as it fills.
  for (int i = 0; i < 6; ++i) driver.Write(full.data(), kBuffer);
  EXPECT_EQ(driver.freeBuffers(), 0);
  std::atomic<bool> written{false};
  // The seventh Write has no free buffer and must block, so it runs on its own thread; the flag
  // shows when it returns.
  std::thread seventh([&] {
    driver.Write(full.data(), kBuffer);
    written = true;
  });
  EXPECT_FALSE(written);
  audio.advance(4096);  // one buffer of stereo frames played
  // Bounded wait: each pump hands back the played buffer, which the blocked writer can then take.
  // The loop stops early once the write is through.
  for (int i = 0; i < 2000 && !written; ++i) {
    VirtualAudio::pump();
    std::this_thread::yield();
  }
  seventh.join();
  EXPECT_TRUE(written);
  // Two writes from the 40000-byte block, six full buffers, then the seventh.
  EXPECT_EQ(audio.writes().size(), 2u + 6u + 1u);
  driver.Close();
  EXPECT_EQ(driver.freeBuffers(), 6);
  // The virtual device must have recorded no violations over the whole sequence.
  EXPECT_TRUE(audio.takeViolations().empty());
}

// Seven buffers' worth in one Write: the writer fills all six and then waits for a seventh buffer
// that the device never frees, since the clock is never advanced.
TEST(AudioDriver, AResetReleasesAWriterWaitingForABuffer) {
  TAudioDriver driver;
  ASSERT_EQ(driver.Open(0, 2, kBuffer, 16, 44100), 0);
  const std::vector<uint8_t> full = bytesOf(size_t(kBuffer) * 7, 2);
  std::thread writer([&] { driver.Write(full.data(), int64_t(full.size())); });
  while (driver.freeBuffers() > 0) std::this_thread::yield();
  driver.Reset();
  writer.join();
  VirtualAudio::pump();
  EXPECT_EQ(driver.freeBuffers(), 6);
}

// Rows show the rounding. 8821 to 17642 comes back to 8820 with 8820 bytes. A 2-byte region gives
// no bytes. A left of -8 starts at 0 with 24 bytes. A right past the 88200-byte end stops there,
// leaving 8200. An empty sample gives nothing.
TEST(PreviewRegion, WholeFramesInsideTheSampleAndNothingUnderFourBytes) {
  struct Row {
    int64_t left, right, size, first, bytes;
  };
  for (const Row& row : {Row{8820, 17640, 88200, 8820, 8820}, Row{8821, 17642, 88200, 8820, 8820},
                         Row{100, 102, 88200, 100, 0}, Row{-8, 16, 88200, 0, 24},
                         Row{80000, 99999, 88200, 80000, 8200}, Row{0, 88200, 0, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << row.left << " " << row.right);
    const processing::PreviewRegion region = processing::previewRegion(row.left, row.right, row.size);
    EXPECT_EQ(region.first, row.first);
    EXPECT_EQ(region.bytes, row.bytes);
  }
}

// The window on a set-up plug-in, the sample in the document, the writer on the virtual
// device.
class Preview : public processing_testing::BridgeFixture {
 protected:
  // The form is closed before it is destroyed and the filter killed after it. The document and
  // channel globals outlive each test, so they are put back here.
  void TearDown() override {
    if (form) form->FormClose();
    form.reset();
    if (bridge) bridge->KillFilter(0);
    doc::SampleStream.clear();
    doc::SampleSize = 0;
    processing::DXChannels = 1;
    BridgeFixture::TearDown();
  }
  // Writes the samples as 2-byte values from offset 0 and sets the document's format and locators
  // (byte offsets). It also sets DXChannels to the sample's channel count, which some tests later
  // expect to see become 2.
  void useSample(const Samples& samples, int64_t left, int64_t right, uint16_t channels = 1) {
    doc::SampleStream.clear();
    doc::SampleStream.writeAt(0, samples.data(), int64_t(samples.size()) * 2);
    doc::SampleSize = int64_t(samples.size()) * 2;
    doc::SampleRate = 44100;
    doc::SampleBits = 16;
    doc::SampleChannels = channels;
    doc::LeftLocator = left;
    doc::RightLocator = right;
    processing::DXChannels = channels;
  }
  // Loads the scripted bridge and finds its script and log entry points by name. Every script
  // starts with a reset and one plug-in named Fake, and InitPlugins must then succeed.
  void useFake(const std::string& script) {
    bridge = std::make_unique<TDLib>("DXBridgeFake.dll");
    fakeScript = bridge->Library->function<void(const char*)>("FakeBridgeScript");
    fakeLog = bridge->Library->function<const char*()>("FakeBridgeLog");
    ASSERT_TRUE(fakeScript && fakeLog);
    fakeScript(("reset\nnames=Fake\ntabs=One\n" + script).c_str());
    ASSERT_EQ(bridge->InitPlugins(0), 0);
  }
  // The callback and sample parameters are given to the bridge before SetupFilter builds plug-in 0
  // into the form's page host. The probe library name decides whether the CPU meter gets readings.
  void show(int index, const std::string& probe = "NoCpuProbeHere.dll") {
    form = std::make_unique<TPlugInForm>(*bridge, processing::presetsFolder(), true, probe);
    bridge->SetCallback(&processing::DXBridgeCallback);
    bridge->SetSampleParams(16, 44100, doc::SampleChannels);
    ASSERT_EQ(bridge->SetupFilter(int16_t(index), form->pageHost()), 0);
    form->FormShow(1, 0);
    ASSERT_TRUE(form->PreviewButton->isEnabled());
  }
  // Plays and serves the loop until the device has played `bytes`.
  void playUntil(size_t bytes) {
    VirtualAudio& audio = VirtualAudio::manual();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (audio.played().size() < bytes && std::chrono::steady_clock::now() < until) {
      audio.advance(1024);
      VirtualAudio::pump();
      QCoreApplication::processEvents();
      std::this_thread::yield();
    }
    ASSERT_GE(audio.played().size(), bytes);
  }
  // A second click on Preview stops it. The final pump returns the buffers still queued when the
  // preview ended.
  void stopAndWait() {
    form->PreviewButtonClick();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (form->previewRunning() && std::chrono::steady_clock::now() < until) {
      VirtualAudio::pump();
      QCoreApplication::processEvents();
    }
    ASSERT_FALSE(form->previewRunning());
    VirtualAudio::pump();
  }
  // The played bytes are read as 16-bit samples, never more than the device has played.
  Samples playedSamples(size_t bytes) const {
    const std::vector<uint8_t>& played = VirtualAudio::manual().played();
    Samples samples(std::min(bytes, played.size()) / 2);
    std::memcpy(samples.data(), played.data(), samples.size() * 2);
    return samples;
  }

  std::unique_ptr<TPlugInForm> form;
  void (*fakeScript)(const char*) = nullptr;
  const char* (*fakeLog)() = nullptr;
};

// Samples alternate 1 and -2, so the first two stereo frames played show each mono sample sent to
// both sides.
TEST_F(Preview, MonoOutputIsPlayedAsStereoFramesAndCyclesKeepEveryBuffer) {
  useFake("");
  Samples input(4096);
  for (size_t i = 0; i < input.size(); ++i) input[i] = int16_t(i % 2 ? -2 : 1);
  useSample(input, 0, 8192);
  show(0);
  form->PreviewButtonClick();
  EXPECT_EQ(form->PreviewButton->text(), "Stop");
  playUntil(8);
  EXPECT_EQ(playedSamples(8), (Samples{1, 1, -2, -2}));
  stopAndWait();
  EXPECT_EQ(form->PreviewButton->text(), "Preview");
  EXPECT_EQ(form->AudioDriver->freeBuffers(), 6);
  // A hundred short start/stop cycles, each with half a buffer played, must each end with all six
  // buffers free.
  for (int cycle = 0; cycle < 100; ++cycle) {
    SCOPED_TRACE(cycle);
    form->PreviewButtonClick();
    VirtualAudio::manual().advance(512);
    VirtualAudio::pump();
    QCoreApplication::processEvents();
    stopAndWait();
    ASSERT_EQ(form->AudioDriver->freeBuffers(), 6);
  }
}

// 2048 mono samples are a 4096-byte region, played as 2048 stereo frames of 4 bytes each, 8192
// bytes in all.
TEST_F(Preview, AStereoOutputReconnectsOnceAndPlaysUnchanged) {
  useFake("channels=2\n");
  Samples input(2048);
  for (size_t i = 0; i < input.size(); ++i) input[i] = int16_t(i * 3);
  useSample(input, 0, 4096);
  show(0);
  form->PreviewButtonClick();
  playUntil(8192);
  stopAndWait();
  EXPECT_EQ(processing::DXChannels, 2);
  Samples doubled;
  for (const int16_t x : input) doubled.insert(doubled.end(), {x, x});
  EXPECT_EQ(playedSamples(8192), doubled);
  const std::string log = fakeLog();
  // Counts every occurrence of ReConnectSink in the bridge's log; the stereo output must cause
  // exactly one reconnect.
  size_t reconnects = 0;
  for (size_t at = log.find("ReConnectSink()"); at != std::string::npos;
       at = log.find("ReConnectSink()", at + 1))
    ++reconnects;
  EXPECT_EQ(reconnects, 1u);
}

// The fake bridge refuses the connect. The preview must end by itself with one warning, leaving
// the form open with result 0.
TEST_F(Preview, ARefusedConnectWarnsAndTheWindowStays) {
  useFake("connect=-1\n");
  useSample(Samples(100, 3), 0, 200);
  show(0);
  testing_support::dialogs().answer(platform::BoxButton::Ok);
  form->PreviewButtonClick();
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (form->previewRunning() && std::chrono::steady_clock::now() < until)
    QCoreApplication::processEvents();
  ASSERT_FALSE(form->previewRunning());
  ASSERT_EQ(testing_support::dialogs().boxes().size(), 1u);
  EXPECT_EQ(testing_support::dialogs().boxes()[0].request.text,
            "An error occured when trying to connect to the plugin - no preview is \r\npossible."
            "\r\n\r\nThis plugin may be unable to process this data type.\r\n");
  EXPECT_EQ(testing_support::dialogs().boxes()[0].request.icon, platform::BoxIcon::Warning);
  EXPECT_EQ(form->PreviewButton->text(), "Preview");
  EXPECT_EQ(form->result(), 0);
  const std::string log = fakeLog();
  // After a refused connect neither StopGraph nor Disconnect may be sent to the bridge.
  EXPECT_EQ(log.find("StopGraph"), std::string::npos);
  EXPECT_EQ(log.find("Disconnect"), std::string::npos);
}

TEST_F(Preview, TheCpuMeterShowsTheAverageOfTwentyBlocks) {
  for (const bool probe : {true, false}) {
    SCOPED_TRACE(probe);
    useFake("");
    // 40 blocks of 2048 samples, with the region covering the whole sample in bytes.
    useSample(Samples(2048 * 40, 5), 0, 2048 * 40 * 2);
    show(0, probe ? "CpuProbeFake.dll" : "NoCpuProbeHere.dll");
    EXPECT_EQ(form->CPUUsage->text(), "CPU: ---");
    form->PreviewButtonClick();
    // The meter reads 0% as soon as Preview starts, before any block is measured.
    EXPECT_EQ(form->CPUUsage->text(), "CPU: 0%");
    // 20 blocks of 2048 frames, played as stereo.
    playUntil(size_t(2048) * 4 * 21);
    QCoreApplication::processEvents();
    EXPECT_EQ(form->CPUUsage->text(), probe ? "CPU: 25%" : "CPU: 0%");
    stopAndWait();
    EXPECT_EQ(form->CPUUsage->text(), "CPU: ---");
    // Each pass closes its form, kills the filter and clears the device's record, so the second
    // pass starts with nothing played.
    form->FormClose();
    form.reset();
    bridge->KillFilter(0);
    VirtualAudio::manual().clear();
  }
}

// The preset file gives control 0 the value -6, and the registry key lists the name Half, which
// the preset box then offers. SetPath points the bridge at the presets folder.
TEST_F(Preview, AmpWithAPresetPlaysTheRegionAsApplypluginDoes) {
  if (const std::string missing = processing_testing::systemPluginsMissing(); !missing.empty())
    GTEST_SKIP() << missing;
  scanOnly({processing_testing::systemPlugin("amp_1181.so")});
  fs::create_directories(processing::presetsFolder() / "LADSPA-1181-amp");
  std::ofstream(processing::presetsFolder() / "LADSPA-1181-amp" / "68616c66.preset")
      << "ladspa-preset 1\nid=1181\n0=-6\n";
  const auto key = platform::Registry().open(platform::RegistryRoot::CurrentUser,
                                             "Software\\DirectShow\\Presets\\LADSPA-1181-amp", true);
  ASSERT_TRUE(key && key->writeString("Half", "x"));
  bridge->SetPath(processing::presetsFolder().c_str());
  const Samples input = processing_testing::ramps();
  useSample(input, 8820, 17640);
  show(0);
  form->presetbox->setCurrentIndex(form->presetbox->findText("Half"));
  // Choosing Half must load without any message box.
  form->presetboxChange();
  ASSERT_TRUE(testing_support::dialogs().boxes().empty());
  form->PreviewButtonClick();
  // The region 8820 to 17640 bytes is samples 4410 to 8820, 4410 mono samples. Two passes of those
  // as stereo frames are 4410 × 4 × 2 = 35280 bytes.
  playUntil(17640 * 2);
  stopAndWait();
  // The reference is applyplugin over the same 4410 samples with the same control value, then
  // doubled to stereo to match what the device plays.
  const processing_testing::Reference reference = processing_testing::applyPlugin(
      fixtures::scratchPath("preview-ref"), Samples(input.begin() + 4410, input.begin() + 8820),
      {.plugin = processing_testing::systemPlugin("amp_1181.so"), .label = "amp", .controls = {"-6"}});
  if (!reference.skip.empty()) GTEST_SKIP() << reference.skip;
  ASSERT_TRUE(reference.error.empty()) << reference.error;
  Samples doubled;
  for (const int16_t x : reference.samples) doubled.insert(doubled.end(), {x, x});
  // Two passes, each from the region's own start.
  const Samples played = playedSamples(17640 * 2);
  ASSERT_EQ(played.size(), 17640u);
  EXPECT_EQ(Samples(played.begin(), played.begin() + 8820), doubled);
  EXPECT_EQ(Samples(played.begin() + 8820, played.end()), doubled);
}

// One pass of the 4410-sample region makes 8820 interleaved samples, 17640 bytes, compared with
// applyplugin's two-channel output.
TEST_F(Preview, AMonoIntoStereoEffectPlaysItsTwoChannelsFromTheFirstPass) {
  if (const std::string missing = processing_testing::systemPluginsMissing(); !missing.empty())
    GTEST_SKIP() << missing;
  const fs::path plugin = processing_testing::systemPlugin("comb_splitter_1411.so");
  scanOnly({plugin});
  const Samples input = processing_testing::ramps();
  useSample(input, 8820, 17640);
  show(0);
  form->PreviewButtonClick();
  playUntil(17640 * 2);
  stopAndWait();
  EXPECT_EQ(processing::DXChannels, 2);
  const processing_testing::Reference reference = processing_testing::applyPlugin(
      fixtures::scratchPath("comb-ref"), Samples(input.begin() + 4410, input.begin() + 8820),
      {.plugin = plugin, .label = "combSplitter", .controls = {"172"}});
  if (!reference.skip.empty()) GTEST_SKIP() << reference.skip;
  ASSERT_TRUE(reference.error.empty()) << reference.error;
  ASSERT_EQ(reference.samples.size(), 8820u);
  EXPECT_EQ(playedSamples(17640), reference.samples);
}

// On a stereo sample the comb splitter runs an instance a channel: the left plays its
// instance's first output, the right its instance's second, as applyplugin gives each.
TEST_F(Preview, AOneInputTwoOutputEffectPlaysAStereoSampleWithBothChannelsProcessed) {
  if (const std::string missing = processing_testing::systemPluginsMissing(); !missing.empty())
    GTEST_SKIP() << missing;
  const fs::path plugin = processing_testing::systemPlugin("comb_splitter_1411.so");
  scanOnly({plugin});
  const Samples ramp = processing_testing::ramps();
  Samples input;
  // Frame i has ramp[i] on the left and minus half of ramp[i + 7] on the right, so the two
  // channels differ; 20000 frames in all.
  for (size_t i = 0; i < 20000; ++i) input.insert(input.end(), {ramp[i], int16_t(-ramp[i + 7] / 2)});
  useSample(input, 8820, 26460, 2);  // frames 2205 to 6615
  ASSERT_NO_FATAL_FAILURE(show(0));
  form->PreviewButtonClick();
  ASSERT_NO_FATAL_FAILURE(playUntil(17640));
  stopAndWait();
  EXPECT_EQ(processing::DXChannels, 2);
  // Input samples 4410 to 13230 are the interleaved samples of frames 2205 to 6615. The reference
  // runs the plug-in once for each channel, as the preview is expected to.
  const processing_testing::Reference reference = processing_testing::applyPlugin(
      fixtures::scratchPath("comb-stereo-ref"), Samples(input.begin() + 4410, input.begin() + 13230),
      {.plugin = plugin, .label = "combSplitter", .controls = {"172"}, .channels = 2,
       .dualMono = true, .ownSides = true});
  if (!reference.skip.empty()) GTEST_SKIP() << reference.skip;
  ASSERT_TRUE(reference.error.empty()) << reference.error;
  ASSERT_EQ(reference.samples.size(), 8820u);
  EXPECT_EQ(playedSamples(17640), reference.samples);
}

}  // namespace
