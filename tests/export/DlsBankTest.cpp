// The DLS and GigaSampler files of the bank scenarios, read back chunk by chunk. The
// sizes are worked out by hand from the chunk tables; the audio of every wave must be
// its segment file's bytes.

#include <gtest/gtest.h>

#include <filesystem>

#include "BankFixture.h"
#include "export/DlsBank.h"
#include "export/fontsave.h"
#include "support/ScriptedDialogs.h"
#include "support/RiffTree.h"

namespace {

using save_fixture::readFile;
using save_fixture::sourceBytes;
using testing_support::RiffChunk;

class DlsBankTest : public bank_fixture::BankTest {
 protected:
  RiffChunk write(const exporting::BankJob& job, size_t size) {
    EXPECT_EQ(job.passes.size(), 1u);
    const platform::SaveStatus status = exporting::WriteDlsBank(job, job.passes.at(0));
    EXPECT_TRUE(status.saved) << status.reason;
    file = readFile(job.passes[0].name);
    EXPECT_EQ(file.size(), size);
    std::string error;
    auto riff = testing_support::readRiff(file, &error);
    EXPECT_TRUE(riff) << error;
    return riff ? *riff : RiffChunk{};
  }
  std::vector<uint8_t> file;
};

std::vector<uint32_t> table(const RiffChunk& ptbl) {
  std::vector<uint32_t> offsets;
  for (size_t i = 8; i + 4 <= ptbl.data.size(); i += 4) offsets.push_back(ptbl.u32(i));
  return offsets;
}

TEST_F(DlsBankTest, MonoDls) {
  scenarioA();
  const RiffChunk riff = write(job(path("kit.dls"), true, false), 5222);
  EXPECT_EQ(riff.type, "DLS ");
  EXPECT_EQ(riff.find("LIST:lins")->size, 408u);
  const RiffChunk* ptbl = riff.find("ptbl");
  ASSERT_TRUE(ptbl);
  EXPECT_EQ(ptbl->u32(0), 8u);
  EXPECT_EQ(ptbl->u32(4), 4u);
  EXPECT_EQ(table(*ptbl), (std::vector<uint32_t>{0, 1098, 2196, 3294}));
  EXPECT_EQ(riff.find("LIST:wvpl")->size, 4396u);
  EXPECT_EQ(riff.find("msyn")->u32(0), 1u);
  EXPECT_FALSE(riff.find("dlid"));
  EXPECT_EQ(guidsTaken, 0);

  const auto regions = riff.find("LIST:lins/LIST:ins /LIST:lrgn")->all("LIST:rgn ");
  ASSERT_EQ(regions.size(), 4u);
  for (int k = 1; k <= 4; ++k) {
    SCOPED_TRACE(k);
    const RiffChunk& rgn = *regions[size_t(k - 1)];
    EXPECT_EQ(rgn.find("rgnh")->u16(0), 47 + k);
    EXPECT_EQ(rgn.find("rgnh")->u16(2), 47 + k);
    EXPECT_EQ(rgn.find("wsmp")->size, 20u);
    EXPECT_EQ(rgn.find("wsmp")->u16(4), 47 + k);  // unity note
    EXPECT_EQ(rgn.find("wlnk")->u32(4), 1u);       // channel
    EXPECT_EQ(rgn.find("wlnk")->u32(8), uint32_t(k - 1));
  }
  const auto waves = riff.find("LIST:wvpl")->all("LIST:wave");
  ASSERT_EQ(waves.size(), 4u);
  for (int k = 1; k <= 4; ++k) {
    SCOPED_TRACE(k);
    const RiffChunk& wave = *waves[size_t(k - 1)];
    EXPECT_EQ(wave.find("fmt ")->size, 18u);
    EXPECT_EQ(wave.find("fmt ")->u16(2), 1);
    // Each segment runs on to the next point; the last one to the right locator.
    EXPECT_EQ(wave.find("data")->data, sourceBytes(1, 1000 * (k - 1), 1000));
    const RiffChunk* inam = wave.find("LIST:INFO/INAM");
    ASSERT_TRUE(inam);
    EXPECT_EQ(std::string(inam->data.begin(), inam->data.end()), "BL" + std::to_string(k) + '\0');
  }
}

TEST_F(DlsBankTest, MonoGig) {
  scenarioA();
  const RiffChunk riff = write(job(path("kit.gig"), true, true), 10688);
  EXPECT_EQ(riff.find("LIST:INFO")->size, 3340u);
  EXPECT_EQ(riff.find("LIST:lins")->size, 2296u);
  EXPECT_EQ(riff.find("LIST:3gri")->size, 88u);
  EXPECT_EQ(table(*riff.find("ptbl")), (std::vector<uint32_t>{0, 1208, 2416, 3624}));
  EXPECT_EQ(riff.find("LIST:wvpl")->size, 4836u);
  EXPECT_EQ(guidsTaken, 2);
  const auto first = bank_fixture::fixedGuid(1), second = bank_fixture::fixedGuid(2);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), file.begin() + 3396));
  EXPECT_TRUE(std::equal(second.begin(), second.end(), file.begin() + 3548));
  // The IARL field is filled with spaces, the others with zero bytes.
  const RiffChunk* iarl = riff.find("LIST:INFO/IARL");
  EXPECT_EQ(iarl->data, std::vector<uint8_t>(256, ' '));

  const auto regions = riff.find("LIST:lins/LIST:ins /LIST:lrgn")->all("LIST:rgn ");
  ASSERT_EQ(regions.size(), 4u);
  for (uint32_t k = 1; k <= 4; ++k) {
    SCOPED_TRACE(k);
    const RiffChunk& lnk = *regions[k - 1]->find("3lnk");
    EXPECT_EQ(lnk.u32(0), 1u);
    EXPECT_EQ(lnk.u32(44), k - 1);
    for (size_t i = 1; i <= 30; ++i) EXPECT_EQ(lnk.u32(44 + 4 * i), 0xFFFFFFFFu);
    EXPECT_EQ(lnk.u32(44 + 4 * 31), k - 1);
    EXPECT_EQ(regions[k - 1]->find("LIST:3prg")->size, 208u);
    EXPECT_EQ(regions[k - 1]->find("wlnk")->u32(4), 0u);
  }
  for (const RiffChunk* wave : riff.find("LIST:wvpl")->all("LIST:wave")) {
    EXPECT_EQ(wave->find("fmt ")->size, 16u);
    EXPECT_EQ(wave->find("smpl")->u32(8), 22676u);
    EXPECT_EQ(wave->find("LIST:INFO/INAM")->size, 64u);
  }
}

TEST_F(DlsBankTest, LinkedStereoGig) {
  scenarioB({{4000}, {8000}}, true);
  // 3412 before the instrument list, lins 8 + 2430 (regions of 738), 3gri 96, ptbl 28,
  // wvpl 12 + 3 × 208 + 14000 audio bytes.
  const RiffChunk riff = write(job(path("kit.gig"), true, true), 20602);
  const auto waves = riff.find("LIST:wvpl")->all("LIST:wave");
  ASSERT_EQ(waves.size(), 3u);
  const int64_t starts[] = {1000, 4000, 8000}, lengths[] = {3000, 4000, 7000};
  for (size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const RiffChunk& fmt = *waves[k]->find("fmt ");
    EXPECT_EQ(fmt.u16(2), 2);
    EXPECT_EQ(fmt.u32(8), 176400u);
    EXPECT_EQ(fmt.u16(12), 4);
    EXPECT_EQ(waves[k]->find("data")->data, sourceBytes(2, starts[k], lengths[k]));
  }
  for (const RiffChunk* rgn :
       riff.find("LIST:lins/LIST:ins /LIST:lrgn")->all("LIST:rgn ")) {
    const RiffChunk& lnk = *rgn->find("3lnk");
    EXPECT_EQ(lnk.u32(0), 2u);
    EXPECT_EQ(lnk.u32(4), 0x01000180u);  // 80 01 00 01
    EXPECT_EQ(lnk.u32(44), lnk.u32(48));
    EXPECT_EQ(rgn->find("LIST:3prg")->size, 412u);
    EXPECT_EQ(rgn->find("LIST:3dnl")->size, 16u);
  }
}

// Keys: interval 2 spreads each region a key either side; white keys sit on one key;
// A range is cut to the keys 0..127 (base 0 with interval 4 would start at -2).
TEST_F(DlsBankTest, KeyRanges) {
  struct Case {
    int octave;
    int interval;
    bool white;
    std::vector<std::pair<int, int>> ranges;
    std::vector<int> unity;
  } cases[] = {
      {4, 2, false, {{47, 49}, {50, 52}, {53, 55}, {56, 58}}, {48, 51, 54, 57}},
      {4, 0, true, {{48, 48}, {50, 50}, {52, 52}, {53, 53}}, {48, 50, 52, 53}},
      {0, 4, false, {{0, 2}, {3, 7}, {8, 12}, {13, 17}}, {0, 5, 10, 15}},
      {10, 0, false, {{120, 120}, {121, 121}, {122, 122}, {123, 123}}, {120, 121, 122, 123}},
  };
  scenarioA();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.interval);
    keymap.octave = c.octave;
    keymap.interval = c.interval;
    keymap.whiteKeys = c.white;
    const RiffChunk riff = write(job(path("keys.dls"), true, false), 5222);
    const auto regions = riff.find("LIST:lins/LIST:ins /LIST:lrgn")->all("LIST:rgn ");
    ASSERT_EQ(regions.size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
      EXPECT_EQ(regions[k]->find("rgnh")->u16(0), c.ranges[k].first);
      EXPECT_EQ(regions[k]->find("rgnh")->u16(2), c.ranges[k].second);
      EXPECT_EQ(regions[k]->find("wsmp")->u16(4), c.unity[k]);
    }
  }
}

// Without random bytes no file is made, not even a temporary one, and the save says so
// with its write-error box.
TEST_F(DlsBankTest, NoGuidNoFile) {
  scenarioA();
  guidFails = true;
  testing_support::dialogs().answer(platform::BoxButton::Ok);
  const exporting::BankSaveResult result = exporting::runBankSave(job(path("kit.gig"), true, true));
  EXPECT_EQ(result.failed, std::vector<std::string>{path("kit.gig")});
  EXPECT_TRUE(std::filesystem::is_empty(folder()));
  ASSERT_EQ(testing_support::dialogs().boxes().size(), 1u);
  EXPECT_EQ(testing_support::dialogs().boxes()[0].request.text,
            std::string(exporting::kBankWriteErrorText) +
                "\r\n\r\nno random bytes for the instrument's IDs");
}

// Wave names take the digits of the pass's points in use + 1, points outside the region
// included; the GigaSampler instrument's name is cut to its 64-byte field.
TEST_F(DlsBankTest, NamesAndTheirWidths) {
  setSample(1, 8000);
  setLocators(0, 4000);
  setPoints({{1000}, {2000}, {3000}, {5000}, {5500}, {6000}, {6500}, {7000}, {7500}});
  // "BL01" and its terminator take one pad byte more than "BL1": 2 bytes a wave.
  const RiffChunk dls = write(job(path("wide.dls"), true, false), 5222 + 4 * 2);
  const auto waves = dls.find("LIST:wvpl")->all("LIST:wave");
  ASSERT_EQ(waves.size(), 4u);
  const auto& inam = waves[3]->find("LIST:INFO/INAM")->data;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(inam.data())), "BL04");

  keymap.name = std::string(70, 'n');
  const RiffChunk gig = write(job(path("wide.gig"), true, true), 10688);
  const auto& name = gig.find("LIST:lins/LIST:ins /LIST:INFO/INAM")->data;
  EXPECT_EQ(name, std::vector<uint8_t>(64, 'n'));
}

}  // namespace
