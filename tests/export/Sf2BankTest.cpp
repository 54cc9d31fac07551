// The SoundFont scenarios read back chunk by chunk: sizes and records worked out by hand
// from the chunk tables, every sample's points equal to its segment's channel.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "BankFixture.h"
#include "analysis/Document.h"
#include "analysis/WaveSmoother.h"
#include "export/Sf2Bank.h"
#include "export/fontsave.h"
#include "support/RiffTree.h"
#include "support/ScriptedDialogs.h"

namespace {

using save_fixture::readFile;
using save_fixture::sourceBytes;
using testing_support::RiffChunk;

struct Header {
  std::string name;
  uint32_t start, end, loopStart, loopEnd, rate;
  uint16_t link, type;
};

// Splits the shdr chunk into its 46-byte records. Each record is a name of up to 20 bytes cut at
// its first zero, then start, end, loop start, loop end and rate as 32-bit fields at 20 to 36,
// link at 42 and type at 44. Bytes 40 and 41 are skipped, and the loop's bound leaves out any
// trailing part of a record.
std::vector<Header> headers(const RiffChunk& shdr) {
  std::vector<Header> out;
  for (size_t at = 0; at + 46 <= shdr.data.size(); at += 46) {
    const auto* name = reinterpret_cast<const char*>(shdr.data.data() + at);
    out.push_back({std::string(name, strnlen(name, 20)), shdr.u32(at + 20), shdr.u32(at + 24),
                   shdr.u32(at + 28), shdr.u32(at + 32), shdr.u32(at + 36),
                   shdr.u16(at + 42), shdr.u16(at + 44)});
  }
  return out;
}

// Header positions count 16-bit points, so the byte range is twice them, with end exclusive: start
// 0 and end 100 give 200 bytes.
std::vector<uint8_t> pointsOf(const RiffChunk& riff, const Header& h) {
  const auto& data = riff.find("LIST:sdta/smpl")->data;
  return {data.begin() + 2 * h.start, data.begin() + 2 * h.end};
}

class Sf2BankTest : public bank_fixture::BankTest {
 protected:
  // Writes one pass, then checks the save status, the file's byte count against `size`, and that
  // the file parses as RIFF. It returns an empty chunk when parsing fails.
  RiffChunk write(const exporting::BankPass& pass, const exporting::BankJob& job, size_t size) {
    const platform::SaveStatus status = exporting::WriteSf2Bank(job, pass);
    EXPECT_TRUE(status.saved) << status.reason;
    const auto file = readFile(pass.name);
    EXPECT_EQ(file.size(), size);
    std::string error;
    auto riff = testing_support::readRiff(file, &error);
    EXPECT_TRUE(riff) << error;
    // Every pdta chunk holds whole records.
    if (riff) {
      // The record size of each of the nine pdta chunks; a chunk size that is not a multiple of
      // its record means a torn record.
      for (const auto& [id, record] : std::vector<std::pair<std::string, size_t>>{
               {"phdr", 38}, {"pbag", 4}, {"pmod", 10}, {"pgen", 4}, {"inst", 22},
               {"ibag", 4}, {"imod", 10}, {"igen", 4}, {"shdr", 46}})
        EXPECT_EQ(riff->find("LIST:pdta/" + id)->size % record, 0u) << id;
    }
    return riff ? *riff : RiffChunk{};
  }
};

TEST_F(Sf2BankTest, Mono) {
  // 600 bytes of one channel with points at bytes 200 and 400 give three segments of 200 bytes,
  // which is 100 points each.
  setSample(1, 600);
  setPoints({{200}, {400}});
  doc::CurrentFile = "/x/loop_final.wav";
  const exporting::BankJob bank = job(path("m.sf2"), false, false);
  const RiffChunk riff = write(bank.passes.at(0), bank, 1610);
  EXPECT_EQ(riff.type, "sfbk");
  EXPECT_EQ(riff.find("LIST:INFO")->size, 202u);
  const auto& icrd = riff.find("LIST:INFO/ICRD")->data;
  EXPECT_EQ(std::string(icrd.begin(), icrd.end()), std::string("December 14 ,2026\0", 18));
  // Each sample takes its 100 points and 46 more before the next starts, so starts step by 146 as
  // in `expected`, and 3 × 146 points × 2 bytes = 876.
  EXPECT_EQ(riff.find("LIST:sdta/smpl")->size, 876u);
  const auto samples = headers(*riff.find("LIST:pdta/shdr"));
  ASSERT_EQ(samples.size(), 4u);
  // Loops sit 8 points in from the start and 2 before the end; sample 1 starts at 146 and loops
  // from 154 to 244.
  const uint32_t expected[3][4] = {{0, 100, 8, 98}, {146, 246, 154, 244}, {292, 392, 300, 390}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(samples[i].name, "BL" + std::to_string(i + 1));
    EXPECT_EQ((std::vector<uint32_t>{samples[i].start, samples[i].end, samples[i].loopStart,
                                     samples[i].loopEnd}),
              std::vector<uint32_t>(expected[i], expected[i] + 4));
    EXPECT_EQ(samples[i].rate, 44100u);
    // Type 1 is a mono sample; each sample's points must equal its own 200-byte segment of the
    // source.
    EXPECT_EQ(samples[i].type, 1);
    EXPECT_EQ(pointsOf(riff, samples[i]), sourceBytes(1, 200 * int64_t(i), 200));
  }
  // The fourth record is the terminal one, after the three real samples.
  EXPECT_EQ(samples[3].name, "EOS");
  const auto& phdr = riff.find("LIST:pdta/phdr")->data;
  // The preset's name is the current file's name without its folder and extension.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(phdr.data())), "loop_final");
  // inst records are 22 bytes, so offset 42 is the bag index of the second, terminal record: three
  // zones come before it.
  EXPECT_EQ(riff.find("LIST:pdta/inst")->u16(42), 3);
  // 16 = 4 × (3 zones + the terminal bag); igen's 52 = 3 zones × 16 bytes (four 4-byte generators)
  // + 4 for the terminal one; shdr's 184 = 46 × 4 records.
  EXPECT_EQ(riff.find("LIST:pdta/ibag")->size, 16u);
  EXPECT_EQ(riff.find("LIST:pdta/igen")->size, 52u);
  EXPECT_EQ(riff.find("LIST:pdta/shdr")->size, 184u);
  const auto& igen = riff.find("LIST:pdta/igen")->data;
  // The first zone's four generators, checked byte for byte as the writer lays them out.
  EXPECT_EQ(std::vector<uint8_t>(igen.begin(), igen.begin() + 16),
            (std::vector<uint8_t>{0x2B, 0, 0x30, 0x30, 0x11, 0, 0, 0, 0x3A, 0, 0x30, 0, 0x35, 0, 0, 0}));
}

TEST_F(Sf2BankTest, LinkedStereo) {
  // 600 bytes of two channels cut at bytes 200 and 400 give three segments of 50 frames, each
  // split into a left and a right sample of 50 points.
  setSample(2, 600);
  setPoints({{200}, {400}});
  const exporting::BankJob bank = job(path("s.sf2"), false, false);
  const RiffChunk riff = write(bank.passes.at(0), bank, 2084);
  // 6 samples × (50 + 46) points × 2 bytes = 1152; ibag 28 = 4 × 7, igen 100 = 16 × 6 + 4, shdr
  // 322 = 46 × 7.
  EXPECT_EQ(riff.find("LIST:sdta/smpl")->size, 1152u);
  EXPECT_EQ(riff.find("LIST:pdta/ibag")->size, 28u);
  EXPECT_EQ(riff.find("LIST:pdta/igen")->size, 100u);
  EXPECT_EQ(riff.find("LIST:pdta/shdr")->size, 322u);
  const auto samples = headers(*riff.find("LIST:pdta/shdr"));
  ASSERT_EQ(samples.size(), 7u);
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(samples[i].end - samples[i].start, 50u);
    // Even records are left samples (type 4) and odd ones right samples (type 2), and each links
    // to its partner: 0 with 1, 2 with 3.
    EXPECT_EQ(samples[i].type, i % 2 ? 2 : 4);
    EXPECT_EQ(samples[i].link, i % 2 ? i - 1 : i + 1);
    EXPECT_EQ(pointsOf(riff, samples[i]), sourceBytes(2, 200 * int64_t(i / 2) + 2 * (i % 2), 100, 2));
  }
  const RiffChunk& igen = *riff.find("LIST:pdta/igen");
  EXPECT_EQ(igen.u16(6), 0xFE0C);   // -500, the left sample
  EXPECT_EQ(igen.u16(22), 0x01F4);  // +500, the right one
}

// Each channel's file holds only its own points; the last sample runs in whole frames to
// the right locator, so a channel's samples add up to the region.
TEST_F(Sf2BankTest, ChannelsApart) {
  scenarioB({{4000, 2}, {6002, 1}, {8000, 2}}, false);
  const exporting::BankJob bank = job(path("kit.sf2"), false, false);
  // One pass per channel, each named with L or R before the extension.
  ASSERT_EQ(bank.passes.size(), 2u);
  EXPECT_EQ(bank.passes[0].name, path("kitL.sf2"));
  EXPECT_EQ(bank.passes[1].name, path("kitR.sf2"));
  // The left file has three samples and the right file two, but each adds up to 750 + 1000 + 1750
  // = 1250 + 2250 = 3500 points. The 158 bytes between 8010 and 7852 are the extra sample's
  // 46-byte header, 16 bytes of generators, 4 of bag and 46 gap points × 2.
  struct Case {
    size_t size;
    std::vector<int64_t> starts, points;
  } cases[] = {{8010, {1000, 4000, 8000}, {750, 1000, 1750}},
               {7852, {1002, 6002}, {1250, 2250}}};
  for (size_t p = 0; p < 2; ++p) {
    SCOPED_TRACE(p);
    const RiffChunk riff = write(bank.passes[p], bank, cases[p].size);
    const auto samples = headers(*riff.find("LIST:pdta/shdr"));
    ASSERT_EQ(samples.size(), cases[p].points.size() + 1);
    for (size_t i = 0; i + 1 < samples.size(); ++i) {
      EXPECT_EQ(int64_t(samples[i].end - samples[i].start), cases[p].points[i]);
      EXPECT_EQ(pointsOf(riff, samples[i]),
                sourceBytes(2, cases[p].starts[i], 2 * cases[p].points[i], 2));
    }
  }
}

// A slice under ten points keeps its loop inside it.
TEST_F(Sf2BankTest, ShortSliceLoop) {
  setSample(1, 600);
  // A point at byte 6 leaves a first slice of only 3 points, under ten, so its loop has to fit
  // within those points.
  setPoints({{6}});
  const exporting::BankJob bank = job(path("short.sf2"), false, false);
  ASSERT_TRUE(exporting::WriteSf2Bank(bank, bank.passes[0]).saved);
  const auto riff = testing_support::readRiff(readFile(bank.passes[0].name));
  const Header first = headers(*riff->find("LIST:pdta/shdr"))[0];
  EXPECT_EQ(first.end, 3u);
  EXPECT_LE(first.start, first.loopStart);
  EXPECT_LE(first.loopStart, first.loopEnd);
  EXPECT_LE(first.loopEnd, first.end);
}

// The preset takes the current file's name up to its last ".", cut to 20 characters.
TEST_F(Sf2BankTest, PresetNames) {
  setSample(1, 600);
  // A name with no "." is kept whole, only the last "." cuts, so "take.v2" stays, and a long name
  // stops at 20 characters.
  const std::pair<const char*, const char*> cases[] = {
      {"Untitled", "Untitled"},
      {"/x/take.v2.wav", "take.v2"},
      {"/x/a_very_long_loop_name_indeed.wav", "a_very_long_loop_nam"}};
  for (const auto& [current, preset] : cases) {
    SCOPED_TRACE(current);
    doc::CurrentFile = current;
    const exporting::BankJob bank = job(path("p.sf2"), false, false);
    ASSERT_TRUE(exporting::WriteSf2Bank(bank, bank.passes[0]).saved);
    const auto riff = testing_support::readRiff(readFile(bank.passes[0].name));
    const auto& phdr = riff->find("LIST:pdta/phdr")->data;
    // The name field is 20 bytes and need not end in a zero when full, so it is read with strnlen.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(phdr.data()), strnlen(reinterpret_cast<const char*>(phdr.data()), 20)), preset);
  }
}

// A write that fails part way (the audio cannot be read) keeps the old bank and
// leaves no partial file beside it.
TEST_F(Sf2BankTest, AFailedWriteKeepsTheOldBank) {
  setSample(1, 600);
  { std::ofstream(path("old.sf2")) << "old"; }
  const exporting::BankJob bank = job(path("old.sf2"), false, false);
  analysis::WaveSmoother.Busy = true;  // another writer holds the smoother
  const platform::SaveStatus status = exporting::WriteSf2Bank(bank, bank.passes[0]);
  // Cleared at once, before any assertion, so the shared smoother is not left marked for later
  // tests.
  analysis::WaveSmoother.Busy = false;
  EXPECT_FALSE(status.saved);
  EXPECT_EQ(readFile(path("old.sf2")), (std::vector<uint8_t>{'o', 'l', 'd'}));
  // Only the old bank is in the folder: no temporary or partial file remains.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder()), {}), 1);
}

// The instrument's bag indexes are 16-bit and step four generators a zone, so a
// SoundFont holds at most 65535 div 4 = 16,383 zones. One more, or the 16,386 zones of
// 8,193 linked stereo segments, is refused with the writer's box and nothing written:
// the old bank stays as it was.
TEST_F(Sf2BankTest, ZonesUpToWhatTheBagIndexesCountAndNoMore) {
  // Each segment is 8 bytes of two channels, which is two frames, and gives a left and a right
  // zone: 8,191 segments make 16,382 zones, and 8,193 make 16,386.
  const auto linkedSegments = [this](int segments) {
    setSample(2, 8 * int64_t(segments));
    std::vector<save_fixture::Point> points;
    for (int i = 1; i < segments; ++i) points.push_back({8 * int64_t(i)});
    setPoints(points);
    doc::StereoLinked = true;
    doc::FirstChannel = doc::LastChannel = 1;
    return job(path("old.sf2"), false, false);
  };
  struct Row {
    const char* what;
    std::function<exporting::BankJob()> bank;
    bool saved;
    uint32_t zones;
  };
  // The terminal bag's generator index is 4 × zones: 4 × 16,383 = 65,532 fits 16 bits, but 4 ×
  // 16,384 = 65,536 does not.
  const Row rows[] = {
      {"16,383 mono zones", [&] { return manySamples(path("old.sf2"), 16383); }, true, 16383},
      {"16,384 mono zones", [&] { return manySamples(path("old.sf2"), 16384); }, false, 16384},
      {"8,191 linked stereo segments", [&] { return linkedSegments(8191); }, true, 16382},
      {"8,193 linked stereo segments", [&] { return linkedSegments(8193); }, false, 16386},
  };
  // One row's checks; a failed assertion ends the row, not the table.
  const auto check = [&](const Row& row) {
    // Each row starts from a fresh folder holding only the three-byte old bank and an empty dialog
    // log, so the file count and the boxes belong to this row alone.
    testing_support::dialogs().reset();
    std::filesystem::remove_all(folder());
    std::filesystem::create_directories(folder());
    { std::ofstream(path("old.sf2")) << "old"; }
    const exporting::BankJob bank = row.bank();
    ASSERT_EQ(bank.passes.size(), 1u);
    // A refusal shows a box, so its Ok is queued before the save runs.
    if (!row.saved) testing_support::dialogs().answer(platform::BoxButton::Ok);
    const exporting::BankSaveResult result = exporting::runBankSave(bank);
    // One file either way: a written bank replaces old.sf2, and a refused one leaves it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder()), {}), 1);
    std::vector<std::string> boxes;
    for (const auto& box : testing_support::dialogs().boxes()) boxes.push_back(box.request.text);
    if (!row.saved) {
      EXPECT_EQ(result.failed, std::vector<std::string>{path("old.sf2")});
      // The writer's refusal is the reason the box gives.
      EXPECT_EQ(boxes, std::vector<std::string>{std::string(exporting::kSf2SaveErrorText) +
                                                "\r\n\r\na count or an index past its 16-bit "
                                                "field"});
      EXPECT_EQ(readFile(path("old.sf2")), (std::vector<uint8_t>{'o', 'l', 'd'}));
      return;
    }
    EXPECT_EQ(result.written, std::vector<std::string>{path("old.sf2")});
    EXPECT_TRUE(boxes.empty());
    const auto riff = testing_support::readRiff(readFile(path("old.sf2")));
    ASSERT_TRUE(riff);
    EXPECT_EQ(riff->find("LIST:pdta/inst")->u16(42), row.zones);  // "EOI"'s bag
    const RiffChunk& ibag = *riff->find("LIST:pdta/ibag");
    ASSERT_EQ(ibag.size, 4 * (row.zones + 1));
    // The terminal bag starts at generator 4 × zones, just past every zone's four.
    EXPECT_EQ(ibag.u16(4 * row.zones), 4 * row.zones);
    const RiffChunk& igen = *riff->find("LIST:pdta/igen");
    // Four 4-byte generators per zone plus one terminal generator.
    ASSERT_EQ(igen.size, 16 * row.zones + 4);
    EXPECT_EQ(igen.u16(16 * (row.zones - 1) + 12), 53u);  // the last zone's sample ID
    // The last zone's sample is record zones − 1, the one just before the terminal header.
    EXPECT_EQ(igen.u16(16 * (row.zones - 1) + 14), row.zones - 1);
    // One 46-byte header per zone plus the terminal one, since each zone has its own sample.
    EXPECT_EQ(riff->find("LIST:pdta/shdr")->size, 46 * (row.zones + 1));
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    check(row);
  }
}

TEST(Sf2Date, EnglishMonths) {
  // The month is spelled out in English and the day has no leading zero, with a space before the
  // comma and none after it.
  EXPECT_EQ(exporting::sf2Date({2026, 12, 14}), "December 14 ,2026");
  EXPECT_EQ(exporting::sf2Date({2027, 1, 3}), "January 3 ,2027");
}

}  // namespace
