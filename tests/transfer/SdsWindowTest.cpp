// The Sampler Transfer window with a MIDI sampler: the real Sample Dump driver on the
// MIDI loopback, the simulated Sample Dump sampler answering on channel 1 in closed loop
// on the test's clock, a stored type-0 profile with offset 10. The mono 44100 Hz
// document holds n in sample n, or a sox-made sine loaded through the main window; what
// went out is read back by python3-mido and by tests/support/sds_decode.py.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/Document.h"
#include "platform/MidiLoopback.h"
#include "platform/Timers.h"
#include "support/MidoSyx.h"
#include "support/OutsideTools.h"
#include "support/PcmBytes.h"
#include "support/ScriptedDialogs.h"
#include "support/Settle.h"
#include "support/SimSdsLink.h"
#include "support/SimSdsSampler.h"
#include "support/TempFolder.h"
#include "support/Tools.h"
#include "support/WaveFixtures.h"
#include "transfer/SmdiFixture.h"
#include "transfer/TransferWindowFixture.h"

namespace {

using testing_support::dialogs;
using testing_support::hexBytes;

class SdsTransferWindow : public testing_support::TransferWindowFixture {
 protected:
  void SetUp() override {
    TransferWindowFixture::SetUp();
    // Type 0, MIDI in 0 and out 0, channel 1, closed loop, offset 10.
    storeProfile({0, 0, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 10, 0, 0, 0});
    setMonoDocument(2000, fixtures::scratchPath("Kick.Loop.wav"));
  }
  void TearDown() override {
    link.reset();
    platform::midi::loopback().reset();
    TransferWindowFixture::TearDown();
  }
  // The event loop, and the next timer whenever the driver waits on the wire, until the
  // exchange has ended and its end box has been shown.
  bool runToEndBox(size_t boxes) {
    return QTest::qWaitFor([&] {
      QCoreApplication::processEvents();
      if (main->SDST.quiet()) platform::timers().step();
      return dialogs().boxes().size() >= boxes && !doc::Busy && !window()->sending();
    }, 20000);
  }
  // Send Region of samples 200 .. 299 as Position 5.
  void sendRegion() {
    doc::LeftLocator = 400;
    doc::RightLocator = 600;
    openWindow();
    window()->Edit1->setValue(5);
    dialogs().answer(platform::BoxButton::Ok);
    window()->Button4Click();
  }

  testing_support::SimSdsSampler sds;
  std::unique_ptr<testing_support::SimSdsLink> link = std::make_unique<testing_support::SimSdsLink>(sds);
};

TEST_F(SdsTransferWindow, SendRegionDumpsOneSampleAndRefusesWhatTheProtocolCannotCarry) {
  sendRegion();
  EXPECT_EQ(window()->Button2->text(), "Wait For Send");
  ASSERT_TRUE(runToEndBox(1));
  ASSERT_GE(link->sent.size(), 4u);
  EXPECT_EQ(link->sent[0].bytes,
            hexBytes("F0 7E 00 01 0F 00 10 14 31 01 64 00 00 00 00 00 64 00 00 7F F7"));
  const std::vector<uint8_t> checksums = {0x7C, 0x7D, 0x7E};
  for (size_t p = 0; p < 3; ++p) {
    SCOPED_TRACE(p);
    const std::vector<uint8_t>& packet = link->sent[p + 1].bytes;
    ASSERT_EQ(packet.size(), 127u);
    EXPECT_EQ(packet[4], p);
    EXPECT_EQ(packet[125], checksums[p]);
  }
  ASSERT_EQ(sds.samples().count(15), 1u);
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"Transfer complete!"});
  const std::vector<std::string>& idle = kIdleControls;
  EXPECT_EQ(transferControlsEnabled(), idle);

  // The loopback refuses the output: nothing is sent, and the window comes back.
  const size_t sentBefore = link->sent.size();
  dialogs().reset();
  platform::midi::loopback().refuseNextOpen(platform::midi::Direction::Output, "in use");
  dialogs().answer(platform::BoxButton::Ok);
  dialogs().answer(platform::BoxButton::Ok);
  window()->Button4Click();
  ASSERT_TRUE(runToEndBox(2));
  EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Error opening midi devices!", "Transfer aborted!"}));
  EXPECT_EQ(link->sent.size(), sentBefore);
  EXPECT_FALSE(doc::Busy);
  EXPECT_EQ(transferControlsEnabled(), idle);

  // Numbers past 16383 are refused before anything starts.
  dialogs().reset();
  setPoints({450, 500});
  window()->Edit1->setValue(16382);
  for (int i = 0; i < 3; ++i) dialogs().answer(platform::BoxButton::Ok);
  window()->Button4Click();
  window()->Button5Click();
  window()->Button6Click();
  EXPECT_EQ(boxTexts(), std::vector<std::string>(3, "Sample number out of range for MIDI Sample Dump (0-16383)"));
  EXPECT_EQ(link->sent.size(), sentBefore);
  EXPECT_FALSE(doc::Busy);
}

// The simulated sampler's log of that send as a .syx file, read by Debian's python3-mido:
// every block found, whole and in order, F0 … F7 with data below 80h.
TEST_F(SdsTransferWindow, LogOfTheRegionSendReadByMido) {
  sendRegion();
  ASSERT_TRUE(runToEndBox(1));
  ASSERT_EQ(boxTexts(), std::vector<std::string>{"Transfer complete!"});

  const testing_support::MidoSyxResult read = testing_support::midoReadSyx(sds.syx());
  if (!read.skipReason.empty()) GTEST_SKIP() << read.skipReason;
  ASSERT_TRUE(read.error.empty()) << read.error;
  // Header, ACK, then three packets, each with its ACK.
  EXPECT_EQ(read.lengths(), (std::vector<size_t>{21, 6, 127, 6, 127, 6, 127, 6}));
  EXPECT_TRUE(read.allFramed());
}

// sds_decode.py's lines of a .syx file: the header's and packets' lines, and the samples.
struct Decoded {
  std::vector<std::string> headers;
  std::vector<std::string> packets;
  std::vector<int16_t> samples;
};
Decoded decodeSyx(const std::string& python, const std::string& path) {
  const testing_support::ToolRun run =
      testing_support::runTool(python, {BL_SOURCE_DIR "/tests/support/sds_decode.py", path});
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  Decoded decoded;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "header") decoded.headers.push_back(line);
    if (kind == "packet") decoded.packets.push_back(line);
    if (kind != "samples") continue;
    for (int v; words >> v;) decoded.samples.push_back(int16_t(v));
  }
  return decoded;
}

// A sine made by sox, opened in the main window and sent as a region, with one packet
// asked for again: what the standard's decoder reads from the sampler's log is the
// header of the WAV python3's wave module reads and its frames, each once.
TEST_F(SdsTransferWindow, ASoxWaveSentDecodesAsTheWaveItself) {
  if (const std::string why = testing_support::soxMissing(); !why.empty()) GTEST_SKIP() << why;
  const auto python = testing_support::findSystemPython();
  if (!python) GTEST_SKIP() << "python3 is not installed";
  const std::string wav = fixtures::scratchPath("t.wav");
  const testing_support::ToolRun made = testing_support::runTool(
      *testing_support::findTool("sox"),
      {"-n", "-r", "44100", "-b", "16", "-c", "1", wav, "synth", "0.01", "sine", "440"});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  const testing_support::PythonWaveResult read = testing_support::pythonWaveInfo({wav});
  if (!read.skipReason.empty()) GTEST_SKIP() << read.skipReason;
  ASSERT_TRUE(read.error.empty()) << read.error;
  const testing_support::PythonWaveInfo& info = read.files.at(0);
  ASSERT_EQ(info.nchannels, 1);
  ASSERT_EQ(info.sampwidth, 2);
  const std::vector<int16_t> frames = testing_support::pcmSamples(testing_support::toBytes(info.frames));
  ASSERT_EQ(int64_t(frames.size()), info.nframes);

  main->LoadFile(QString::fromStdString(wav));
  testing_support::settleLoadAndAnalysis();
  ASSERT_EQ(doc::SampleSize, info.nframes * 2);
  doc::LeftLocator = 0;
  doc::RightLocator = doc::SampleSize;
  sds.nakPacket = 4;
  openWindow();
  window()->Edit1->setValue(3);
  dialogs().answer(platform::BoxButton::Ok);
  window()->Button4Click();
  ASSERT_TRUE(runToEndBox(1));
  ASSERT_EQ(boxTexts(), std::vector<std::string>{"Transfer complete!"});
  EXPECT_TRUE(sds.violations().empty());

  const testing_support::TempFolder folder("blsdswav");
  const std::string log = (folder.path() / "sent.syx").string();
  ASSERT_TRUE(sds.writeSyx(log));
  const Decoded decoded = decodeSyx(*python, log);
  // Number 3 + the offset, 16 bits, the period in ns, loop 0 .. length, loop off.
  const int64_t period = std::llround(1e9 / info.framerate);
  const std::string length = std::to_string(info.nframes);
  EXPECT_EQ(decoded.headers, std::vector<std::string>{"header 0 13 16 " + std::to_string(period) + " " +
                                                      length + " 0 " + length + " 127"});
  // Every packet once, packet 4 twice.
  EXPECT_EQ(decoded.packets.size(), size_t((info.nframes + 39) / 40) + 1);
  for (const std::string& packet : decoded.packets) EXPECT_EQ(packet.substr(packet.size() - 3), " ok");
  EXPECT_EQ(decoded.samples, frames);
}

}  // namespace
