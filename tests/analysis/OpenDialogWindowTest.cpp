// The open dialog window's preview: the labels the format check fills, which selections
// play, the Play/Stop button, and the end of a preview, on fixtures made by sox.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QAbstractItemDelegate>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QHeaderView>
#include <QListView>
#include <QTreeView>
#include <QTest>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QCheckBox>

#include "analysis/forms/EasyOpenDialog.h"
#include "editor/Settings.h"
#include "playback/PreviewWindows.h"
#include "support/OutsideTools.h"
#include "support/PlayerStandIn.h"
#include "support/Tools.h"
#include "support/WaveFixtures.h"

namespace {

using testing_support::runTool;

class OpenDialogWindow : public testing::Test {
 protected:
  void SetUp() override {
    // soxMissing returns a non-empty reason when sox can't be used, and the test is skipped with
    // it. Otherwise the window is shown before each test.
    if (const std::string why = testing_support::soxMissing(); !why.empty()) GTEST_SKIP() << why;
    window.show();
  }

  // sox -n -r RATE -c CHANNELS -b BITS PATH synth 1 sine 440
  static std::string soxTone(const std::string& name, int rate, int channels, int bits) {
    const std::string path = fixtures::scratchPath(name);
    // EXPECT rather than ASSERT, so the path is still returned and a failed sox run is recorded
    // without ending the helper early.
    EXPECT_EQ(runTool("sox", {"-n", "-r", std::to_string(rate), "-c", std::to_string(channels),
                              "-b", std::to_string(bits), path, "synth", "1", "sine", "440"})
                  .exitCode,
              0)
        << path;
    return path;
  }

  int playFiles() const {
    // rfind at position 0 is a prefix test, so every PlayFile call is counted whatever its path.
    return int(std::count_if(player.calls().begin(), player.calls().end(),
                             [](const std::string& c) { return c.rfind("PlayFile(", 0) == 0; }));
  }
  std::string format() const { return window.Label3->text().toStdString(); }
  std::string size() const { return window.Label4->text().toStdString(); }
  std::string button() const { return window.playCaption(); }

  testing_support::PlayerStandIn player;
  int stops = 0;
  // Declared after player and stops, so both are built before the window takes them.
  TOdForm window{player, [this] { ++stops; }};
};

TEST_F(OpenDialogWindow, AStereoWavPlaysOnceAndItsEndTurnsTheButtonBack) {
  const std::string loop = soxTone("loop.wav", 44100, 2, 16);
  window.OpenDialogShow();
  window.OpenDialogSelectionChange(loop);
  EXPECT_EQ(format(), "44100hz / 16 bit / stereo");
  // 44100 frames × 2 channels × 2 bytes make 176,400 bytes; divided by 1024 that is 172.27, shown
  // as 172.
  EXPECT_EQ(size(), "172 kb");  // 176,400 data bytes
  EXPECT_EQ(playFiles(), 1);
  EXPECT_NE(std::find(player.calls().begin(), player.calls().end(), "PlayFile(" + loop + ")"),
            player.calls().end());
  EXPECT_EQ(button(), "Stop");

  // Played out: the window takes the end, the editor's Stop does not run.
  const int stopsBefore = stops;
  // Returning true means the window took the end of play itself.
  EXPECT_TRUE(playback::previewTakesEndOfPlay());
  EXPECT_EQ(button(), "Play");
  EXPECT_EQ(stops, stopsBefore);

  // The same file again stops and plays nothing.
  window.OpenDialogSelectionChange(loop);
  EXPECT_EQ(stops, stopsBefore + 1);
  EXPECT_EQ(playFiles(), 1);
  // Selecting the same file again also clears both labels.
  EXPECT_EQ(format(), "");
  EXPECT_EQ(size(), "");
}

TEST_F(OpenDialogWindow, PatternsPipesAndDevicesShowNothingAndPlayNothing) {
  // Each path is unlinked first because mkfifo and symlink fail when the name already exists from
  // an earlier run.
  const std::string fifo = fixtures::scratchPath("x.wav");
  ::unlink(fifo.c_str());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string zero = fixtures::scratchPath("z.wav");
  ::unlink(zero.c_str());
  ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
  const std::string loop = soxTone("loop.wav", 44100, 2, 16);
  const std::string pattern = fixtures::scratchPath("*.wav");
  // These are a name with a wildcard, a named pipe and a link to a device. Each follows a real
  // file, so stale labels would show.
  for (const std::string& name : {pattern, fifo, zero}) {
    SCOPED_TRACE(name);
    // Labels of an earlier file must go.
    window.OpenDialogSelectionChange(loop);
    window.OpenDialogSelectionChange(name);
    EXPECT_EQ(format(), "");
    EXPECT_EQ(size(), "");
    EXPECT_EQ(button(), "Play");
    EXPECT_EQ(std::count(player.calls().begin(), player.calls().end(), "PlayFile(" + name + ")"),
              0);
  }
  ::unlink(fifo.c_str());
  ::unlink(zero.c_str());
}

TEST_F(OpenDialogWindow, AnEightBitWavIsShownNotPlayedAndPlayLeavesPlay) {
  const std::string eight = soxTone("eight.wav", 22050, 1, 8);
  window.OpenDialogSelectionChange(eight);
  EXPECT_EQ(format(), "22050hz / 8 bit / mono");
  // 22050 mono frames of 1 byte each make 22,050 bytes; divided by 1024 that is 21.5, shown as 21.
  EXPECT_EQ(size(), "21 kb");  // 22,050 data bytes
  window.Button1Click();
  EXPECT_EQ(button(), "Play");
  EXPECT_EQ(playFiles(), 0);
}

TEST_F(OpenDialogWindow, APreviewThatCannotStartLeavesPlay) {
  const std::string loop = soxTone("loop.wav", 44100, 2, 16);
  // The test expects PlayFile to be called both times, yet the button to stay at Play.
  player.PlayFileResult = 1;
  window.OpenDialogSelectionChange(loop);
  EXPECT_EQ(playFiles(), 1);
  EXPECT_EQ(button(), "Play");
  window.Button1Click();
  EXPECT_EQ(playFiles(), 2);
  EXPECT_EQ(button(), "Play");
}

TEST_F(OpenDialogWindow, AutoPlayOffShowsTheFormatAndThePlayButtonOnlyStops) {
  const std::string loop = soxTone("loop.wav", 44100, 2, 16);
  // Unticking Chek turns auto play off, so selecting fills the labels without playing.
  window.Chek->setChecked(false);
  window.OpenDialogSelectionChange(loop);
  EXPECT_EQ(format(), "44100hz / 16 bit / stereo");
  const int stopsBefore = stops;
  window.Button1Click();
  EXPECT_EQ(playFiles(), 0);
  EXPECT_EQ(button(), "Play");
  // With auto play off, the button runs the editor's stop callback and plays nothing.
  EXPECT_EQ(stops, stopsBefore + 1);
}

TEST_F(OpenDialogWindow, AnAiffPlaysOnSelectionButNotThroughThePlayButton) {
  const std::string aif = soxTone("loop.aif", 44100, 1, 16);
  window.OpenDialogSelectionChange(aif);
  EXPECT_EQ(playFiles(), 1);
  EXPECT_EQ(button(), "Stop");
  // Selection plays the AIFF, so this first click is a Stop.
  window.Button1Click();  // Stop
  EXPECT_EQ(button(), "Play");
  window.Button1Click();
  EXPECT_EQ(playFiles(), 1);
  EXPECT_EQ(button(), "Play");
}

TEST_F(OpenDialogWindow, TheWavButtonPlaysAfterAStop) {
  // The upper-case name checks that the button treats .WAV like .wav.
  const std::string loop = soxTone("LOOP.WAV", 44100, 2, 16);
  window.OpenDialogSelectionChange(loop);
  window.Button1Click();  // Stop
  EXPECT_EQ(button(), "Play");
  window.Button1Click();
  EXPECT_EQ(playFiles(), 2);
  EXPECT_EQ(button(), "Stop");
  EXPECT_EQ(format(), "44100hz / 16 bit / stereo");
}

// The embedded dialog's listing under its start filter (Wave), names as shown, once the
// file system model has read the folder.
std::vector<std::string> listedNames(TOdForm& window, const std::string& folder) {
  window.setMultiSelect(false);  // builds the embedded dialog
  window.OpenDialog->setDirectory(QString::fromStdString(folder));
  // The lookup is by object name; a missing view gives a marker entry that shows up in the
  // EXPECT_EQ output.
  auto* view = window.OpenDialog->findChild<QListView*>("listView");
  if (!view) return {"<no list view>"};
  std::vector<std::string> names;
  // qWaitFor polls for up to 5000 ms and rebuilds names on each poll. It stops once two names are
  // listed, which is what the test expects.
  const bool listed = QTest::qWaitFor([&] {
    names.clear();
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < view->model()->rowCount(root); ++row)
      names.push_back(view->model()->index(row, 0, root).data().toString().toStdString());
    return names.size() >= 2;
  }, 5000);
  if (!listed) names.push_back("<not listed in time>");
  // Sorted, so the model's row order doesn't matter.
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(OpenDialogWindow, TheWaveFilterListsUpperCaseNamesAndHidesOthers) {
  const std::string folder = fixtures::scratchPath("listing");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  for (const char* name : {"LOOP.WAV", "quiet.wav", "notes.txt", "beat.aif"})
    std::ofstream(folder + "/" + name) << "x";
  // The two .wav files stay, whatever the case of their names; the .txt and .aif files are hidden.
  EXPECT_EQ(listedNames(window, folder), (std::vector<std::string>{"LOOP.WAV", "quiet.wav"}));
}

// Posted layout requests run, each level's asking the one above it.
void settleLayouts() {
  // Each pass can post new layout requests for parent widgets, and the next pass runs them; eight
  // passes cover that many nested levels.
  for (int level = 0; level < 8; ++level) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
  }
}

// A folder of loops, listed in the embedded dialog's details view, as the first Open
// shows it.
QTreeView* listedDetails(TOdForm& window, const std::string& folder, int files) {
  window.setMultiSelect(false);
  window.OpenDialog->setDirectory(QString::fromStdString(folder));
  auto* view = window.OpenDialog->findChild<QTreeView*>("treeView");
  if (!view) return nullptr;
  const bool listed = QTest::qWaitFor(
      [&] { return view->model()->rowCount(view->rootIndex()) >= files; }, 5000);
  settleLayouts();
  return listed ? view : nullptr;
}

TEST_F(OpenDialogWindow, TheFirstSizeShowsAFileListWithItsSizesAndTheWindowGrows) {
  constexpr int kFiles = 30;
  constexpr int kRowsShown = 10;
  const std::string folder = fixtures::scratchPath("many");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  // The 30 names run from drum loop 100.wav to drum loop 129.wav. The files range from 176,444
  // bytes to 205,444 bytes, so the Size texts differ and the widest one is tested.
  for (int i = 0; i < kFiles; ++i)
    std::ofstream(folder + "/drum loop " + std::to_string(100 + i) + ".wav")
        << std::string(size_t(176444 + i * 1000), 'x');
  QTreeView* view = listedDetails(window, folder, kFiles);
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->isVisible()) << "the dialog shows its details";
  const QModelIndex first = view->model()->index(0, 0, view->rootIndex());
  const int rowHeight = view->visualRect(first).height();
  ASSERT_GT(rowHeight, 0);
  // Visible rows are the viewport height divided by one row's height.
  EXPECT_GE(view->viewport()->height() / rowHeight, kRowsShown);

  // The Size column whole: inside the view, as wide as its title and its widest entry.
  const QHeaderView* header = view->header();
  // Column 1 is taken as the Size column of the dialog's file system model.
  constexpr int kSize = 1;
  ASSERT_FALSE(header->isSectionHidden(kSize));
  // The column's right edge must lie inside the viewport, so no part of it is scrolled off.
  EXPECT_LE(header->sectionViewportPosition(kSize) + header->sectionSize(kSize),
            view->viewport()->width());
  EXPECT_GE(header->sectionSize(kSize), header->sectionSizeHint(kSize));
  // The style option carries the view's font, so the delegate measures entries as the view draws
  // them.
  QStyleOptionViewItem option;
  option.initFrom(view);
  option.font = view->font();
  for (int row = 0; row < kFiles; ++row) {
    const QModelIndex size = view->model()->index(row, kSize, view->rootIndex());
    EXPECT_GE(header->sectionSize(kSize), view->itemDelegate()->sizeHint(option, size).width())
        << size.data().toString().toStdString();
  }

  // It takes a larger size, and the list the room.
  EXPECT_LT(window.minimumWidth(), window.maximumWidth());
  EXPECT_LT(window.minimumHeight(), window.maximumHeight());
  const QSize listBefore = view->viewport()->size();
  const QSize firstSize = window.size();
  window.resize(firstSize + QSize(200, 150));
  settleLayouts();
  EXPECT_GT(view->viewport()->width(), listBefore.width());
  EXPECT_GT(view->viewport()->height(), listBefore.height());
}

// Size, Type and Date Modified each as wide as their title and their widest entry; the
// name column takes the room that is left, so no room stays beside them unused.
TEST_F(OpenDialogWindow, EveryColumnFitsItsContentsAndTheNameTakesWhatIsLeft) {
  const std::string folder = fixtures::scratchPath("columns");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  for (int i = 0; i < 5; ++i)
    std::ofstream(folder + "/kick " + std::to_string(i) + ".wav") << std::string(44 + i, 'x');
  QTreeView* view = listedDetails(window, folder, 5);
  ASSERT_NE(view, nullptr);
  const QHeaderView* header = view->header();
  QStyleOptionViewItem option;
  option.initFrom(view);
  option.font = view->font();
  // Both widths are tried, so the name column must take the slack at a small width and at a large
  // one.
  for (const int width : {900, 1200}) {
    SCOPED_TRACE(width);
    window.resize(width, window.height());
    settleLayouts();
    // The entries' types and dates arrive from the model's own thread.
    QTest::qWait(200);
    settleLayouts();
    int right = 0;
    // right gathers the furthest right edge of all visible columns. Column 0, the name, is left
    // out of the fit checks that follow.
    for (int column = 0; column < header->count(); ++column) {
      if (header->isSectionHidden(column)) continue;
      right = std::max(right, header->sectionViewportPosition(column) + header->sectionSize(column));
      if (column == 0) continue;
      SCOPED_TRACE(view->model()->headerData(column, Qt::Horizontal).toString().toStdString());
      EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column));
      for (int row = 0; row < 5; ++row) {
        const QModelIndex entry = view->model()->index(row, column, view->rootIndex());
        EXPECT_GE(header->sectionSize(column),
                  view->itemDelegate()->sizeHint(option, entry).width())
            << entry.data().toString().toStdString();
      }
    }
    // Equality means the columns fill the viewport exactly, with no unused room to their right.
    EXPECT_EQ(right, view->viewport()->width());
    // A name column wider than its hint shows that it took the room the others left.
    EXPECT_GT(header->sectionSize(0), header->sectionSizeHint(0));
  }
}

TEST_F(OpenDialogWindow, SeveralSelectedFilesShowTheFocusedOneAndPlayNothing) {
  const std::string first = soxTone("first.wav", 44100, 2, 16);
  const std::string second = soxTone("second.wav", 22050, 1, 16);
  const std::string folder = std::filesystem::path(first).parent_path().string();
  window.setMultiSelect(true);
  window.OpenDialog->setDirectory(QString::fromStdString(folder));
  // fileNameEdit is the object name of the embedded dialog's name box.
  auto* names = window.OpenDialog->findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(names, nullptr);
  // What a user's second pick with Ctrl leaves in the name box.
  names->setText("\"first.wav\" \"second.wav\"");
  ASSERT_EQ(window.OpenDialog->selectedFiles().size(), 2);
  // With two files selected, the labels show the focused one's format and nothing plays.
  window.OpenDialogSelectionChange(second);
  EXPECT_EQ(format(), "22050hz / 16 bit / mono");
  EXPECT_EQ(playFiles(), 0);
  EXPECT_EQ(button(), "Play");
}

TEST_F(OpenDialogWindow, AutoPlayIsStoredWhenTheWindowCloses) {
  for (const bool ticked : {false, true}) {
    SCOPED_TRACE(ticked ? "ticked" : "unticked");
    // The setting is first made the opposite of the tick, so a stored value can only come from the
    // close.
    editor::settings.AutoPlay = !ticked;
    window.Chek->setChecked(ticked);
    EXPECT_EQ(editor::settings.AutoPlay, !ticked);  // not before the close
    window.hide();
    EXPECT_EQ(editor::settings.AutoPlay, ticked);
    // Shown again for the next pass and for the rest of the test.
    window.show();
  }
}

}  // namespace
