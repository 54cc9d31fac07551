// A bank's RIFF size is a 32-bit field, so its file is at most 0xFFFFFFFE + 8 bytes
// (every chunk padded to even). The file grows byte for byte with its audio, so the
// largest bank of a shape is found from a small one of that shape written for real. No
// bank that large is written: the largest passes the writer's check on its layout alone,
// and one more frame is refused with nothing written and the old file left as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BankFixture.h"
#include "export/DlsBank.h"
#include "export/Sf2Bank.h"

namespace {

using save_fixture::readFile;

class SizeLimitOfBanks : public bank_fixture::BankTest {};

TEST_F(SizeLimitOfBanks, TheLargestBankFitsItsSizeFieldAndOneFrameMoreIsRefused) {
  struct Row {
    const char* what;
    const char* extension;
    int channels;
    bool dls;
    bool gig;
  };
  const Row rows[] = {
      {"SoundFont, mono", ".sf2", 1, false, false},
      {"SoundFont, linked stereo", ".sf2", 2, false, false},
      {"DLS, mono", ".dls", 1, true, false},
      {"GigaSampler, mono", ".gig", 1, true, true},
      {"GigaSampler, linked stereo", ".gig", 2, true, true},
  };
  constexpr int64_t kSmallAudio = 1000;
  constexpr int64_t kLargestFile = 0xFFFFFFFEll + 8;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::filesystem::remove_all(folder());
    std::filesystem::create_directories(folder());
    setSample(row.channels, kSmallAudio);
    const auto write = [&](const exporting::BankJob& bank) {
      const exporting::BankPass& pass = bank.passes.at(0);
      return row.dls ? exporting::WriteDlsBank(bank, pass) : exporting::WriteSf2Bank(bank, pass);
    };
    const auto misfit = [&](const exporting::BankJob& bank) {
      const exporting::BankPass& pass = bank.passes.at(0);
      return row.dls ? exporting::DlsBankMisfit(bank, pass) : exporting::Sf2BankMisfit(bank, pass);
    };

    const std::string small = path(std::string("small") + row.extension);
    const exporting::BankJob smallBank = job(small, row.dls, row.gig);
    ASSERT_EQ(smallBank.passes.size(), 1u);
    ASSERT_EQ(smallBank.passes[0].segments.size(), 1u);
    ASSERT_TRUE(write(smallBank).saved);
    const int64_t overhead = int64_t(std::filesystem::file_size(small)) - kSmallAudio;

    const int64_t frame = 2 * row.channels;
    const int64_t largest = (kLargestFile - overhead) / frame * frame;
    const std::string big = path(std::string("big") + row.extension);
    exporting::BankJob bigBank = job(big, row.dls, row.gig);
    exporting::PlannedFile& segment = bigBank.passes.at(0).segments.at(0);
    segment.length = largest;
    EXPECT_EQ(misfit(bigBank), "");
    segment.length = largest + frame;
    EXPECT_NE(misfit(bigBank), "");

    { std::ofstream(big) << "old"; }
    const platform::SaveStatus status = write(bigBank);
    EXPECT_FALSE(status.saved);
    EXPECT_EQ(readFile(big), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder()), {}), 2);
  }
}

}  // namespace
