// The Sampler Transfer window with a type 5 profile: the real Akai driver on the
// simulated bus with a simulated Akai sampler at target 2 of adapter 0. Send all in loop
// with Auto map stores every segment and a program whose keygroups play them.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "analysis/Document.h"
#include "analysis/Sensitivity.h"
#include "editor/forms/LaterWindows.h"
#include "editor/forms/MainForm.h"
#include "export/SaveSettings.h"
#include "platform/Aspi.h"
#include "platform/Midi.h"
#include "platform/Registry.h"
#include "support/AkaiDiskImage.h"
#include "support/MainFormFixture.h"
#include "support/OutsideTools.h"
#include "support/ScriptedDialogs.h"
#include "support/SimAkaiSampler.h"
#include "support/TempFolder.h"
#include "support/WaveFixtures.h"
#include "transfer/ProfileStore.h"
#include "transfer/forms/backscsi.h"

namespace {

namespace aspi = platform::aspi;
using testing_support::dialogs;
using testing_support::SimAkaiSampler;

class AkaiWindow : public editor_testing::MainFormFixture {
 protected:
  void SetUp() override {
    MainFormFixture::SetUp();
    platform::installMidiDevices(&midi);
    bus.addAdapter("simhost0");
    bus.setTarget(0, 2, &sampler);
    // Type 5, adapter 0, target 2, SCSI on, offset 0.
    const auto key = platform::Registry().open(platform::RegistryRoot::LocalMachine,
                                               transfer::kSamplersKey, true);
    ASSERT_TRUE(key && key->writeBinary("AKAI", {0, 0, 0, 2, 1, 1, 0, 1, 0, 5, 0, 0, 0, 0, 0, 0}));
    main = startWindow();
    later.preform = std::make_unique<Tpreform>(main->samplerComponents());
    aspi::SimBus::runUntilIdle();
    main->setLaterWindows(&later);
    later.SMDIForm = std::make_unique<TSMDIForm>(*main);
    exporting::SkipKeymapDialog = 0;
  }
  void TearDown() override {
    if (window()) window()->hide();
    main->setLaterWindows(nullptr);
    later = LaterWindows{};
    main.reset();
    clearOpenDocument();
    platform::installMidiDevices(nullptr);
    MainFormFixture::TearDown();
  }
  TSMDIForm* window() const { return later.SMDIForm.get(); }

  // Mono 44100 Hz, word n holds n * 3, points at the given bytes, locators over it all.
  static void setDocument(int64_t bytes, const std::vector<int64_t>& points) {
    doc::SampleStream.clear();
    for (int64_t n = 0; n < bytes / 2; ++n) {
      const uint16_t v = uint16_t(n * 3);
      const uint8_t le[2] = {uint8_t(v), uint8_t(v >> 8)};
      doc::SampleStream.writeAt(2 * n, le, 2);
    }
    doc::SampleSize = bytes;
    doc::SampleChannels = 1;
    doc::SampleRate = 44100;
    doc::SampleBits = 16;
    doc::StereoLinked = false;
    doc::FirstChannel = doc::LastChannel = 1;
    doc::FileLoaded = true;
    doc::CurrentFile = fixtures::scratchPath("drumloop_long.wav");
    doc::FoundPoints = {};
    doc::FoundPoints[0] = {.Position = 0, .Channel = 1};
    for (size_t i = 0; i < points.size(); ++i)
      doc::FoundPoints[i + 1] = {.Position = uint32_t(points[i]), .Strength = 65535, .Enabled = 1, .Channel = 1};
    doc::FoundPoints[points.size() + 1] = {.Position = uint32_t(bytes), .Channel = 1};
    doc::FoundCount = int32_t(points.size());
    doc::Threshold = 1000;
    analysis::rebuildSegmentPoints();
    doc::LeftLocator = 0;
    doc::RightLocator = bytes;
  }
  static std::vector<uint8_t> documentBytes(int64_t from, int64_t to) {
    return {doc::SampleStream.data() + from, doc::SampleStream.data() + to};
  }

  bool runToEnd() {
    return QTest::qWaitFor([&] {
      aspi::SimBus::step();
      return main->AkaiSTwoDrv.idle() && !doc::Busy && !window()->sending();
    }, 20000);
  }

  platform::MidiDeviceList midi{{"In A"}, {"Out A"}};
  aspi::SimBus& bus = aspi::SimBus::manual();
  SimAkaiSampler sampler;
  std::unique_ptr<TMainForm> main;
  LaterWindows later;
};

TEST_F(AkaiWindow, SendAllInLoopWithAutoMapStoresSegmentsAndAPlayableProgram) {
  setDocument(6000, {2000, 4000});
  class Keymap final : public exporting::KeymapSettings {
   public:
    Keymap() { snapshot.smooth = false; }
    exporting::KeymapAnswer showModal(int, bool) override { return {true, false, 30, snapshot}; }
    exporting::KeymapSnapshot current() const override { return snapshot; }
    exporting::KeymapSnapshot snapshot;
  } keymap;
  exporting::installKeymapSettings(&keymap);
  window()->CheckBox3->setChecked(false);
  window()->open();
  QCoreApplication::processEvents();
  window()->CheckBox2->setChecked(true);
  window()->Edit1->setValue(0);
  dialogs().answer(platform::BoxButton::Ok);
  window()->Button5Click();
  ASSERT_TRUE(runToEnd());
  // MIDI mode off goes out without posting; it is done once the bus is quiet.
  aspi::SimBus::runUntilIdle();
  exporting::installKeymapSettings(nullptr);

  ASSERT_EQ(sampler.samples().size(), 3u);
  for (size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const SimAkaiSampler::Sample& got = sampler.samples()[k];
    EXPECT_EQ(got.codes, (std::vector<uint8_t>{0x0E, 0x1C, 0x1F, 0x17, 0x16, 0x19, 0x19, 0x1A, 0x0A, 0x00, 0x00,
                                               uint8_t(k + 1)}));
    EXPECT_EQ(got.data, documentBytes(int64_t(2000 * k), int64_t(2000 * (k + 1))));
    EXPECT_EQ(got.rootKey, 48 + k);
    EXPECT_EQ(got.rate, 44100u);
  }
  ASSERT_EQ(sampler.programs().size(), 1u);
  const SimAkaiSampler::Program& program = sampler.programs()[0];
  EXPECT_EQ(SimAkaiSampler::text(program.codes), "BRACKENLOOP ");
  EXPECT_EQ(program.lowKey, 48);
  EXPECT_EQ(program.highKey, 50);
  ASSERT_EQ(program.keygroups.size(), 3u);
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(program.keygroups[k].lowKey, 48 + int(k));
    EXPECT_EQ(program.keygroups[k].highKey, 48 + int(k));
  }
  EXPECT_EQ(sampler.programProblems(), std::vector<std::string>{});
  EXPECT_TRUE(sampler.violations().empty());
  EXPECT_FALSE(sampler.midiMode());
  std::vector<std::string> texts;
  for (const auto& box : dialogs().boxes()) texts.push_back(box.request.text);
  EXPECT_EQ(texts, std::vector<std::string>{"Transfer complete!"});

  // An outside reader finds the three samples under their Akai names.
  testing_support::TempFolder folder("blakai");
  const auto extract = testing_support::akaiExtract(testing_support::akaiDiskImage(sampler), folder.path());
  if (!extract.skip.empty()) GTEST_SKIP() << extract.skip;
  if (!testing_support::soxMissing().empty()) GTEST_SKIP() << testing_support::soxMissing();
  EXPECT_EQ(extract.exitCode, 0) << extract.listing;
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    const std::string name = "DRUMLOOP 00" + std::to_string(k);
    EXPECT_NE(extract.listing.find("'" + name + "'"), std::string::npos) << extract.listing;
    const auto samples = testing_support::soxSamples({(extract.out / (name + ".wav")).string()});
    ASSERT_TRUE(samples[0]);
    const std::vector<uint8_t> expected = documentBytes(2000 * (k - 1), 2000 * k);
    EXPECT_EQ(*samples[0], std::string(expected.begin(), expected.end()));
  }
  EXPECT_NE(extract.listing.find("Number of samples: 1000 (44100 Hz)"), std::string::npos);
}

}  // namespace
