// The Sampler Transfer window with a type 5 profile: the real Akai driver on the
// simulated bus with a simulated Akai sampler at target 2 of adapter 0. Send all in loop
// with Auto map stores every segment and a program whose keygroups play them.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QSpinBox>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "analysis/Document.h"
#include "export/SaveSettings.h"
#include "platform/Aspi.h"
#include "support/AkaiDiskImage.h"
#include "support/OutsideTools.h"
#include "support/ScriptedDialogs.h"
#include "support/SimAkaiSampler.h"
#include "support/TempFolder.h"
#include "support/WaveFixtures.h"
#include "transfer/TransferWindowFixture.h"

namespace {

namespace aspi = platform::aspi;
using testing_support::dialogs;
using testing_support::SimAkaiSampler;

class AkaiWindow : public testing_support::TransferWindowFixture {
 protected:
  AkaiWindow() { bus.setTarget(0, 2, &sampler); }
  void SetUp() override {
    TransferWindowFixture::SetUp();
    // Type 5, adapter 0, target 2, SCSI on, offset 0.
    storeProfile({0, 0, 0, 2, 1, 1, 0, 1, 0, 5, 0, 0, 0, 0, 0, 0});
  }

  // Word n holds n * 3, points at the given bytes, locators over it all.
  static void setDocument(int64_t bytes, const std::vector<int64_t>& points) {
    setMonoDocument(bytes, fixtures::scratchPath("drumloop_long.wav"), 3);
    setPoints(points);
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

  SimAkaiSampler sampler;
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
  openWindow();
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
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"Transfer complete!"});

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
