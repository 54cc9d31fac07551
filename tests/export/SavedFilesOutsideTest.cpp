// Writes the files of the save scenarios, a manifest of what each must hold and the
// sources as raw bytes made by the fixture rule, for check_saved_files.py to read with
// python3's wave/aifc, soxi and sox. Run by that script with BL_SAVE_CHECK_DIR set;
// without it the files go to the test's own folder and only their sizes are checked.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "SaveFixture.h"
#include "analysis/Document.h"
#include "export/SaveBody.h"
#include "support/WaveFixtures.h"

namespace fs = std::filesystem;
using exporting::SaveKind;
using save_fixture::Point;

namespace {

// One file as the manifest gives it: where its audio comes from and how much of it the
// outside readers compare (all of it unless smoothed).
struct SavedEntry {
  std::string name;
  std::string source;  // raw file of the fixture's sample
  int64_t from;
  int stride;
  int channels;
  int64_t dataBytes;
  int64_t headBytes;
};

class SavedFilesForOutsideCheck : public save_fixture::SaveTest {
 protected:
  std::string out(const std::string& name) const { return (fs::path(root_) / name).string(); }
  void SetUp() override {
    SaveTest::SetUp();
    const char* given = std::getenv("BL_SAVE_CHECK_DIR");
    root_ = given && *given ? given : folder();
    fs::create_directories(root_);
  }
  void run(SaveKind kind, const std::string& name, uint8_t level = 0,
           exporting::ViewClick click = {}) {
    fs::create_directories(fs::path(out(name)).parent_path());
    const auto result = exporting::runSave(exporting::makeSaveJob(kind, out(name), level, click));
    EXPECT_FALSE(result.failed()) << name;
  }
  void writeSource(const std::string& name, int channels, int64_t bytes) {
    fixtures::writeFile(out(name), save_fixture::sourceBytes(channels, 0, bytes));
  }
  std::string root_;
};

TEST_F(SavedFilesForOutsideCheck, WriteEveryScenario) {
  std::vector<SavedEntry> entries;
  const auto add = [&](const std::string& name, const std::string& source, int64_t from,
                       int stride, int channels, int64_t dataBytes, int64_t head = -1) {
    entries.push_back({name, source, from, stride, channels, dataBytes, head < 0 ? dataBytes : head});
  };

  // Mono, 40000 bytes, locators 2000 and 38000, 12 points.
  setSample(1, 40000);
  writeSource("mono40000.raw", 1, 40000);
  setLocators(2000, 38000);
  std::vector<Point> twelve;
  for (int i = 0; i < 12; ++i) twelve.push_back({4000 + 2000 * i});
  setPoints(twelve);
  run(SaveKind::Segments, "s1/loop.wav");
  for (int k = 1; k <= 12; ++k) {
    const std::string name = "s1/loop" + std::string(k < 10 ? "0" : "") + std::to_string(k) + ".wav";
    add(name, "mono40000.raw", 2000 * k, 1, 1, 2000);
  }
  add("s1/loop13.wav", "mono40000.raw", 26000, 1, 1, 12000);
  run(SaveKind::Segments, "s1smooth/loop.wav", 10);
  add("s1smooth/loop12.wav", "mono40000.raw", 24000, 1, 1, 2200, 1000);
  add("s1smooth/loop13.wav", "mono40000.raw", 26000, 1, 1, 13200, 4000);

  setPoints({});
  run(SaveKind::Segments, "s2/loop.wav");
  add("s2/loop1.wav", "mono40000.raw", 2000, 1, 1, 36000);

  setPoints({{20000}});
  run(SaveKind::Segments, "s5/loop.aif");
  add("s5/loop1.aif", "mono40000.raw", 2000, 1, 1, 18000);
  add("s5/loop2.aif", "mono40000.raw", 20000, 1, 1, 18000);

  setLocators(1002, 3000);
  run(SaveKind::Region, "s6/region.wav");
  add("s6/region.wav", "mono40000.raw", 1002, 1, 1, 1998);

  setPoints({{10000}, {20000}, {30000}});
  doc::ViewStart = 0;
  doc::ViewLength = 40000;
  run(SaveKind::SegmentAt, "s6/at500.wav", 0, {500, 800});
  run(SaveKind::SegmentAt, "s6/at100.wav", 0, {100, 800});
  add("s6/at500.wav", "mono40000.raw", 20000, 1, 1, 10000);
  add("s6/at100.wav", "mono40000.raw", 0, 1, 1, 10000);

  // Stereo edited apart, 16000 bytes, locators 1000 and 15000.
  setSample(2, 16000);
  writeSource("stereo16000.raw", 2, 16000);
  doc::StereoLinked = false;
  setLocators(1000, 15000);
  setPoints({{4000, 2}, {6002, 1}, {8000, 2}});
  run(SaveKind::Segments, "s3/loop.wav");
  add("s3/loop1L.wav", "stereo16000.raw", 1000, 2, 1, 1500);
  add("s3/loop2L.wav", "stereo16000.raw", 4000, 2, 1, 2000);
  add("s3/loop3L.wav", "stereo16000.raw", 8000, 2, 1, 3500);
  add("s3/loop1R.wav", "stereo16000.raw", 1002, 2, 1, 2500);
  add("s3/loop2R.wav", "stereo16000.raw", 6002, 2, 1, 4500);
  doc::SelectedStart = 6002;
  doc::SelectedEnd = 10006;
  run(SaveKind::SelectedSegment, "s6/selected.wav");
  add("s6/selected.wav", "stereo16000.raw", 6002, 2, 1, 2002);

  doc::StereoLinked = true;
  setPoints({{4000}, {8000}});
  run(SaveKind::Segments, "s4/loop.wav");
  add("s4/loop1.wav", "stereo16000.raw", 1000, 1, 2, 3000);
  add("s4/loop2.wav", "stereo16000.raw", 4000, 1, 2, 4000);
  add("s4/loop3.wav", "stereo16000.raw", 8000, 1, 2, 7000);

  // Save As of a 1000-byte mono sample to AIFF.
  setSample(1, 1000);
  writeSource("mono1000.raw", 1, 1000);
  run(SaveKind::Sample, "out/new.aif");
  add("out/new.aif", "mono1000.raw", 0, 1, 1, 1000);

  std::ofstream manifest(out("manifest.tsv"));
  for (const SavedEntry& e : entries) {
    const bool aiff = e.name.ends_with(".aif");
    EXPECT_EQ(int64_t(fs::file_size(out(e.name))), e.dataBytes + (aiff ? 54 : 44)) << e.name;
    manifest << e.name << '\t' << e.source << '\t' << e.from << '\t' << e.stride << '\t'
             << e.channels << "\t44100\t" << (aiff ? "big" : "little") << '\t' << e.dataBytes
             << '\t' << e.headBytes << '\n';
  }
  EXPECT_TRUE(manifest.good());
}

}  // namespace
