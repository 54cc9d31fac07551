#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "SaveFixture.h"
#include "export/RiffWriter.h"
#include "support/RiffTree.h"

namespace {

using save_fixture::readFile;
using testing_support::readRiff;

class RiffWriterTest : public save_fixture::SaveTest {};

// Sizes count the bytes after the size field; odd contents get one pad byte that no
// size counts; a patch reaches back into bytes already handed to the file.
TEST_F(RiffWriterTest, NestedSizesPadsAndPatches) {
  setSample(1, 1200000);
  const std::string name = path("t.riff");
  exporting::RiffWriter w(name);
  ASSERT_TRUE(w.open());
  w.beginList("RIFF", "TEST");
  w.beginChunk("odd ");
  w.bytes(reinterpret_cast<const uint8_t*>("abc"), 3);
  w.end();
  const int64_t table = w.position() + 8;
  w.beginChunk("tabl");
  w.le32(0);
  w.end();
  w.beginList("LIST", "wave");
  w.beginChunk("data");
  w.audio(0, 100, 1, 1, 1100000);  // more than the writer buffers
  w.end();
  w.end();
  w.patchLE32(table, 0xA1B2C3D4);
  w.end();
  ASSERT_TRUE(w.commit()) << w.reason();

  const auto file = readFile(name);
  // 12 + (8 + 3 + pad) + (8 + 4) + (12 + 8 + 1100000)
  ASSERT_EQ(file.size(), 1100056u);
  std::string error;
  const auto riff = readRiff(file, &error);
  ASSERT_TRUE(riff) << error;
  EXPECT_EQ(riff->size, 1100048u);
  EXPECT_EQ(riff->type, "TEST");
  EXPECT_EQ(riff->find("odd ")->size, 3u);
  EXPECT_EQ(file[23], 0);  // the pad
  EXPECT_EQ(riff->find("tabl")->u32(0), 0xA1B2C3D4u);
  const auto* data = riff->find("LIST:wave/data");
  ASSERT_TRUE(data);
  EXPECT_EQ(data->size, 1100000u);
  EXPECT_EQ(data->data, save_fixture::sourceBytes(1, 100, 1100000));
}

// A failed write keeps the file that was there and leaves no other file beside it.
TEST_F(RiffWriterTest, AFailureKeepsTheOldFile) {
  setSample(1, 1000);
  const std::string name = path("old.riff");
  { std::ofstream(name) << "old"; }
  exporting::RiffWriter w(name);
  ASSERT_TRUE(w.open());
  w.beginList("RIFF", "TEST");
  w.fill(10);
  EXPECT_FALSE(w.commit());  // the list was never closed
  EXPECT_EQ(readFile(name), (std::vector<uint8_t>{'o', 'l', 'd'}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder()), {}), 1);

  std::filesystem::create_directory(path("dir.riff"));
  exporting::RiffWriter refused(path("dir.riff"));
  EXPECT_FALSE(refused.open());
  EXPECT_FALSE(refused.reason().empty());
}

// A count or an index goes into its 16- or 32-bit field only when the field holds it; a
// value past the top, or below 0, fails the writer instead of wrapping. Laid out through
// saveRiffFile, such a file is refused before anything is written: the old one stays
// and nothing is made beside it.
TEST_F(RiffWriterTest, CountsFitTheirFieldsOrTheFileIsRefused) {
  struct Row {
    const char* what;
    std::function<void(exporting::RiffWriter&)> put;
    std::vector<uint8_t> bytes;  // the chunk's data when it fits; none when refused
  };
  const Row rows[] = {
      {"16-bit top", [](exporting::RiffWriter& w) { w.count16(0xFFFF); }, {0xFF, 0xFF}},
      {"16-bit past the top", [](exporting::RiffWriter& w) { w.count16(0x10000); }, {}},
      {"16-bit below 0", [](exporting::RiffWriter& w) { w.count16(-1); }, {}},
      {"32-bit top", [](exporting::RiffWriter& w) { w.count32(0xFFFFFFFF); },
       {0xFF, 0xFF, 0xFF, 0xFF}},
      {"32-bit past the top", [](exporting::RiffWriter& w) { w.count32(0x100000000); }, {}},
      {"32-bit patched at the top",
       [](exporting::RiffWriter& w) {
         w.le32(0);
         w.patchCount32(w.position() - 4, 0xFFFFFFFE);
       },
       {0xFE, 0xFF, 0xFF, 0xFF}},
      {"32-bit patched past the top",
       [](exporting::RiffWriter& w) {
         w.le32(0);
         w.patchCount32(w.position() - 4, 0x100000000);
       },
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string name = path("old.riff");
    { std::ofstream(name) << "old"; }
    const exporting::RiffLayout layout = [&](exporting::RiffWriter& w) {
      w.beginList("RIFF", "TEST");
      w.beginChunk("cnt ");
      row.put(w);
      w.end();
      w.end();
    };
    EXPECT_EQ(exporting::riffMisfit(layout).empty(), !row.bytes.empty());
    const platform::SaveStatus status = exporting::saveRiffFile(name, layout);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder()), {}), 1);
    if (row.bytes.empty()) {
      EXPECT_FALSE(status.saved);
      EXPECT_FALSE(status.reason.empty());
      EXPECT_EQ(readFile(name), (std::vector<uint8_t>{'o', 'l', 'd'}));
      continue;
    }
    ASSERT_TRUE(status.saved) << status.reason;
    const auto riff = readRiff(readFile(name));
    ASSERT_TRUE(riff);
    EXPECT_EQ(riff->find("cnt ")->data, row.bytes);
  }
}

// The size of every chunk is a 32-bit field: a file of 4 GB and more is refused from
// its layout alone, the audio never read and nothing written.
TEST_F(RiffWriterTest, AFileOf4GBIsRefusedFromItsLayout) {
  setSample(1, 1000);
  struct Row {
    int64_t audio;
    bool fits;
  };
  // The RIFF size counts its 4 bytes of form type, the chunk's 8 bytes of header, the
  // audio and its pad byte: 0xFFFFFFFE at most for even audio, and odd audio 1 byte short
  // of that pads past it.
  const Row rows[] = {{0xFFFFFFF2, true}, {0xFFFFFFF3, false}, {0xFFFFFFF4, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.audio);
    const std::string misfit = exporting::riffMisfit([&](exporting::RiffWriter& w) {
      w.beginList("RIFF", "TEST");
      w.beginChunk("data");
      w.audio(0, 0, 1, 1, row.audio);
      w.end();
      w.end();
    });
    EXPECT_EQ(misfit.empty(), row.fits) << misfit;
  }
}

}  // namespace
