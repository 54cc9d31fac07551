// The batch transfer window: its controls, the list (Add, drops, Remove, Sort, dragging,
// Play, opening in the editor) and batches end to end, on a recording driver, the Sample
// Dump driver against the simulated sampler on the MIDI loopback and the Akai driver
// against the simulated Akai on the SCSI bus. Files are made by sox or by the fixture
// writer; what the samplers stored is compared with what python's wave and aifc read.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "analysis/Document.h"
#include "analysis/DocumentHost.h"
#include "analysis/LoadQuestions.h"
#include "analysis/WaveSmoother.h"
#include "export/BatchWindow.h"
#include "export/KeymapSettings.h"
#include "export/forms/Unit6.h"
#include "platform/Aspi.h"
#include "platform/MidiLoopback.h"
#include "platform/Timers.h"
#include "playback/PreviewWindows.h"
#include "support/AkaiDiskImage.h"
#include "support/OutsideTools.h"
#include "support/PlayerStandIn.h"
#include "support/RecordingHelp.h"
#include "support/ScriptedDialogs.h"
#include "support/SimAkaiSampler.h"
#include "support/SimSdsLink.h"
#include "support/SimSdsSampler.h"
#include "support/TempFolder.h"
#include "support/Tools.h"
#include "support/WaveFixtures.h"
#include "transfer/BatchWindowFixture.h"
#include "transfer/RecordingSampler.h"
#include "transfer/SamplerProfile.h"
#include "transfer/SmdiFixture.h"
#include "transfer/TransferState.h"

namespace {

namespace aspi = platform::aspi;
using platform::BoxButton;
using platform::BoxIcon;
using testing_support::dialogs;
using Bytes = std::vector<uint8_t>;
using Names = std::vector<std::string>;

// Everything enabled while no batch runs, with entries in the list and without.
const Names kIdleWithEntries = {"ComboBox1", "Button9", "ListView1", "Edit1",   "CheckBox2",
                                "Button3",   "Button2", "Button6",   "Button11", "Button8",
                                "Button5",   "Button4", "Button1"};
// With no entries, Remove, Clear All, Sort, Play and Batch Send go off as well.
const Names kIdleEmpty = {"ComboBox1", "Button9", "ListView1", "Edit1",
                          "CheckBox2", "Button3", "Button5",   "Button1"};

// A mono or stereo 16-bit file of the fixture writer; sample n holds 100 × n + seed.
std::string writtenWave(const std::string& path, int frames, int channels = 1, bool aiff = false,
                        int seed = 0) {
  // Values wrap when cast to int16_t past n = 327, since 100 × 328 = 32800 is above 32767; the
  // 1000-frame file therefore holds wrapped values.
  std::vector<int16_t> samples;
  for (int n = 0; n < frames * channels; ++n) samples.push_back(int16_t(100 * n + seed));
  // Creates the parent folders, so paths such as x.wav/Loop.AIF and open/loop.wav can be written.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  if (aiff)
    fixtures::writeFile(path, fixtures::aiffFile(uint16_t(channels), 16, 44100,
                                                 fixtures::pcm16(samples, fixtures::Order::Big)));
  else
    fixtures::writeFile(path, fixtures::wavFile({.channels = uint16_t(channels)},
                                                fixtures::pcm16(samples, fixtures::Order::Little)));
  return path;
}

// Low byte first, the order in which python's samples are compared.
Bytes littleEndian(const std::vector<int16_t>& words) {
  Bytes out;
  for (const int16_t w : words) {
    out.push_back(uint8_t(uint16_t(w)));
    out.push_back(uint8_t(uint16_t(w) >> 8));
  }
  return out;
}

QTreeWidgetItem* entry(const TBatchTrans& window, int i) { return window.ListView1->topLevelItem(i); }

// The keymap settings without a window: each show notes what the batch window and the
// keymap window's two boxes looked like meanwhile.
class WatchingKeymap final : public exporting::KeymapSettings {
 public:
  // Installs itself for its lifetime and uninstalls in the destructor, so only one should exist at
  // a time.
  explicit WatchingKeymap(exporting::KeymapSnapshot settings = {}) : snapshot(std::move(settings)) {
    exporting::installKeymapSettings(this);
  }
  ~WatchingKeymap() override { exporting::installKeymapSettings(nullptr); }
  // Records the batch window and the keymap form's two boxes while the modal is up, then answers
  // accepted with the snapshot's smoothing and level.
  exporting::KeymapAnswer showModal(int, bool) override {
    const exporting::BatchWindow& batch = exporting::batchWindow();
    // Without a form, both boxes are recorded as off.
    shows.push_back({batch.visible(), batch.fileCount(), form && form->CheckBox3->isEnabled(),
                     form && form->CheckBox4->isEnabled()});
    return {true, snapshot.smooth, uint8_t(snapshot.level), snapshot};
  }
  exporting::KeymapSnapshot current() const override { return snapshot; }

  struct Show {
    bool batchVisible;
    int32_t files;
    bool reverseEnabled;
    bool baseNoteOnlyEnabled;
  };
  exporting::KeymapSnapshot snapshot;
  const TForm6* form = nullptr;
  std::vector<Show> shows;
};

class BatchWindow : public testing_support::BatchWindowFixture {
 protected:
  void SetUp() override {
    BatchWindowFixture::SetUp();
    clearOpenDocument();
  }
  // A profile of `type` whose driver is the recording one; SCSI on adapter 0, target 2.
  void useRecordingDriver(uint8_t type) {
    storeProfile({0, 0, 0, 2, 1, 1, 0, 1, 1, type, 0, 0, 0, 0, 0, 0});
    transfer::SamplerDrivers[type] = &driver;
  }
  // Batch Send, then the event loop until that batch has ended.
  bool sendBatch() {
    const int before = batch()->batchesEnded();
    batch()->Button4Click();
    const bool ended = QTest::qWaitFor([&] { return batch()->batchesEnded() > before; }, 20000);
    if (!ended) {
      std::string calls;
      for (const std::string& call : driver.calls) calls += call + "; ";
      ADD_FAILURE() << "driver calls: " << calls << " running " << batch()->batchRunning()
                    << " index " << batch()->BatchIndex;
    }
    return ended;
  }
  testing_support::PlayerStandIn* player() const {
    return dynamic_cast<testing_support::PlayerStandIn*>(&main->player());
  }
  // Column 0 holds the path, column 1 the size.
  Names entryTexts(int column) const {
    Names texts;
    for (int i = 0; i < batch()->ListView1->topLevelItemCount(); ++i)
      texts.push_back(entry(*batch(), i)->text(column).toStdString());
    return texts;
  }

  testing_support::RecordingSampler driver;
};

// ---- The window and its list ----

TEST_F(BatchWindow, TheControlsStartAsTheFormHasThem) {
  // The form's defaults before any profile is shown: captions, enabled states, hidden key boxes
  // and the list's shape.
  TBatchTrans& w = *batch();
  EXPECT_EQ(w.objectName(), "BatchTrans");
  EXPECT_EQ(w.windowTitle(), "Batch sample transfer");
  EXPECT_TRUE(w.windowFlags() & Qt::Tool);
  EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
  const struct {
    QWidget* control;
    const char* name;
    const char* caption;
    bool enabled;
  } rows[] = {
      {w.Button9, "Button9", "Edit", true},          {w.CheckBox2, "CheckBox2", "Auto map", true},
      {w.Button3, "Button3", "Add", true},           {w.Button2, "Button2", "Remove", true},
      {w.Button6, "Button6", "Clear All", false},    {w.Button11, "Button11", "Sort", false},
      {w.Button8, "Button8", "Play", false},         {w.Button5, "Button5", "Set Mapping", true},
      {w.Button4, "Button4", "Batch Send", false},   {w.Button7, "Button7", "Abort dump", false},
      {w.Button1, "Button1", "OK", true},            {w.Button10, "Button10", "Help", true},
      {w.Label3, "Label3", "Position:", true},       {w.Label1, "Label1", "Low:", false},
      {w.Label2, "Label2", "Root:", false},          {w.Label4, "Label4", "High:", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.control->objectName(), row.name);
    // Each row's control is either a button or a label.
    const QString caption = qobject_cast<QAbstractButton*>(row.control)
                                ? qobject_cast<QAbstractButton*>(row.control)->text()
                                : qobject_cast<QLabel*>(row.control)->text();
    EXPECT_EQ(caption, row.caption);
    EXPECT_EQ(row.control->isEnabled(), row.enabled);
  }
  EXPECT_TRUE(w.CheckBox2->isChecked());
  for (QWidget* hidden : std::initializer_list<QWidget*>{w.Label1, w.Label2, w.Label4, w.ComboBox2,
                                                         w.ComboBox3, w.ComboBox4}) {
    EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
    EXPECT_FALSE(hidden->isEnabled()) << hidden->objectName().toStdString();
  }
  EXPECT_EQ(w.ComboBox1->objectName(), "ComboBox1");
  EXPECT_EQ(w.ComboBox1->toolTip(), "Select sampler profile");
  EXPECT_EQ(w.ListView1->objectName(), "ListView1");
  EXPECT_EQ(w.ListView1->toolTip(), "Samples to be transferred (Double click to open)");
  EXPECT_EQ(w.ListView1->headerItem()->text(0), "Name");
  EXPECT_EQ(w.ListView1->headerItem()->text(1), "Size");
  EXPECT_EQ(w.ListView1->columnWidth(0), 323);
  // Only the Name and Size columns are visible.
  EXPECT_EQ(w.ListView1->header()->count() - w.ListView1->header()->hiddenSectionCount(), 2);
  EXPECT_EQ(w.ListView1->selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_EQ(w.ListView1->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_EQ(w.Edit1->objectName(), "Edit1");
  EXPECT_EQ(w.Edit1->minimum(), 0);
  EXPECT_EQ(w.Edit1->maximum(), 32767);
  EXPECT_EQ(w.Edit1->value(), 0);

  // Shown with an empty list: Remove goes off too, and the status is "Inactive".
  useRecordingDriver(2);
  openBatch();
  // The profile stored for type 2 shows as SMDI.
  EXPECT_EQ(w.ComboBox1->currentText(), "SMDI");
  EXPECT_EQ(batchControlsEnabled(), kIdleEmpty);
  EXPECT_EQ(main->StatusPanel(1)->text(), "Inactive");

  testing_support::RecordingHelp help;
  w.findChild<QAction*>("HelpKey")->trigger();
  w.Button10->click();
  // The HelpKey action and the Help button both open topic 39.
  EXPECT_EQ(help.topics, (std::vector<int>{39, 39}));
}

TEST_F(BatchWindow, AddTakesEveryChosenFileItCanReadAndGivesTheDialogBack) {
  useRecordingDriver(2);  // a sampler that takes a key map: Auto map and Set Mapping on
  openBatch();
  // 1000 frames of 16 bits are 2000 bytes, shown as 1kb; the 8-bit file's 3000 bytes show as 2kb.
  const std::string good = writtenWave(fixtures::scratchPath("good.wav"), 1000);  // 2000 bytes
  const std::string missing = fixtures::scratchPath("gone.wav");
  const std::string broken = fixtures::scratchPath("broken.wav");
  fixtures::writeFile(broken, {'R', 'I', 'F', 'F', 1, 2, 3});
  // A format the editor does not open still goes in; its turn refuses it.
  const std::string eight = fixtures::scratchPath("eight.wav");
  fixtures::writeFile(eight, fixtures::wavFile({.bits = 8}, Bytes(3000, 0x80)));
  dialogs().answer(BoxButton::Ok);
  // One Ok each for the missing file's box and the broken file's box; the 8-bit file raises none
  // at Add.
  dialogs().answer(BoxButton::Ok);
  addFiles({good, missing, broken, eight});

  ASSERT_EQ(dialog.runs.size(), 1u);
  EXPECT_TRUE(dialog.runs[0].multiSelect);
  EXPECT_EQ(dialog.runs[0].acceptCaption, "&Add");
  EXPECT_EQ(dialog.runs[0].caption, "Select Waveforms");
  // After Add, the dialog's selection mode and captions are back to their defaults.
  EXPECT_FALSE(dialog.multiSelect);
  EXPECT_EQ(dialog.acceptCaption, "&Open");
  EXPECT_EQ(dialog.caption, "Open Waveform");

  EXPECT_EQ(boxTexts(), (Names{"File " + missing + " not found - file may have been moved or deleted",
                               "File " + broken + " corrupted!\r\n"}));
  for (const auto& box : dialogs().boxes()) EXPECT_EQ(box.request.icon, BoxIcon::Warning);
  EXPECT_EQ(entryTexts(0), (Names{good, eight}));
  EXPECT_EQ(entryTexts(1), (Names{"1kb", "2kb"}));
  EXPECT_EQ(entryTexts(2), (Names{"None", "None"}));
  EXPECT_EQ(batchControlsEnabled(), kIdleWithEntries);
  EXPECT_EQ(exporting::batchWindow().fileCount(), 2);
  EXPECT_TRUE(exporting::batchWindow().visible());

  // Cancel adds nothing and still gives the captions back.
  dialogs().reset();
  // choice is unset, so the dialog cancels.
  batch()->Button3Click();
  EXPECT_EQ(dialog.runs.size(), 2u);
  EXPECT_EQ(dialog.acceptCaption, "&Open");
  EXPECT_EQ(batch()->ListView1->topLevelItemCount(), 2);
  EXPECT_TRUE(dialogs().boxes().empty());
  batch()->hide();
  EXPECT_FALSE(exporting::batchWindow().visible());
}

TEST_F(BatchWindow, OnlyTheFirstLocalFileOfADropIsTaken) {
  useRecordingDriver(2);  // a sampler that takes a key map: Auto map and Set Mapping on
  openBatch();
  const std::string first = writtenWave(fixtures::scratchPath("first.wav"), 600);
  const std::string second = writtenWave(fixtures::scratchPath("second.wav"), 600);
  const std::string broken = fixtures::scratchPath("broken.wav");
  fixtures::writeFile(broken, {'R', 'I', 'F', 'F', 1, 2, 3});
  const std::string eight = fixtures::scratchPath("eight.wav");
  fixtures::writeFile(eight, fixtures::wavFile({.bits = 8}, Bytes(300, 0x80)));
  // The enter event must be accepted for the drop to count.
  const auto drop = [&](QWidget* onto, const std::vector<QUrl>& urls) {
    QMimeData data;
    data.setUrls(QList<QUrl>(urls.begin(), urls.end()));
    // As the shell's drag comes: it enters, then drops where it entered.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(onto, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(onto, &event);
    EXPECT_TRUE(event.isAccepted());
  };
  // Entries carry over from row to row. The first row adds first, the second skips the web address
  // and adds second, and the last three add nothing. The 8-bit file, taken by Add, is refused by a
  // drop.
  const struct {
    const char* name;
    QWidget* onto;
    std::vector<QUrl> urls;
    Names boxes;
    BoxIcon icon;
    Names entries;
  } rows[] = {
      {"two files on the window", batch(), {QUrl::fromLocalFile(first.c_str()), QUrl::fromLocalFile(second.c_str())},
       {}, BoxIcon::None, {first}},
      {"a web address first", batch()->ListView1->viewport(),
       {QUrl("http://example.org/x.wav"), QUrl::fromLocalFile(second.c_str())}, {}, BoxIcon::None, {first, second}},
      {"a missing file", batch(), {QUrl::fromLocalFile(fixtures::scratchPath("gone.wav").c_str())},
       {analysis::kFileNotFound}, BoxIcon::Warning, {first, second}},
      {"a broken file", batch(), {QUrl::fromLocalFile(broken.c_str())}, {analysis::kUnableToLoad},
       BoxIcon::Error, {first, second}},
      {"an 8-bit file", batch()->ListView1->viewport(), {QUrl::fromLocalFile(eight.c_str())},
       {analysis::kUnrecognisedType}, BoxIcon::Warning, {first, second}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    dialogs().reset();
    // One Ok for each box the row expects.
    for (size_t i = 0; i < row.boxes.size(); ++i) dialogs().answer(BoxButton::Ok);
    drop(row.onto, row.urls);
    EXPECT_EQ(boxTexts(), row.boxes);
    if (!row.boxes.empty()) {
      EXPECT_EQ(dialogs().boxes()[0].request.icon, row.icon);
    }
    EXPECT_EQ(entryTexts(0), row.entries);
  }
  EXPECT_EQ(batchControlsEnabled(), kIdleWithEntries);
}

TEST_F(BatchWindow, RemoveSortClearAndDraggingReorderTheList) {
  useRecordingDriver(2);  // a sampler that takes a key map: Auto map and Set Mapping on
  openBatch();
  TBatchTrans& w = *batch();
  for (const char* path : {"/t/snare.wav", "/t/kick2.wav", "/t/Hat.wav", "/t/kick10.wav"})
    w.addEntry(path, 2048 * (1 + int(std::string(path).size())));
  w.EnableBatchListControls();

  // The paths in the order of the collation, not of the bytes' values alone.
  w.Button11Click();
  EXPECT_EQ(entryTexts(0), (Names{"/t/Hat.wav", "/t/kick10.wav", "/t/kick2.wav", "/t/snare.wav"}));
  // The sorted sizes, kept to check that the drag moves them with their paths.
  const Names sizes = entryTexts(1);

  // Dragging the first entry onto the third swaps their paths and sizes.
  EXPECT_TRUE(w.ListView1DragOver(w.ListView1));
  EXPECT_FALSE(w.ListView1DragOver(w.ComboBox1));
  EXPECT_FALSE(w.ListView1DragOver(nullptr));
  w.ListView1->setCurrentItem(entry(w, 0));
  // The current entry, 0, is dropped on entry 2: those two swap, and entries 1 and 3 stay where
  // they are.
  w.ListView1DragDrop(w.ListView1, entry(w, 2));
  EXPECT_EQ(entryTexts(0), (Names{"/t/kick2.wav", "/t/kick10.wav", "/t/Hat.wav", "/t/snare.wav"}));
  EXPECT_EQ(entryTexts(1), (Names{sizes[2], sizes[1], sizes[0], sizes[3]}));
  // Off an entry, onto itself or from elsewhere: nothing changes.
  w.ListView1DragDrop(w.ListView1, nullptr);
  w.ListView1DragDrop(w.ListView1, entry(w, 0));
  w.ListView1DragDrop(w.ComboBox1, entry(w, 3));
  EXPECT_EQ(entryTexts(0), (Names{"/t/kick2.wav", "/t/kick10.wav", "/t/Hat.wav", "/t/snare.wav"}));

  // Remove takes every selected entry; with none selected it does nothing.
  w.ListView1->clearSelection();
  w.Button2Click();
  // Nothing is selected, so nothing goes.
  EXPECT_EQ(w.ListView1->topLevelItemCount(), 4);
  entry(w, 1)->setSelected(true);
  entry(w, 3)->setSelected(true);
  w.Button2Click();
  EXPECT_EQ(entryTexts(0), (Names{"/t/kick2.wav", "/t/Hat.wav"}));
  EXPECT_EQ(batchControlsEnabled(), kIdleWithEntries);
  w.ListView1->selectAll();
  w.Button2Click();
  EXPECT_EQ(w.ListView1->topLevelItemCount(), 0);
  EXPECT_EQ(batchControlsEnabled(), kIdleEmpty);

  w.addEntry("/t/a.wav", 10);
  w.EnableBatchListControls();
  // Clear All empties the list and turns the list controls off.
  w.Button6Click();
  EXPECT_EQ(w.ListView1->topLevelItemCount(), 0);
  EXPECT_EQ(batchControlsEnabled(), kIdleEmpty);
  for (QWidget* unused : std::initializer_list<QWidget*>{w.Label1, w.ComboBox2, w.ComboBox4})
    EXPECT_FALSE(unused->isEnabled());
}

TEST_F(BatchWindow, PlayAuditionsTheSelectedFileAndItsEndTurnsStopBack) {
  openBatch();
  TBatchTrans& w = *batch();
  const std::string loop = writtenWave(fixtures::scratchPath("loop.wav"), 500);
  const std::string eight = fixtures::scratchPath("eight.wav");
  fixtures::writeFile(eight, fixtures::wavFile({.bits = 8}, Bytes(300, 0x80)));
  w.addEntry(loop, 1000);
  w.addEntry(eight, 300);
  w.EnableBatchListControls();
  const auto plays = [&](const std::string& path) {
    return std::count(player()->calls().begin(), player()->calls().end(), "PlayFile(" + path + ")");
  };

  // Nothing selected: nothing plays.
  w.Button8Click();
  EXPECT_EQ(plays(loop), 0);
  EXPECT_EQ(w.playCaption(), "Play");

  entry(w, 0)->setSelected(true);
  w.Button8Click();
  EXPECT_EQ(plays(loop), 1);
  EXPECT_EQ(w.playCaption(), "Stop");
  // Played out: this window's button takes the end.
  EXPECT_TRUE(playback::previewTakesEndOfPlay());
  EXPECT_EQ(w.playCaption(), "Play");

  w.Button8Click();
  EXPECT_EQ(plays(loop), 2);
  const size_t before = player()->calls().size();
  w.Button8Click();  // Stop
  EXPECT_EQ(w.playCaption(), "Play");
  const Names after(player()->calls().begin() + long(before), player()->calls().end());
  ASSERT_FALSE(after.empty());
  // Stop closes the player last.
  EXPECT_EQ(after.back(), "Close");

  // A file the editor cannot open is not played, nor one the player refuses.
  w.ListView1->clearSelection();
  entry(w, 1)->setSelected(true);
  w.Button8Click();
  EXPECT_EQ(plays(eight), 0);
  EXPECT_EQ(w.playCaption(), "Play");
  w.ListView1->clearSelection();
  entry(w, 0)->setSelected(true);
  // A nonzero result from PlayFile is a refusal, after which the caption stays Play.
  player()->PlayFileResult = 1;
  w.Button8Click();
  EXPECT_EQ(w.playCaption(), "Play");

  // Hidden, the window no longer takes the end.
  w.hide();
  EXPECT_FALSE(playback::previewTakesEndOfPlay());
}

TEST_F(BatchWindow, SetMappingCountsTheFilesAndLocksTwoBoxesMeanwhile) {
  // A keymap form is made so the two boxes it locks can be seen.
  later.Form6 = std::make_unique<TForm6>();
  WatchingKeymap keymap;
  keymap.form = later.Form6.get();
  useRecordingDriver(2);
  openBatch();
  batch()->addEntry("/t/a.wav", 10);
  batch()->addEntry("/t/b.wav", 10);
  batch()->Button5Click();
  ASSERT_EQ(keymap.shows.size(), 1u);
  EXPECT_TRUE(keymap.shows[0].batchVisible);
  // The key map is shown with the count of entries, here 2.
  EXPECT_EQ(keymap.shows[0].files, 2);
  EXPECT_FALSE(keymap.shows[0].reverseEnabled);
  EXPECT_FALSE(keymap.shows[0].baseNoteOnlyEnabled);
  // Both boxes are on again after the modal.
  EXPECT_TRUE(later.Form6->CheckBox3->isEnabled());
  EXPECT_TRUE(later.Form6->CheckBox4->isEnabled());

  // A Sample Dump profile maps nothing: Set Mapping and Auto map go off.
  storeProfile({0, 0, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0});
  batch()->hide();
  // Reopened so the controls follow the newly stored profile.
  openBatch();
  EXPECT_FALSE(batch()->Button5->isEnabled());
  EXPECT_FALSE(batch()->CheckBox2->isEnabled());
}

// Opening an entry in the editor asks about unsaved changes first; only a save that
// succeeded, or No, goes on to the load.
class SavingHost final : public analysis::DocumentHost {
 public:
  // Replaces the document host for its lifetime and puts the real one back in its destructor.
  explicit SavingHost(analysis::DocumentHost& real) : real_(real) { analysis::installDocumentHost(this); }
  ~SavingHost() override { analysis::installDocumentHost(&real_); }
  std::string caption() const override { return "Loop.wav* - Brackenloop"; }
  bool promptOnClose() const override { return true; }
  // Counts the save and puts the real host back, so the load that follows goes through the main
  // window, then completes with the row's result.
  void save(std::function<void(bool saved)> completion) override {
    ++saves;
    // The load that follows is the main window's.
    analysis::installDocumentHost(&real_);
    completion(saved);
  }
  bool saved = true;
  int saves = 0;

 private:
  analysis::DocumentHost& real_;
};

TEST_F(BatchWindow, ADoubleClickOpensTheEntryInTheEditorAfterTheSaveQuestion) {
  TBatchTrans& w = *batch();
  const std::string loop = writtenWave(fixtures::scratchPath("open/loop.wav"), 700);
  const std::string eight = fixtures::scratchPath("eight.wav");
  fixtures::writeFile(eight, fixtures::wavFile({.bits = 8}, Bytes(300, 0x80)));
  const std::string gone = fixtures::scratchPath("gone.wav");
  const auto loaded = [&] { return doc::FileLoaded && doc::CurrentFile == loop; };

  // Only "Yes, saved" loads. Cancel and a failed save stop before any load. No goes on to the
  // load, which then refuses the missing file and the 8-bit file, each with its own box.
  const struct {
    const char* name;
    std::string path;
    std::vector<BoxButton> answers;
    bool saved;
    Names boxes;
    int saves;
    bool loads;
  } rows[] = {
      {"Cancel", loop, {BoxButton::Cancel}, true, {"Save changes to /t/Loop.wav?"}, 0, false},
      {"Yes, and the save fails", loop, {BoxButton::Yes}, false, {"Save changes to /t/Loop.wav?"}, 1, false},
      {"missing", gone, {BoxButton::No, BoxButton::Ok}, true,
       {"Save changes to /t/Loop.wav?", analysis::kFileNotFound}, 0, false},
      {"8-bit", eight, {BoxButton::No, BoxButton::Ok}, true,
       {"Save changes to /t/Loop.wav?", analysis::kUnrecognisedType}, 0, false},
      {"Yes, saved", loop, {BoxButton::Yes}, true, {"Save changes to /t/Loop.wav?"}, 1, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    dialogs().reset();
    // Each row starts from an open /t/Loop.wav with unsaved changes, as the host's caption shows.
    setMonoDocument(400, "/t/Loop.wav");
    openBatch();
    w.addEntry(row.path, 10);
    w.ListView1->clearSelection();
    // The row's own entry is the last one added.
    entry(w, w.ListView1->topLevelItemCount() - 1)->setSelected(true);
    for (const BoxButton answer : row.answers) dialogs().answer(answer);
    // Made after the answers are queued, and dropped at the end of the row.
    SavingHost host(*main);
    host.saved = row.saved;
    w.ListView1DblClick();
    EXPECT_EQ(boxTexts(), row.boxes);
    EXPECT_EQ(host.saves, row.saves);
    if (!row.loads) {
      EXPECT_EQ(doc::CurrentFile, "/t/Loop.wav");
      EXPECT_TRUE(w.isVisible());
      continue;
    }
    ASSERT_TRUE(QTest::qWaitFor(loaded, 20000));
    EXPECT_TRUE(QTest::qWaitFor([] { return !doc::Busy; }, 20000));
    EXPECT_FALSE(w.isVisible());
    // A load hides the window with an accepted result and points the load dialog at the file's
    // folder.
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(analysis::loadDialog()->InitialDir, fixtures::scratchPath("open"));
  }
}

// ---- Batches on a recording driver ----

TEST_F(BatchWindow, AnEmuGetsKeysWithEachSampleAndNoKeyMapFollows) {
  const std::vector<std::string> files = {writtenWave(fixtures::scratchPath("a.wav"), 40),
                                          writtenWave(fixtures::scratchPath("b.wav"), 50),
                                          writtenWave(fixtures::scratchPath("c.wav"), 60)};
  struct Keys {
    int root, low, high;
    bool operator==(const Keys&) const = default;
  };
  const struct {
    const char* name;
    bool whiteKeys;
    std::vector<Keys> keys;
  } rows[] = {
      {"chromatic", false, {{48, 47, 49}, {51, 50, 52}, {54, 53, 55}}},
      {"white keys", true, {{48, 48, 48}, {50, 50, 50}, {52, 52, 52}}},
  };
  // Type 4 gets keys with each sample while Auto map is on, which is its default state.
  useRecordingDriver(4);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    exporting::KeymapSnapshot settings;
    settings.interval = 2;
    settings.whiteKeys = row.whiteKeys;
    WatchingKeymap keymap(settings);
    driver.sends.clear();
    driver.calls.clear();
    openBatch();
    // Position 10: files 1 to 3 go to 10, 11 and 12.
    batch()->Edit1->setValue(10);
    addFiles(files);
    ASSERT_TRUE(sendBatch());
    ASSERT_EQ(driver.sends.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
      SCOPED_TRACE(k);
      const transfer::SampleSend& send = driver.sends[k];
      EXPECT_EQ(send.Number, int32_t(10 + k));
      EXPECT_EQ(send.Index, int32_t(k + 1));
      EXPECT_EQ((Keys{send.RootKey, send.LowKey, send.HighKey}), row.keys[k]);
      EXPECT_TRUE(send.Batch);
    }
    // No key map call follows the files.
    EXPECT_EQ(std::count_if(driver.calls.begin(), driver.calls.end(),
                            [](const std::string& c) { return c.rfind("SendKeymap", 0) == 0; }),
              0);
    EXPECT_TRUE(dialogs().boxes().empty());
    // A finished batch empties the list.
    EXPECT_EQ(batch()->ListView1->topLevelItemCount(), 0);
    EXPECT_FALSE(doc::Busy);
    batch()->hide();
  }
}

TEST_F(BatchWindow, TheYamahasGetTheirKeyMapAfterTheFiles) {
  const std::vector<std::string> files = {
      writtenWave(fixtures::scratchPath("LongSampleName01.wav"), 40),
      writtenWave(fixtures::scratchPath("Loop.aiff"), 50, 1, true),
      // Without an extension the reader takes it for AIFF.
      writtenWave(fixtures::scratchPath("Kick"), 60, 1, true)};
  // The expected names follow the cuts by type. Only types 2, 3 and 5 with Auto map get a key map
  // and the "Batch transfer complete!" box, and only types 2 and 5 get SetNameSource. Type 2
  // without Auto map sends no names either.
  const struct {
    uint8_t type;
    bool autoMap;
    Names sent;
    bool keymap;
    bool names;
    Names boxes;
  } rows[] = {
      {2, true, {"LongSampleNa", "Loop", "Kick"}, true, true, {"Batch transfer complete!"}},
      {3, true, {"LongSampleName01", "Loop", "Kick"}, true, false, {"Batch transfer complete!"}},
      {5, true, {"LongSampl", "Loop", "Kick"}, true, true, {"Batch transfer complete!"}},
      {2, false, {"LongSampleNa", "Loop", "Kick"}, false, false, {}},
      {1, true, {"LongSampleName01", "Loop", "Kick"}, false, false, {}},
  };
  exporting::KeymapSnapshot settings;
  settings.name = "MYBANK";
  settings.interval = 2;
  WatchingKeymap keymap(settings);
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.type) + (row.autoMap ? " auto map" : ""));
    dialogs().reset();
    driver.sends.clear();
    driver.calls.clear();
    driver.keymaps.clear();
    useRecordingDriver(row.type);
    openBatch();
    batch()->Edit1->setValue(10);
    // Auto map is set explicitly for each row.
    batch()->CheckBox2->setChecked(row.autoMap);
    addFiles(files);
    for (size_t i = 0; i < row.boxes.size(); ++i) dialogs().answer(BoxButton::Ok);
    // Taken before the batch: a key map moves the letter on by one, starting from 'a' when it was
    // empty.
    const std::string letter = transfer::SampleNameLetter;
    ASSERT_TRUE(sendBatch());
    Names sent;
    for (const auto& send : driver.sends) sent.push_back(send.Name);
    EXPECT_EQ(sent, row.sent);
    EXPECT_EQ(transfer::SentSampleNames, row.sent);
    ASSERT_EQ(driver.keymaps.size(), row.keymap ? 1u : 0u);
    EXPECT_EQ(std::count(driver.calls.begin(), driver.calls.end(), "SetNameSource"), row.names ? 1 : 0);
    if (row.keymap) {
      const transfer::PlannedMapping& map = driver.keymaps[0].args;
      EXPECT_EQ(map.bankName, "MYBANK");
      EXPECT_EQ(map.sampleName, "");
      EXPECT_EQ(map.baseNote, 48);
      EXPECT_EQ(map.interval, 2);
      EXPECT_EQ(map.count, 3);
      // Position 10 plus no offset.
      EXPECT_EQ(map.firstNumber, 10);
      if (row.names) {
        EXPECT_EQ(driver.keymaps[0].names, row.sent);
      }
      EXPECT_EQ(dialogs().boxes()[0].request.icon, BoxIcon::Information);
      EXPECT_EQ(transfer::SampleNameLetter[0], char((letter.empty() ? 'a' : letter[0]) + 1));
    }
    EXPECT_EQ(boxTexts(), row.boxes);
    EXPECT_EQ(batch()->ListView1->topLevelItemCount(), 0);
    batch()->hide();
  }
}

TEST_F(BatchWindow, EachFileGoesWithItsByteOrderDataOffsetAndLengthPerChannel) {
  // A folder named like a WAV file does not make an AIFF one little-endian.
  const std::string aif = writtenWave(fixtures::scratchPath("x.wav/Loop.AIF"), 50, 2, true);
  const std::string wav = writtenWave(fixtures::scratchPath("Loop.wav"), 30, 2);
  const std::string mono = writtenWave(fixtures::scratchPath("mono.wav"), 25, 1);
  // Type 1 gets neither keys nor a key map, so only the sends are checked.
  useRecordingDriver(1);
  openBatch();
  addFiles({aif, wav, mono});
  ASSERT_TRUE(sendBatch());
  ASSERT_EQ(driver.sends.size(), 3u);
  const struct {
    bool bigEndian;
    int32_t start, length;
    uint8_t channels;
  } rows[] = {
      // FORM 12 + COMM 26 + SSND's header 8 and its offset and block size 8.
      {true, 54, 100, 2},
      // RIFF 12 + "fmt " 24 + "data" 8; 30 stereo frames are 120 bytes, 60 a channel.
      {false, 44, 60, 2},
      {false, 44, 50, 1},
  };
  for (size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const transfer::SampleSend& send = driver.sends[k];
    EXPECT_EQ(send.SourceBigEndian, rows[k].bigEndian);
    EXPECT_EQ(send.Start, rows[k].start);
    EXPECT_EQ(send.Length, rows[k].length);
    EXPECT_EQ(send.Channels, rows[k].channels);
    EXPECT_EQ(send.OutChannels, rows[k].channels);
    EXPECT_TRUE(send.Linked);
    EXPECT_TRUE(send.RegionOnly);
    EXPECT_EQ(send.Rate, 44100u);
    EXPECT_EQ(send.Bits, 16);
  }
  EXPECT_EQ(driver.sends[0].Name, "Loop");
  // Every file was set as the driver's source, and none is left open.
  EXPECT_EQ(driver.altStreamsSet, 3);
  EXPECT_EQ(driver.altStream(), nullptr);
  EXPECT_EQ(batch()->batchFile(), nullptr);
}

TEST_F(BatchWindow, DuringABatchOnlyAbortIsOnAndTheWindowStaysOpen) {
  useRecordingDriver(3);
  WatchingKeymap keymap;
  openBatch();
  addFiles({writtenWave(fixtures::scratchPath("a.wav"), 40), writtenWave(fixtures::scratchPath("b.wav"), 40)});
  // Send is clicked without waiting for the end, so the window can be checked mid-batch.
  batch()->Button4Click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return batch()->batchRunning(); }, 20000));
  EXPECT_TRUE(doc::Busy);
  // Only Abort is on, with OK off.
  EXPECT_EQ(batchControlsEnabled(), Names{"Button7"});
  EXPECT_FALSE(batch()->Button1->isEnabled());
  // A close from the window manager and OK's result wait for the batch.
  batch()->close();
  batch()->accept();
  EXPECT_TRUE(batch()->isVisible());
  // Esc is Abort, which switches off only itself; the window stays.
  dialogs().answer(BoxButton::Ok);
  const int ended = batch()->batchesEnded();
  QTest::keyClick(batch(), Qt::Key_Escape);
  EXPECT_TRUE(batch()->isVisible());
  EXPECT_TRUE(transfer::TransferAborted);
  EXPECT_EQ(std::count(driver.calls.begin(), driver.calls.end(), "Abort"), 1);
  // Abort turns itself off, leaving no control on until the batch ends.
  EXPECT_EQ(batchControlsEnabled(), Names{});
  ASSERT_TRUE(QTest::qWaitFor([&] { return batch()->batchesEnded() > ended; }, 20000));
  // No key map over an aborted batch, and its end says so.
  EXPECT_EQ(driver.keymaps.size(), 0u);
  EXPECT_EQ(boxTexts(), Names{"Transfer aborted!"});
  // The flag is cleared again once the batch has ended.
  EXPECT_FALSE(transfer::TransferAborted);
  EXPECT_FALSE(doc::Busy);
  EXPECT_EQ(batchControlsEnabled(), kIdleEmpty);
  // Esc with nothing to abort does nothing, and closes nothing.
  QTest::keyClick(batch(), Qt::Key_Escape);
  EXPECT_TRUE(batch()->isVisible());
  // With no batch running, a close hides the window.
  batch()->close();
  EXPECT_FALSE(batch()->isVisible());
}

TEST_F(BatchWindow, BatchSmoothingComesFromTheKeymapSettingsBatchBox) {
  later.Form6 = std::make_unique<TForm6>();
  exporting::KeymapSnapshot settings;
  settings.smooth = true;  // the editor's box
  settings.level = 42;
  WatchingKeymap keymap(settings);
  useRecordingDriver(1);
  // BatchSmooth is set on the form, and SmoothEnabled starts at its opposite, so a match
  // afterwards proves the batch set it. The percent comes from the snapshot's level.
  for (const uint8_t batchSmooth : {0, 1}) {
    SCOPED_TRACE(int(batchSmooth));
    later.Form6->BatchSmooth = batchSmooth;
    analysis::WaveSmoother.SmoothEnabled = 1 - batchSmooth;
    analysis::WaveSmoother.SmoothPercent = 0;
    openBatch();
    addFiles({writtenWave(fixtures::scratchPath("a.wav"), 40)});
    ASSERT_TRUE(sendBatch());
    EXPECT_EQ(analysis::WaveSmoother.SmoothEnabled, batchSmooth);
    EXPECT_EQ(analysis::WaveSmoother.SmoothPercent, 42);
    batch()->hide();
  }
}

// A driver whose ends come inside its call, and twice: each file still ends once, on
// the main loop after the call has returned.
TEST_F(BatchWindow, EndsInsideTheDriverCallAreQueuedAndTakenOnce) {
  useRecordingDriver(1);
  // endInside makes the recording driver report each end inside its own call, twice.
  driver.endInside = true;
  openBatch();
  addFiles({writtenWave(fixtures::scratchPath("a.wav"), 40), writtenWave(fixtures::scratchPath("b.wav"), 40),
            writtenWave(fixtures::scratchPath("c.wav"), 40)});
  batch()->Button4Click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return batch()->batchesEnded() == 1; }, 20000));
  // A further 20 ms gives a second end time to show up in the count.
  QTest::qWait(20);
  // Nothing went on to the next file inside the call.
  EXPECT_FALSE(driver.reentered);
  Names sent;
  for (const auto& send : driver.sends) sent.push_back(send.Name);
  EXPECT_EQ(sent, (Names{"a", "b", "c"}));
  EXPECT_EQ(batch()->batchesEnded(), 1);
}

// What goes wrong during a batch: the driver's own refusal ends it with the list kept;
// a file that changed since it was added ends it with the list emptied; a driver call
// that throws shows why and takes the refusal's path.
TEST_F(BatchWindow, AFileThatChangedSinceItWasAddedEndsTheBatchThere) {
  const std::string one = writtenWave(fixtures::scratchPath("one.wav"), 40);
  const std::string two = writtenWave(fixtures::scratchPath("two.wav"), 40);
  const std::string three = writtenWave(fixtures::scratchPath("three.wav"), 40);
  // Each row changes the second file after Add has accepted it. The first file goes, the second
  // ends the batch with its box, and the third never goes.
  const struct {
    const char* name;
    std::function<void()> change;
    const char* box;
  } rows[] = {
      {"8-bit now", [&] { fixtures::writeFile(two, fixtures::wavFile({.bits = 8}, Bytes(80, 0x80))); },
       analysis::kUnrecognisedType},
      {"deleted", [&] { std::filesystem::remove(two); }, analysis::kFileNotFound},
      {"broken", [&] { fixtures::writeFile(two, {'R', 'I', 'F', 'F'}); }, "Wave File Corrupted!\r\n"},
  };
  useRecordingDriver(1);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    dialogs().reset();
    driver.sends.clear();
    // The second file is written afresh, so each row starts from a good file.
    writtenWave(two, 40);
    openBatch();
    addFiles({one, two, three});
    row.change();
    dialogs().answer(BoxButton::Ok);
    ASSERT_TRUE(sendBatch());
    ASSERT_EQ(driver.sends.size(), 1u);
    EXPECT_EQ(driver.sends[0].Name, "one");
    EXPECT_EQ(boxTexts(), Names{row.box});
    EXPECT_EQ(dialogs().boxes()[0].request.icon, BoxIcon::Warning);
    // The list is emptied, unlike after a refusal by the driver.
    EXPECT_EQ(batch()->ListView1->topLevelItemCount(), 0);
    EXPECT_FALSE(doc::Busy);
    EXPECT_EQ(batch()->batchFile(), nullptr);
    EXPECT_EQ(batchControlsEnabled(), kIdleEmpty);
    EXPECT_EQ(main->StatusPanel(1)->text(), "Inactive");
    batch()->hide();
  }
}

TEST_F(BatchWindow, ADriverCallThatThrowsShowsWhyAndKeepsTheList) {
  using Throw = testing_support::RecordingSampler::Throw;
  const std::vector<std::string> files = {writtenWave(fixtures::scratchPath("a.wav"), 40),
                                          writtenWave(fixtures::scratchPath("b.wav"), 40)};
  // An error in SendSample, or a MIDI device that cannot open, stops after the first send and
  // aborts the driver once. SendKeymap throws after both sends. Identify throws before any send,
  // with no abort and no batch end counted.
  const struct {
    const char* name;
    const char* throwIn;
    Throw throwing;
    const char* box;
    size_t sends;
    int aborts;
  } rows[] = {
      {"SendSample", "SendSample", Throw::Error, "Error communicating with sampler", 1, 1},
      {"a MIDI device that cannot open", "SendSample", Throw::MidiOpen, "Error opening midi devices!", 1, 1},
      {"SendKeymap", "SendKeymap", Throw::Error, "Error communicating with sampler", 2, 1},
      {"Identify", "Identify", Throw::MidiOpen, "Error opening midi devices!", 0, 0},
  };
  // Type 3 with Auto map on by default sends a key map after the files, so SendKeymap is reached.
  useRecordingDriver(3);
  WatchingKeymap keymap;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    dialogs().reset();
    driver.sends.clear();
    driver.calls.clear();
    driver.throwIn = row.throwIn;
    driver.throwing = row.throwing;
    openBatch();
    // Every row keeps the list, so the files are added only the first time.
    if (batch()->ListView1->topLevelItemCount() == 0) addFiles(files);
    dialogs().answer(BoxButton::Ok);
    const int ended = batch()->batchesEnded();
    batch()->Button4Click();
    // Waits for the box and for the batch to stop, since the Identify row never counts an end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs().boxes().empty() && !batch()->batchRunning(); }, 20000));
    QTest::qWait(20);
    EXPECT_EQ(boxTexts(), Names{row.box});
    EXPECT_EQ(dialogs().boxes()[0].request.icon, BoxIcon::Error);
    EXPECT_EQ(driver.sends.size(), row.sends);
    EXPECT_EQ(std::count(driver.calls.begin(), driver.calls.end(), "Abort"), row.aborts);
    // Only rows that sent something count an ended batch.
    EXPECT_EQ(batch()->batchesEnded(), ended + (row.sends > 0 ? 1 : 0));
    EXPECT_EQ(entryTexts(0), files);
    EXPECT_FALSE(doc::Busy);
    EXPECT_FALSE(transfer::TransferAborted);
    EXPECT_EQ(batch()->batchFile(), nullptr);
    EXPECT_EQ(batchControlsEnabled(), kIdleWithEntries);
    batch()->hide();
  }
}

// ---- The Sample Dump sampler on the MIDI loopback ----

class SdsBatchWindow : public BatchWindow {
 protected:
  void SetUp() override {
    BatchWindow::SetUp();
    // Skipped without sox, whose files this suite uses.
    if (const std::string why = testing_support::soxMissing(); !why.empty()) GTEST_SKIP() << why;
    // Type 0, MIDI in 0 and out 0, channel 1, closed loop, offset 0.
    storeProfile({0, 0, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0});
  }
  void TearDown() override {
    link.reset();
    platform::midi::loopback().reset();
    BatchWindow::TearDown();
  }
  // The event loop, and the next timer whenever the driver waits on the wire.
  bool runUntil(const std::function<bool()>& done) {
    return QTest::qWaitFor([&] {
      QCoreApplication::processEvents();
      // Timers are stepped only while the driver is quiet, moving its waits on the wire forward.
      if (main->SDST.quiet()) platform::timers().step();
      return done();
    }, 20000);
  }
  // The dump headers sent, and the data packets after each.
  std::vector<Bytes> headers() const {
    std::vector<Bytes> out;
    for (const auto& block : link->sent)
      if (block.bytes.size() > 4 && block.bytes[3] == 0x01) out.push_back(block.bytes);
    return out;
  }
  std::vector<int> packetsPerHeader() const {
    std::vector<int> out;
    for (const auto& block : link->sent) {
      if (block.bytes.size() > 4 && block.bytes[3] == 0x01) out.push_back(0);
      // Blocks with 02 in that place count towards the latest header; any that come before the
      // first header are ignored.
      if (block.bytes.size() > 4 && block.bytes[3] == 0x02 && !out.empty()) ++out.back();
    }
    return out;
  }

  testing_support::SimSdsSampler sds;
  std::unique_ptr<testing_support::SimSdsLink> link = std::make_unique<testing_support::SimSdsLink>(sds);
};

TEST_F(SdsBatchWindow, EachFileIsDumpedAtTheNextNumberAndNothingFollows) {
  const std::vector<std::string> files = {soxTone("a.wav", 40), soxTone("b.wav", 100), soxTone("c.wav", 3)};
  std::string skip;
  // The python readers' bytes, compared below with what the sampler stored.
  const std::vector<Bytes> expected = pythonSamples(files, skip);
  if (!skip.empty()) GTEST_SKIP() << skip;
  openBatch();
  // Sample Dump maps nothing, so Set Mapping and Auto map are off.
  EXPECT_FALSE(batch()->Button5->isEnabled());
  EXPECT_FALSE(batch()->CheckBox2->isEnabled());
  batch()->Edit1->setValue(10);
  addFiles(files);
  const int ended = batch()->batchesEnded();
  batch()->Button4Click();
  ASSERT_TRUE(runUntil([&] { return batch()->batchesEnded() > ended; }));

  EXPECT_EQ(headers(), (std::vector<Bytes>{
                           testing_support::hexBytes("F0 7E 00 01 0A 00 10 14 31 01 28 00 00 00 00 00 28 00 00 7F F7"),
                           testing_support::hexBytes("F0 7E 00 01 0B 00 10 14 31 01 64 00 00 00 00 00 64 00 00 7F F7"),
                           testing_support::hexBytes("F0 7E 00 01 0C 00 10 14 31 01 03 00 00 00 00 00 03 00 00 7F F7")}));
  // 120 bytes a packet: 40 words in one, 100 in three, 3 in one.
  EXPECT_EQ(packetsPerHeader(), (std::vector<int>{1, 3, 1}));
  for (uint32_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    // Files go to 10, 11 and 12, counting from position 10.
    ASSERT_EQ(sds.samples().count(10 + k), 1u);
    EXPECT_EQ(littleEndian(sds.samples().at(10 + k).words), expected[k]);
  }
  EXPECT_TRUE(sds.violations().empty());
  EXPECT_TRUE(dialogs().boxes().empty());
  EXPECT_EQ(batch()->ListView1->topLevelItemCount(), 0);
  EXPECT_FALSE(doc::Busy);
  EXPECT_EQ(batch()->batchFile(), nullptr);
  EXPECT_EQ(main->StatusPanel(1)->text(), "Inactive");
}

TEST_F(SdsBatchWindow, AbortDuringTheSecondFileCancelsItAndEndsTheBatch) {
  const std::vector<std::string> files = {soxTone("a.wav", 40), soxTone("b.wav", 400), soxTone("c.wav", 40)};
  openBatch();
  batch()->Edit1->setValue(10);
  addFiles(files);
  const int ended = batch()->batchesEnded();
  batch()->Button4Click();
  // The second file is under way: its header and at least one packet have gone.
  ASSERT_TRUE(runUntil([&] { return headers().size() == 2 && packetsPerHeader().back() >= 1; }));
  batch()->Button7Click();
  EXPECT_EQ(batchControlsEnabled(), Names{});
  // Until the driver has ended the file, nothing comes back.
  std::vector<Names> meanwhile;
  ASSERT_TRUE(runUntil([&] {
    if (batch()->batchRunning()) meanwhile.push_back(batchControlsEnabled());
    return batch()->batchesEnded() > ended;
  }));
  for (const Names& controls : meanwhile) EXPECT_EQ(controls, Names{});
  // Drains what the driver still has to do, until it is quiet and no timer is left.
  runUntil([&] { return main->SDST.quiet() && !platform::timers().step(); });

  // Six-byte blocks whose fourth byte is 7D are counted as cancels.
  const auto cancels = std::count_if(link->sent.begin(), link->sent.end(), [](const auto& block) {
    return block.bytes.size() == 6 && block.bytes[3] == 0x7D;
  });
  EXPECT_GE(cancels, 1);
  EXPECT_EQ(headers().size(), 2u);  // file 3 never went
  EXPECT_EQ(sds.samples().count(12), 0u);
  EXPECT_EQ(batch()->ListView1->topLevelItemCount(), 0);
  EXPECT_EQ(batch()->batchFile(), nullptr);
  EXPECT_EQ(main->StatusPanel(1)->text(), "Inactive");
  EXPECT_FALSE(doc::Busy);
  EXPECT_FALSE(transfer::TransferAborted);
  // The Sample Dump abort ends with no box at all.
  EXPECT_TRUE(dialogs().boxes().empty());
  // A Sample Dump profile maps nothing: Set Mapping and Auto map stay off.
  EXPECT_EQ(batchControlsEnabled(), (Names{"ComboBox1", "Button9", "ListView1", "Edit1", "Button3", "Button1"}));
}

// ---- The Akai on the SCSI bus ----

class AkaiBatchWindow : public BatchWindow {
 protected:
  // The target is set in the constructor, before SetUp runs.
  AkaiBatchWindow() { bus.setTarget(0, 2, &sampler); }
  void SetUp() override {
    BatchWindow::SetUp();
    if (const std::string why = testing_support::soxMissing(); !why.empty()) GTEST_SKIP() << why;
    // Type 5, adapter 0, target 2, SCSI on, offset 0.
    storeProfile({0, 0, 0, 2, 1, 1, 0, 1, 0, 5, 0, 0, 0, 0, 0, 0});
  }
  // Steps the bus on each poll, and after the end runs it until idle, so commands that go out
  // without posting complete as well.
  bool runBatch() {
    const int ended = batch()->batchesEnded();
    batch()->Button4Click();
    const bool done = QTest::qWaitFor([&] {
      aspi::SimBus::step();
      return batch()->batchesEnded() > ended;
    }, 20000);
    aspi::SimBus::runUntilIdle();
    return done;
  }

  testing_support::SimAkaiSampler sampler;
};

TEST_F(AkaiBatchWindow, TheFilesBecomeSamplesAndAProgramPlaysThem) {
  const std::vector<std::string> files = {soxTone("Kick01.wav", 100), soxTone("Snare.aif", 50)};
  std::string skip;
  const std::vector<Bytes> expected = pythonSamples(files, skip);
  if (!skip.empty()) GTEST_SKIP() << skip;
  openBatch();
  addFiles(files);
  dialogs().answer(BoxButton::Ok);
  // One Ok for the completion box.
  ASSERT_TRUE(runBatch());

  // Names are upper-cased and padded with spaces to 12 characters.
  const Names names = {"KICK01      ", "SNARE       "};
  ASSERT_EQ(sampler.samples().size(), 2u);
  for (size_t k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(testing_support::SimAkaiSampler::text(sampler.samples()[k].codes), names[k]);
    // The AIFF's big-endian words arrive little-endian.
    EXPECT_EQ(sampler.samples()[k].data, expected[k]);
    EXPECT_EQ(sampler.samples()[k].rate, 44100u);
  }
  ASSERT_EQ(sampler.programs().size(), 1u);
  const testing_support::SimAkaiSampler::Program& program = sampler.programs()[0];
  EXPECT_EQ(testing_support::SimAkaiSampler::text(program.codes), "BRACKENLOOP ");
  // One keygroup per file, on consecutive keys from 48, each naming its sample.
  ASSERT_EQ(program.keygroups.size(), 2u);
  for (size_t k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(program.keygroups[k].lowKey, 48 + int(k));
    EXPECT_EQ(program.keygroups[k].highKey, 48 + int(k));
    EXPECT_EQ(testing_support::SimAkaiSampler::text(program.keygroups[k].codes), names[k]);
  }
  EXPECT_EQ(sampler.programProblems(), Names{});
  EXPECT_TRUE(sampler.violations().empty());
  EXPECT_EQ(boxTexts(), Names{"Batch transfer complete!"});
  EXPECT_EQ(batch()->ListView1->topLevelItemCount(), 0);
  EXPECT_FALSE(doc::Busy);

  // An outside reader finds both under their Akai names, holding the files' samples.
  testing_support::TempFolder folder("blakaibatch");
  const auto extract = testing_support::akaiExtract(testing_support::akaiDiskImage(sampler), folder.path());
  // Skipped when the outside reader cannot run.
  if (!extract.skip.empty()) GTEST_SKIP() << extract.skip;
  EXPECT_EQ(extract.exitCode, 0) << extract.listing;
  const Names plain = {"KICK01", "SNARE"};
  // The sample counts in the listing are the files' word counts.
  const std::vector<int> counts = {100, 50};
  for (size_t k = 0; k < 2; ++k) {
    SCOPED_TRACE(plain[k]);
    EXPECT_NE(extract.listing.find("'" + plain[k] + "'"), std::string::npos) << extract.listing;
    EXPECT_NE(extract.listing.find("Number of samples: " + std::to_string(counts[k]) + " (44100 Hz)"),
              std::string::npos)
        << extract.listing;
    const auto samples = testing_support::soxSamples({(extract.out / (plain[k] + ".wav")).string()});
    ASSERT_TRUE(samples[0]);
    EXPECT_EQ(*samples[0], std::string(expected[k].begin(), expected[k].end()));
  }
}

TEST_F(AkaiBatchWindow, AStereoFileIsRefusedAndTheListStays) {
  const std::vector<std::string> files = {soxTone("one.wav", 100), soxTone("two.wav", 100, 2),
                                          soxTone("three.wav", 100)};
  openBatch();
  addFiles(files);
  dialogs().answer(BoxButton::Ok);
  ASSERT_TRUE(runBatch());
  // The stereo second file stops the batch: the first file is stored, the third never goes, and no
  // program follows.
  EXPECT_EQ(boxTexts(), Names{"Akai driver cannot handle stereo at this time!"});
  ASSERT_EQ(sampler.samples().size(), 1u);
  EXPECT_EQ(testing_support::SimAkaiSampler::text(sampler.samples()[0].codes), "ONE         ");
  EXPECT_EQ(sampler.programs().size(), 0u);
  // A refusal keeps the list, so the batch can be sent again.
  EXPECT_EQ(entryTexts(0), files);
  EXPECT_EQ(batchControlsEnabled(), kIdleWithEntries);
  EXPECT_FALSE(doc::Busy);
  EXPECT_EQ(batch()->batchFile(), nullptr);
}

TEST_F(AkaiBatchWindow, AnAbortSendsNoProgram) {
  const std::vector<std::string> files = {soxTone("one.wav", 100), soxTone("two.wav", 3000),
                                          soxTone("three.wav", 100)};
  openBatch();
  addFiles(files);
  // The driver's own word on the abort, then the batch's.
  dialogs().answer(BoxButton::Ok);
  dialogs().answer(BoxButton::Ok);
  const int ended = batch()->batchesEnded();
  batch()->Button4Click();
  ASSERT_TRUE(QTest::qWaitFor([&] {
    aspi::SimBus::step();
    // BatchIndex 2 is the second file, the 3000-word one, long enough to abort during.
    return batch()->BatchIndex == 2;
  }, 20000));
  batch()->Button7Click();
  ASSERT_TRUE(QTest::qWaitFor([&] {
    aspi::SimBus::step();
    return batch()->batchesEnded() > ended;
  }, 20000));
  aspi::SimBus::runUntilIdle();
  EXPECT_EQ(boxTexts(), (Names{"Operation aborted!", "Transfer aborted!"}));
  EXPECT_EQ(sampler.programs().size(), 0u);
  // At most two samples are stored, and never the third file.
  EXPECT_LE(sampler.samples().size(), 2u);
  for (const auto& sample : sampler.samples())
    EXPECT_NE(testing_support::SimAkaiSampler::text(sample.codes), "THREE       ");
  EXPECT_EQ(batch()->ListView1->topLevelItemCount(), 0);
  EXPECT_FALSE(doc::Busy);
}

}  // namespace
