// Saves through real files: every file holds exactly the source bytes the fixture rule
// gives for its range, sizes and tables as worked out by hand, and failures counted.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <stdexcept>

#include "SaveFixture.h"
#include "analysis/Document.h"
#include "export/SaveBody.h"
#include "export/SegmentTables.h"
#include "export/wavecut.h"
#include "support/FileText.h"
#include "support/WaveFixtures.h"

namespace fs = std::filesystem;
using exporting::SaveKind;
using exporting::SaveResult;
using save_fixture::Bytes;
using save_fixture::Point;
using save_fixture::audioOf;
using save_fixture::readFile;
using save_fixture::sourceBytes;

namespace {

// Runs saves through runSave or a thread and checks each file written: expectFiles reads it,
// checks its size, strips the 44-byte WAV or 54-byte AIFF header, byte-swaps AIFF audio and
// compares the rest with sourceBytes from the case's start, stepping by its stride. The fixture
// setters shape the shared document state (sample, locators, points, channel link, view) before
// each save, and s1 and s3 are set-ups shared by several tests. Results are checked through the
// counts of files written and failed and the per-channel count and length tables, and the
// document's own points and locators must come through a save unchanged.
struct FileCase {
  std::string name;
  size_t size;
  int64_t from;  // source byte of the first sample
  int stride = 1;
};

using testing_support::folderNames;

// Formats a name into a 32-byte buffer, enough for the patterns used here.
std::string numbered(const char* format, int k) {
  char name[32];
  std::snprintf(name, sizeof name, format, k);
  return name;
}

class SaveFiles : public save_fixture::SaveTest {
 protected:
  // level goes to makeSaveJob as the save's smoothing level, and click locates the segment for
  // SegmentAt.
  SaveResult save(SaveKind kind, const std::string& name, uint8_t level = 0,
                  exporting::ViewClick click = {}) {
    return exporting::runSave(exporting::makeSaveJob(kind, path(name), level, click));
  }
  // Each file's size, and its audio exactly the source from `from`.
  void expectFiles(const std::vector<FileCase>& cases) {
    for (const FileCase& c : cases) {
      SCOPED_TRACE(c.name);
      const Bytes file = readFile(path(c.name));
      ASSERT_EQ(file.size(), c.size);
      const bool aiff = c.name.ends_with(".aif");
      const size_t header = aiff ? 54 : 44;
      const Bytes audio = audioOf(path(c.name));
      const Bytes expected = sourceBytes(doc::SampleChannels, c.from, int64_t(c.size - header),
                                         c.stride);
      EXPECT_EQ(aiff ? fixtures::swapped16(audio) : audio, expected);
    }
  }
  // A mono 40000-byte sample, locators 2000 and 38000 and 12 points every 2000 bytes from 4000: 12
  // segments of 2000 bytes, then 26000..38000 of 12000.
  static void s1() {
    setSample(1, 40000);
    setLocators(2000, 38000);
    std::vector<Point> points;
    for (int i = 0; i < 12; ++i) points.push_back({4000 + 2000 * i});
    setPoints(points);
  }
  // A stereo sample with its channels unlinked: points tagged 2 at 4000 and 8000 split the L
  // files, and the one tagged 1 at 6002 splits the R files.
  static void s3() {
    setSample(2, 16000);
    doc::StereoLinked = false;
    setLocators(1000, 15000);
    setPoints({{4000, 2}, {6002, 1}, {8000, 2}});
  }
};

TEST_F(SaveFiles, MonoSegments) {
  s1();
  const SaveResult result = save(SaveKind::Segments, "loop.wav");
  std::vector<FileCase> cases;
  // Thirteen files take two-digit numbers, each 44 bytes of header over its segment; lengths[0]
  // ends in a 0 after the 13 lengths.
  for (int k = 1; k <= 12; ++k) cases.push_back({numbered("loop%02d.wav", k), 2044, 2000 * k});
  cases.push_back({"loop13.wav", 12044, 26000});
  expectFiles(cases);
  EXPECT_EQ(result.filesWritten, 13);
  EXPECT_EQ(result.filesFailed, 0);
  EXPECT_EQ(result.counts, (std::array<int32_t, 2>{13, 0}));
  for (int k = 0; k < 12; ++k) EXPECT_EQ(result.lengths[0][size_t(k)], 2000);
  EXPECT_EQ(result.lengths[0][12], 12000);
  EXPECT_EQ(result.lengths[0][13], 0);
}

TEST_F(SaveFiles, SmoothedSegmentsCountTheirSmoothedLength) {
  s1();
  const SaveResult result = save(SaveKind::Segments, "loop.wav", 10);
  // Level 10 makes loop12 2200 bytes of audio and loop13 13200, 10% past their 2000 and 12000,
  // each file 44 bytes more.
  EXPECT_EQ(readFile(path("loop12.wav")).size(), 2244u);
  EXPECT_EQ(readFile(path("loop13.wav")).size(), 13244u);
  EXPECT_EQ(result.lengths[0][11], 2200);
  EXPECT_EQ(result.lengths[0][12], 13200);
  // The head, before the loop end the smoother works on, is the source as it stands.
  const Bytes head = audioOf(path("loop13.wav"));
  ASSERT_GE(head.size(), 4000u);
  EXPECT_EQ(Bytes(head.begin(), head.begin() + 4000), sourceBytes(1, 26000, 4000));
}

TEST_F(SaveFiles, OneSegmentWithoutPoints) {
  s1();
  setPoints({});
  // With no points the one file spans the locators, 36000 bytes, and takes a one-digit number.
  EXPECT_EQ(save(SaveKind::Segments, "loop.wav").filesWritten, 1);
  expectFiles({{"loop1.wav", 36044, 2000}});
  EXPECT_EQ(folderNames(folder()), std::set<std::string>{"loop1.wav"});
}

TEST_F(SaveFiles, ChannelsApart) {
  s3();
  // Kept to check that the save leaves the document's points as they were.
  const doc::PointTable points = doc::SegmentPoints;
  SaveResult result = save(SaveKind::Segments, "loop.wav");
  // Unlinked stereo writes each channel alone at half the interleaved span: L 1000..4000 is 1500
  // bytes; R starts 2 bytes later at 1002, and 1002..6002 gives 2500.
  expectFiles({
      {"loop1L.wav", 1544, 1000, 2},
      {"loop2L.wav", 2044, 4000, 2},
      {"loop3L.wav", 3544, 8000, 2},
      {"loop1R.wav", 2544, 1002, 2},
      {"loop2R.wav", 4544, 6002, 2},
  });
  EXPECT_EQ(result.counts, (std::array<int32_t, 2>{3, 2}));
  EXPECT_EQ(std::vector<int32_t>(result.lengths[0].begin(), result.lengths[0].begin() + 4),
            (std::vector<int32_t>{1500, 2000, 3500, 0}));
  EXPECT_EQ(std::vector<int32_t>(result.lengths[1].begin(), result.lengths[1].begin() + 3),
            (std::vector<int32_t>{2500, 4500, 0}));
  EXPECT_EQ(doc::SegmentCount, 3);
  EXPECT_EQ(doc::LeftLocator, 1000);
  EXPECT_EQ(doc::RightLocator, 15000);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(doc::SegmentPoints[i].Position, points[i].Position);
    EXPECT_EQ(doc::SegmentPoints[i].Channel, points[i].Channel);
  }

  // Right channel only: the R files and the second table, no stale first count.
  exporting::keepSegmentTables(result);
  for (const auto& name : folderNames(folder())) fs::remove(path(name));
  doc::FirstChannel = doc::LastChannel = 2;
  result = save(SaveKind::Segments, "loop.wav");
  EXPECT_EQ(folderNames(folder()), (std::set<std::string>{"loop1R.wav", "loop2R.wav"}));
  exporting::keepSegmentTables(result);
  EXPECT_EQ(exporting::SegmentFileCounts, (std::array<int32_t, 2>{0, 2}));
  EXPECT_EQ(exporting::SegmentFileLengths[0][0], 0);
  EXPECT_EQ(exporting::SegmentFileLengths[1][1], 4500);
}

TEST_F(SaveFiles, LinkedStereoSegments) {
  setSample(2, 16000);
  setLocators(1000, 15000);
  setPoints({{4000}, {8000}});
  save(SaveKind::Segments, "loop.wav");
  // Linked channels cut whole frames: 1000..4000 is 3000 bytes in one file.
  expectFiles({{"loop1.wav", 3044, 1000}, {"loop2.wav", 4044, 4000}, {"loop3.wav", 7044, 8000}});
}

TEST_F(SaveFiles, AiffSegments) {
  setSample(1, 40000);
  setLocators(2000, 38000);
  setPoints({{20000}});
  save(SaveKind::Segments, "loop.aif");
  // The point at 20000 halves 2000..38000 into two 18000-byte files with 54 bytes of header each.
  expectFiles({{"loop1.aif", 18054, 2000}, {"loop2.aif", 18054, 20000}});
  const Bytes file = readFile(path("loop2.aif"));
  EXPECT_EQ(Bytes(file.begin() + 22, file.begin() + 26), (Bytes{0x00, 0x00, 0x23, 0x28}));
}

TEST_F(SaveFiles, SingleFiles) {
  setSample(1, 40000);
  setLocators(1002, 3000);
  save(SaveKind::Region, "region.wav");
  // The region file runs from locator 1002 to 3000, 1998 bytes.
  expectFiles({{"region.wav", 2042, 1002}});

  setPoints({{10000}, {20000}, {30000}});
  doc::ViewStart = 0;
  doc::ViewLength = 40000;
  save(SaveKind::SegmentAt, "at500.wav", 0, {500, 800});
  save(SaveKind::SegmentAt, "at100.wav", 0, {100, 800});
  // The clicks land in the segments 20000..30000 and 0..10000 of the 40000-byte view; the second
  // starts at 0, not at the left locator.
  expectFiles({{"at500.wav", 10044, 20000}, {"at100.wav", 10044, 0}});

  setSample(2, 16000);
  doc::StereoLinked = false;
  doc::SelectedStart = 6002;
  doc::SelectedEnd = 10006;
  save(SaveKind::SelectedSegment, "selected.wav");
  // The selection 6002..10006 starts on a right-channel byte and gives 2002 bytes of that channel
  // alone, stride 2.
  expectFiles({{"selected.wav", 2046, 6002, 2}});
}

// A 1000-byte mono sample saved as AIFF: the header field by field.
TEST_F(SaveFiles, SaveAsAiff) {
  setSample(1, 1000);
  EXPECT_EQ(save(SaveKind::Sample, "new.aif").filesWritten, 1);
  const Bytes file = readFile(path("new.aif"));
  ASSERT_EQ(file.size(), 1054u);
  const Bytes header(file.begin(), file.begin() + 54);
  const Bytes expected = {'F',  'O',  'R',  'M',  0x00, 0x00, 0x04, 0x16, 'A',  'I',  'F',
                          'F',  'C',  'O',  'M',  'M',  0x00, 0x00, 0x00, 0x12, 0x00, 0x01,
                          0x00, 0x00, 0x01, 0xF4, 0x00, 0x10, 0x40, 0x0E, 0xAC, 0x44, 0x00,
                          0x00, 0x00, 0x00, 0x00, 0x00, 'S',  'S',  'N',  'D',  0x00, 0x00,
                          0x03, 0xF0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(header, expected);
  // The file is the 54-byte header and 1000 bytes of swapped audio.
  expectFiles({{"new.aif", 1054, 0}});
}

// Channels edited apart are never forced together: the whole sample keeps both.
TEST_F(SaveFiles, StereoSaveWritesBothChannels) {
  setSample(2, 8000);
  doc::StereoLinked = false;
  save(SaveKind::Sample, "both.wav");
  // Both channels are written interleaved: 8000 bytes from 0 with stride 1.
  expectFiles({{"both.wav", 8044, 0}});
  EXPECT_FALSE(doc::StereoLinked);
}

// A folder in the way of one file: the others are written, that one failure counted.
TEST_F(SaveFiles, FolderInTheWayOfOneSegment) {
  s1();
  fs::create_directory(path("loop02.wav"));
  const SaveResult result = save(SaveKind::Segments, "loop.wav");
  EXPECT_EQ(result.filesWritten, 12);
  EXPECT_EQ(result.filesFailed, 1);
  EXPECT_EQ(result.failedNames, std::vector<std::string>{path("loop02.wav")});
  // failedNames holds the full path, and the folder itself is left in place.
  EXPECT_TRUE(fs::is_directory(path("loop02.wav")));
  expectFiles({{"loop01.wav", 2044, 2000}, {"loop03.wav", 2044, 6000}, {"loop13.wav", 12044, 26000}});
}

// Every failure over both passes counts, the first as much as the last; a writer that
// throws fails its file and the run goes on.
TEST_F(SaveFiles, FailuresOverBothPassesAreCounted) {
  s3();
  const std::set<std::string> failing{path("loop1L.wav"), path("loop2R.wav")};
  std::vector<std::string> tried;
  // A writer passed to runSave records each name, throws for loop1L and returns false for loop2R.
  const SaveResult result = exporting::runSave(
      exporting::makeSaveJob(SaveKind::Segments, path("loop.wav")),
      [&](const std::string& name, int64_t, int64_t, int, const analysis::WaveFormat&,
          uint8_t) -> bool {
        tried.push_back(name);
        if (name == path("loop1L.wav")) throw std::runtime_error("disk gone");
        return !failing.count(name);
      });
  // All five files are tried, and the count tables still hold 3 and 2: they count files planned,
  // not files written.
  EXPECT_EQ(tried.size(), 5u);
  EXPECT_EQ(result.filesWritten, 3);
  EXPECT_EQ(result.filesFailed, 2);
  EXPECT_TRUE(result.failed());
  EXPECT_EQ(result.counts, (std::array<int32_t, 2>{3, 2}));
}

// The smoothing of an earlier Save Segments In Loop stays with that run: the popup save
// after it writes the source as it stands, whatever the shared level says.
TEST_F(SaveFiles, ASegmentSaveAfterSmoothedSegmentsIsExact) {
  s1();
  // Level 30 is passed to this run alone.
  save(SaveKind::Segments, "loop.wav", 30);
  doc::SmoothEndPoints = true;
  doc::SmoothPercent = 30;
  setPoints({{10000}, {20000}, {30000}});
  doc::ViewStart = 0;
  doc::ViewLength = 40000;
  const doc::PointTable before = doc::SegmentPoints;
  save(SaveKind::SegmentAt, "popup.wav", 0, {500, 800});
  // The popup file is the exact 10000 bytes from 20000, with no smoothing length added.
  expectFiles({{"popup.wav", 10044, 20000}});
  for (size_t i : {size_t(0), size_t(4)}) {  // the sentinels are the document's as they were
    EXPECT_EQ(doc::SegmentPoints[i].Position, before[i].Position);
    EXPECT_EQ(doc::SegmentPoints[i].Channel, before[i].Channel);
  }
}

// A full table: 8192 points on one channel make 8193 files, the last one's length at
// entry 8192 of that pass's own table.
TEST_F(SaveFiles, FullPointTablesFillTheirPassTable) {
  struct Case {
    int channels;
    bool linked;
    uint8_t tag;
    size_t pass;
  } cases[] = {{1, true, 1, 0}, {2, false, 2, 0}, {2, false, 1, 1}};
  for (const Case& c : cases) {
    // One 8-byte step per point plus one: points at 8, 16, and so on leave 8 bytes before the
    // first and after the last.
    const int64_t size = int64_t(doc::kMaxPoints + 1) * 8;
    setSample(c.channels, size);
    doc::StereoLinked = c.linked;
    // Only the pass under test is saved.
    doc::FirstChannel = doc::LastChannel = uint8_t(c.pass + 1);
    std::vector<Point> points;
    // Right-channel points sit 2 bytes later in the interleaved stereo sample.
    const int64_t shift = c.channels == 2 && c.tag == 1 ? 2 : 0;
    for (int i = 1; i <= doc::kMaxPoints; ++i) points.push_back({int64_t(i) * 8 + shift, c.tag});
    setPoints(points);
    int calls = 0;
    const SaveResult result = exporting::runSave(
        exporting::makeSaveJob(SaveKind::Segments, path("full.wav")),
        [&](const std::string&, int64_t, int64_t, int, const analysis::WaveFormat&, uint8_t) {
          ++calls;
          return true;
        });
    SCOPED_TRACE(int(c.tag));
    const int64_t last = c.channels == 2 ? 4 : 8;  // 8 bytes of the sample, one sample apart
    EXPECT_EQ(calls, doc::kMaxPoints + 1);
    EXPECT_EQ(result.counts[c.pass], doc::kMaxPoints + 1);
    EXPECT_EQ(result.counts[1 - c.pass], 0);
    // Entry kMaxPoints exists in each pass table and holds the last file's length.
    EXPECT_EQ(result.lengths[c.pass][doc::kMaxPoints], last);
    EXPECT_EQ(result.lengths[c.pass][0], last);
  }
}

TEST_F(SaveFiles, TheThreadHandsItsResultToTheCompletion) {
  s1();
  SaveResult seen;
  int calls = 0;
  auto job = exporting::makeSaveJob(SaveKind::Segments, path("loop.wav"));
  // startSaveThread takes the job and a completion that must run once with the result; the thread
  // is stored in doc::WorkerThread.
  platform::Thread* thread = exporting::startSaveThread(
      std::make_unique<exporting::TCutWave>(std::move(job)), [&](const SaveResult& result) {
        seen = result;
        ++calls;
      });
  EXPECT_EQ(doc::WorkerThread.get(), thread);
  thread->waitFor();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen.filesWritten, 13);
  EXPECT_EQ(seen.counts[0], 13);
  // After waitFor the thread has finished and the completion has run.
  EXPECT_FALSE(doc::WorkerThread.alive());
  EXPECT_EQ(readFile(path("loop13.wav")).size(), 12044u);
}

}  // namespace
