// Save Point File and Open Point File through the main window: the dialogs answered by
// name, the file python3-independent bytes, the load's rebuild and its refusals.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <sys/stat.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "analysis/Document.h"
#include "editor/SaveWindowFixture.h"
#include "editor/Settings.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedModalDialogs.h"

namespace fs = std::filesystem;
using editor_testing::Bytes;
using testing_support::modalDialogs;

namespace {

const char kRefused[] = "Unable to load point file;\r\n\r\nFile is corrupted or is not a point file.";

// Each test starts from a loaded 350-byte mono sample, which is what the load test trims positions
// against.
class PointFilesWindow : public editor_testing::SaveWindowFixture {
 protected:
  void SetUp() override {
    SaveWindowFixture::SetUp();
    loadMono(350, (T / "loop.wav").string());
  }

  // The save dialog is answered by its name with the given path before the click opens it; the
  // test writes no extension, and the saved file below gains .blp.
  void save(const fs::path& file) {
    modalDialogs().answerOk("saveblvd", {{"fileNameEdit", file.string()}});
    window->SavePointClick();
  }
  // As save, but for the open dialog, whose name differs in case as well as in word.
  void open(const fs::path& file) {
    modalDialogs().answerOk("OpenBLVD", {{"fileNameEdit", file.string()}});
    window->OpenPointClick();
  }

  // A point file by hand: count, then (position, tag) records from record 0.
  static Bytes pointFile(int32_t count, const std::vector<std::pair<uint32_t, uint8_t>>& records,
                         size_t length = 98320) {
    // Room for every record is made first, then the resize cuts the buffer to the chosen length,
    // so records past the length are dropped and a short length makes a file shorter than the
    // whole table.
    Bytes bytes(length + 12 * records.size() + 4, 0);
    std::memcpy(bytes.data(), &count, 4);  // the test machine is little-endian
    for (size_t i = 0; i < records.size(); ++i) {
      // Records are 12 bytes from offset 4: position at 0, strength at 4 (set by the tests through
      // setStrength), byte 8 set to 1, byte 10 the tag.
      uint8_t* record = bytes.data() + 4 + 12 * i;
      std::memcpy(record, &records[i].first, 4);
      record[8] = 1;
      record[10] = records[i].second;
    }
    bytes.resize(length);
    return bytes;
  }
  static void write(const fs::path& file, const Bytes& bytes) {
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                std::streamsize(bytes.size()));
  }
};

TEST_F(PointFilesWindow, SavesTheWholeTableWithNoPointsAndKeepsTheFolder) {
  fs::create_directories(T / "points");
  save(T / "points" / "none");
  const Bytes bytes = editor_testing::readFile(T / "points" / "none.blp");
  // Even with no points the whole 98320-byte table is written, its count being zero.
  ASSERT_EQ(bytes.size(), 98320u);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes{0, 0, 0, 0}));
  EXPECT_EQ(editor::settings.SavePointFolder, (T / "points").string());
  EXPECT_TRUE(boxTexts().empty());
}

TEST_F(PointFilesWindow, AFailedSaveNamesTheFileAndTheReason) {
  const fs::path file = T / "gone" / "p.blp";
  testing_support::dialogs().answer(platform::BoxButton::Ok);
  save(file);
  // The save creates no missing folder, so the open fails with ENOENT and the box quotes the path
  // and that reason.
  EXPECT_FALSE(fs::exists(T / "gone"));  // no folder is made
  ASSERT_EQ(boxTexts().size(), 1u);
  EXPECT_EQ(boxTexts()[0], "Cannot create file \"" + file.string() + "\". " + std::strerror(ENOENT));
}

TEST_F(PointFilesWindow, ALoadRebuildsThePointsInUseAndTrimsToTheSample) {
  // Count 5 and seven records: records 0 and 6 bound the five between them, and those at 400 and
  // 500 lie past the 350-byte sample.
  Bytes file = pointFile(5, {{0, 0}, {100, 1}, {200, 1}, {300, 1}, {400, 1}, {500, 1}, {600, 0}});
  // Points 1 and 3 stronger than any sensitivity, point 2 weaker.
  const auto setStrength = [&](int record, int32_t strength) {
    std::memcpy(file.data() + 4 + 12 * record + 4, &strength, 4);
  };
  setStrength(1, INT32_MAX);
  setStrength(2, INT32_MIN);
  setStrength(3, INT32_MAX);
  write(T / "five.blp", file);
  // The overflow flag is raised beforehand so the load is seen to clear it.
  doc::raiseFoundOverflow();
  open(T / "five.blp");
  EXPECT_TRUE(boxTexts().empty());
  // Positions 400 and 500 are dropped, leaving three points, and the end record at index 4 is set
  // to the sample's 350 bytes.
  EXPECT_EQ(doc::FoundCount, 3);
  EXPECT_EQ(doc::FoundPoints[4].Position, 350u);
  EXPECT_FALSE(doc::FoundOverflow);
  // The points in use come from the loaded ones through the slider.
  ASSERT_EQ(doc::SegmentCount, 2);
  // Only the points at full strength pass the slider: 100 and 300, while 200 at INT32_MIN does
  // not.
  EXPECT_EQ(doc::SegmentPoints[1].Position, 100u);
  EXPECT_EQ(doc::SegmentPoints[2].Position, 300u);
  EXPECT_EQ(editor::settings.OpenPointFolder, T.string());
}

TEST_F(PointFilesWindow, ARefusedFileLeavesTheDocumentByteForByte) {
  setPoints({50, 150});
  // Each file differs from a loadable one in a single way: a count of 8193, a negative count, one
  // byte short, a tag of 0 among the points, or positions out of order.
  const std::vector<std::pair<const char*, Bytes>> files{
      {"count_8193.blp", pointFile(8193, {{0, 0}, {100, 1}})},
      {"count_-1.blp", pointFile(-1, {{0, 0}})},
      {"short.blp", pointFile(0, {{0, 0}, {350, 0}}, 98319)},
      {"tag0.blp", pointFile(2, {{0, 0}, {100, 1}, {200, 0}, {350, 0}})},
      {"descending.blp", pointFile(2, {{0, 0}, {200, 1}, {100, 1}, {350, 0}})},
  };
  // The tables are copied whole so memcmp can prove a refusal changes no byte of either.
  const doc::PointTable found = doc::FoundPoints, segments = doc::SegmentPoints;
  const int32_t foundCount = doc::FoundCount, segmentCount = doc::SegmentCount;
  std::vector<fs::path> paths;
  for (const auto& [name, bytes] : files) {
    paths.push_back(T / name);
    write(paths.back(), bytes);
  }
  paths.push_back(T / "p.blp");
  ASSERT_EQ(mkfifo(paths.back().c_str(), 0600), 0);  // no writer: a blocking open would hang
  for (const fs::path& path : paths) {
    SCOPED_TRACE(path.filename().string());
    // Each refusal shows one box, so the scripted answers are reset and one OK queued per file.
    testing_support::dialogs().reset();
    testing_support::dialogs().answer(platform::BoxButton::Ok);
    open(path);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{kRefused});
    EXPECT_EQ(std::memcmp(&found, &doc::FoundPoints, sizeof found), 0);
    EXPECT_EQ(std::memcmp(&segments, &doc::SegmentPoints, sizeof segments), 0);
    EXPECT_EQ(doc::FoundCount, foundCount);
    EXPECT_EQ(doc::SegmentCount, segmentCount);
  }
}

TEST_F(PointFilesWindow, CancelledDialogsDoNothing) {
  modalDialogs().answerCancel("saveblvd");
  window->SavePointClick();
  modalDialogs().answerCancel("OpenBLVD");
  window->OpenPointClick();
  EXPECT_TRUE(fs::is_empty(T));
  EXPECT_TRUE(boxTexts().empty());
  EXPECT_EQ(modalDialogs().shown().size(), 2u);
}

// Shows each dialog for real and notes where it stood before it is cancelled.
class PlacedDialogs final : public platform::ModalDialogService {
 public:
  platform::DialogResult execute(platform::ModalDialog& dialog) override {
    // The zero-delay timer fires inside the modal loop runModal starts, so the dialog is on
    // screen; its frame is noted and the dialog is ended with Cancel, which lets runModal return.
    QTimer::singleShot(0, [this, &dialog] {
      if (const QWidget* shown = QApplication::activeModalWidget())
        placed.emplace_back(dialog.dialogName(), shown->frameGeometry());
      dialog.end(platform::DialogResult::Cancel);
    });
    return dialog.runModal();
  }
  std::vector<std::pair<std::string, QRect>> placed;
};

// Both point-file dialogs open centred on the main window, as the program's other
// dialogs do, not over its top-left corner.
TEST_F(PointFilesWindow, TheDialogsOpenCentredOnTheWindow) {
  window->setGeometry(200, 150, 700, 500);
  window->show();
  QCoreApplication::processEvents();
  PlacedDialogs placedDialogs;
  platform::installModalDialogService(&placedDialogs);
  window->SavePointClick();
  window->OpenPointClick();
  // The scripted service is put back so what runs after this test answers dialogs by name again.
  platform::installModalDialogService(&modalDialogs());
  const QPoint centre = window->frameGeometry().center();
  ASSERT_EQ(placedDialogs.placed.size(), 2u);
  for (const auto& [name, frame] : placedDialogs.placed) {
    SCOPED_TRACE(name);
    // Within the frames' few pixels: the dialog's frame is not known before it shows.
    EXPECT_LE((frame.center() - centre).manhattanLength(), 6)
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height() << " on "
        << window->frameGeometry().x() << "," << window->frameGeometry().y() << " "
        << window->frameGeometry().width() << "x" << window->frameGeometry().height();
  }
  // Both dialogs were cancelled, so nothing was saved.
  EXPECT_TRUE(fs::is_empty(T));
}

}  // namespace
