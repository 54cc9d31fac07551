#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
  setSample(1, 200000);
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
  w.audio(0, 100, 1, 1, 150000);  // more than the writer buffers
  w.end();
  w.end();
  w.patchLE32(table, 0xA1B2C3D4);
  w.end();
  ASSERT_TRUE(w.commit()) << w.reason();

  const auto file = readFile(name);
  // 12 + (8 + 3 + pad) + (8 + 4) + (12 + 8 + 150000)
  ASSERT_EQ(file.size(), 150056u);
  std::string error;
  const auto riff = readRiff(file, &error);
  ASSERT_TRUE(riff) << error;
  EXPECT_EQ(riff->size, 150048u);
  EXPECT_EQ(riff->type, "TEST");
  EXPECT_EQ(riff->find("odd ")->size, 3u);
  EXPECT_EQ(file[23], 0);  // the pad
  EXPECT_EQ(riff->find("tabl")->u32(0), 0xA1B2C3D4u);
  const auto* data = riff->find("LIST:wave/data");
  ASSERT_TRUE(data);
  EXPECT_EQ(data->size, 150000u);
  EXPECT_EQ(data->data, save_fixture::sourceBytes(1, 100, 150000));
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

}  // namespace
