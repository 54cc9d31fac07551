// The frame of the main window: busy state, status bar, command enabling, the reopen
// list, the toolbars' ticks, the control panel, help and the shortcuts.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QSizeGrip>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "analysis/Document.h"
#include "editor/MainFormCommands.h"
#include "support/EnvVar.h"
#include "support/MainFormFixture.h"
#include "editor/Settings.h"
#include "editor/forms/HintPanel.h"
#include "editor/forms/Preferences.h"
#include "editor/forms/QtDesktop.h"
#include "platform/Help.h"
#include "platform/Shell.h"
#include "support/ScriptedDialogs.h"
#include "editor/forms/QtClipboard.h"
#include "platform/Clipboard.h"

namespace fs = std::filesystem;
using platform::BoxButton;
using platform::BoxIcon;
using testing_support::dialogs;

namespace {

class MainFormFrame : public editor_testing::MainFormFixture {
 protected:
  void TearDown() override {
    platform::installShell(nullptr);
    platform::installHelp(nullptr);
    QApplication::clipboard()->clear();
    MainFormFixture::TearDown();
  }

  // Looks up a QAction of that name first and reads it through enabledAsSet. A name with no action
  // falls back to a child widget with that object name, which must exist, because the findChild
  // result is used without a check.
  static bool enabled(TMainForm& window, const std::string& name) {
    if (QAction* item = window.action(name)) return editor_testing::enabledAsSet(item);
    return window.findChild<QWidget*>(QString::fromStdString(name))->isEnabled();
  }

  // Writes a one-byte file named name inside tempFolder and returns its path. The reopen-list test
  // needs real files because AddRecentFile skips a path that does not exist.
  fs::path writeFile(const std::string& name) const {
    const fs::path path = tempFolder / name;
    std::ofstream(path) << "x";
    return path;
  }
};

TEST_F(MainFormFrame, TheFormatStatusNamesBitsRateAndChannels) {
  const auto window = startWindow();
  const struct {
    uint16_t bits;
    uint32_t rate;
    uint16_t channels;
    const char* shown;
  } cases[] = {
      {16, 48000, 2, "16 Bit / 48000 hz stereo"},
      {16, 22050, 1, "16 Bit / 22050 hz mono"},
      {16, 44100, 2, "16 Bit / 44100 hz stereo"},
  };
  // The rows are applied one after another on the same window, so each row also checks that
  // ShowFormatStatus rewrites panel 1 from the current doc values rather than keeping the previous
  // row's text.
  for (const auto& c : cases) {
    doc::SampleBits = c.bits;
    doc::SampleRate = c.rate;
    doc::SampleChannels = c.channels;
    window->ShowFormatStatus();
    EXPECT_EQ(window->StatusPanel(1)->text(), c.shown);
  }
}

// Declared ahead of its definition so the status bar test and the hint test can both call it.
void expectTheHintPanelTakesTheRoomLeft(TMainForm& window);

TEST_F(MainFormFrame, TheStatusBarHasFourPanelsWithTheirStartTexts) {
  const auto window = startWindow();
  struct {
    int width;
    const char* text;
  } panels[] = {{365, ""}, {150, "No File Loaded"}, {90, ""}, {20, "x1.0"}};
  // The zoom panel's inside is as wide as "x250.0" in the bar's font, so every zoom text
  // reads whole; Qt's own measure of the label agrees.
  QLabel* zoom = window->StatusPanel(3);
  // widest is fractional, and the expected inside width rounds it up: an advance of 37.2 pixels
  // must give a contents width of 38.
  const double widest = QFontMetricsF(window->statusBar()->font()).horizontalAdvance("x250.0");
  EXPECT_EQ(zoom->contentsRect().width(), int(std::ceil(widest)));
  zoom->setText("x250.0");
  // With the widest zoom text set, the label's preferred width must not exceed its real width, so
  // no zoom text is cut.
  EXPECT_LE(zoom->sizeHint().width(), zoom->width());
  zoom->setText("x1.0");
  // The table's 20 for panel 3 is only a lower bound. The real width depends on the font, so the
  // measured width replaces the table entry before the checks below.
  ASSERT_GT(zoom->width(), 20);
  panels[3].width = zoom->width();
  // At both window widths the fixed panels keep their widths. Panel 0 grows with the window, so
  // only the layout helper checks it.
  for (const int windowWidth : {640, 1000}) {
    SCOPED_TRACE(windowWidth);
    window->resize(windowWidth, 480);
    // The resize takes effect once events are processed. The ASSERT guards that the window really
    // got the requested width before any panel is measured.
    QApplication::processEvents();
    ASSERT_EQ(window->width(), windowWidth);
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      // Panel 0 stretches with the window, so its width is left out of the table check.
      if (i > 0) {
        EXPECT_EQ(window->StatusPanel(i)->width(), panels[i].width);
      }
      EXPECT_EQ(window->StatusPanel(i)->text(), panels[i].text);
    }
    expectTheHintPanelTakesTheRoomLeft(*window);
  }
}

// The hint panel takes the room the window gives it: it reaches to panel 1, and past
// panel 3 only the bar's size grip is left.
void expectTheHintPanelTakesTheRoomLeft(TMainForm& window) {
  const QRect hint = window.StatusPanel(0)->geometry();
  const QRect first = window.StatusPanel(1)->geometry();
  const QRect second = window.StatusPanel(2)->geometry();
  const QRect last = window.StatusPanel(3)->geometry();
  // The gap between panel 0 and panel 1 must equal the gap between panels 1 and 2. This shows
  // panel 0 reaches up to the fixed panels with ordinary spacing and leaves no empty room.
  EXPECT_EQ(first.left() - hint.right(), second.left() - first.right());
  const QWidget* grip = window.statusBar()->findChild<QSizeGrip*>();
  // A grip that is absent or hidden takes no room.
  const int gripWidth = grip && grip->isVisible() ? grip->width() : 0;
  // Past the last panel only the grip plus 12 pixels may remain: with a 16-pixel grip, at most 28
  // pixels lie between panel 3's right edge and the bar's right edge.
  EXPECT_LE(window.statusBar()->width() - last.right(), gripWidth + 12);
}

// A hint longer than the panel ends in "…" and the whole hint is the panel's tooltip; one
// that fits reads whole, with no tooltip.
TEST_F(MainFormFrame, AHintTooLongForItsPanelEndsInAnEllipsisWithTheWholeHintAsTooltip) {
  const auto window = startWindow();
  const QString hint =
      "Tick to ensure division points are automatically adjusted to the nearest zero "
      "crossing";
  auto* panel = qobject_cast<HintPanel*>(window->StatusPanel(0));
  ASSERT_NE(panel, nullptr);
  // At 640 pixels the hint is too long for panel 0 and at 1400 it fits; the EXPECT on fits below
  // pins that split.
  for (const int windowWidth : {640, 1400}) {
    SCOPED_TRACE(windowWidth);
    window->resize(windowWidth, 480);
    QApplication::processEvents();
    // A status tip event sent to the window carries the hint. The panel must keep the full hint as
    // its text whether or not it elides what it shows.
    QStatusTipEvent tip(hint);
    QApplication::sendEvent(window.get(), &tip);
    QApplication::processEvents();
    expectTheHintPanelTakesTheRoomLeft(*window);
    EXPECT_EQ(panel->text(), hint);
    // room is the panel's inside width, and shownText must fit in it in both the fitting and the
    // eliding case.
    const int room = panel->contentsRect().width();
    const bool fits = QFontMetrics(panel->font()).horizontalAdvance(hint) <= room;
    EXPECT_EQ(fits, windowWidth == 1400);
    const QString shown = panel->shownText();
    EXPECT_LE(QFontMetrics(panel->font()).horizontalAdvance(shown), room);
    // A tooltip event at a point inside the panel lets the panel set its own tooltip, which the
    // branches below check.
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), panel->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(panel, &help);
    if (fits) {
      EXPECT_EQ(shown, hint);
      EXPECT_EQ(panel->toolTip(), "");
      continue;
    }
    // Character 0x2026 is the horizontal ellipsis. The shown text without that last character must
    // be a prefix of the hint, and longer than 20 characters so the elision keeps a useful part.
    ASSERT_TRUE(shown.endsWith(QChar(0x2026)));
    EXPECT_TRUE(hint.startsWith(shown.chopped(1)));
    EXPECT_GT(shown.size(), 20);
    EXPECT_EQ(panel->toolTip(), hint);
  }
}

// A right click on the File, Edit or Play toolbar or on one of their buttons opens the
// File / Edit menu; on the View toolbar nothing opens.
TEST_F(MainFormFrame, TheToolbarMenuOpensOnAllToolbarsButTheViewToolbar) {
  const auto window = startWindow();
  // Processing events first lets the toolbars lay out, so widgetForAction and the bars' sizes are
  // real before the clicks.
  QApplication::processEvents();
  // A control of each toolbar that takes clicks at the start (the transport buttons do not).
  const struct {
    const char* toolbar;
    const char* control;
    bool opens;
  } cases[] = {{"Panel3", "SpeedButton11", true},
               {"Panel2", "SpeedButton1", true},
               {"Panel4", "Label2", true},
               {"Panel1", "SpeedButton5", false}};
  for (const auto& c : cases) {
    QToolBar* bar = window->toolbar(c.toolbar);
    QAction* item = window->action(c.control);
    // A control is either an action's button, found through its toolbar, or a plain child widget
    // such as Label2 on Panel4.
    QWidget* button = item ? bar->widgetForAction(item) : bar->findChild<QWidget*>(c.control);
    ASSERT_TRUE(button && button->isEnabled()) << c.control;
    // Each toolbar gets two right clicks: one two pixels in from its right end, where no button
    // sits, and one at the middle of the control.
    for (QWidget* clicked : {static_cast<QWidget*>(bar), button}) {
      SCOPED_TRACE(std::string(c.toolbar) + (clicked == bar ? "" : " button"));
      const QPoint at = clicked == bar ? QPoint(bar->width() - 2, bar->height() / 2)
                                       : QPoint(button->width() / 2, button->height() / 2);
      QContextMenuEvent click(QContextMenuEvent::Mouse, at, clicked->mapToGlobal(at));
      QApplication::sendEvent(clicked, &click);
      // A menu that opens becomes the active popup. For the View toolbar none may appear.
      auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      EXPECT_EQ(popup != nullptr, c.opens);
      if (!popup) continue;
      EXPECT_EQ(popup->actions(),
                (QList<QAction*>{window->action("FilePop"), window->action("EditPop")}));
      // The menu is closed and events are processed so the next click's activePopupWidget cannot
      // still be this menu.
      popup->close();
      QApplication::processEvents();
    }
  }
}

TEST_F(MainFormFrame, TheLongHintOfTheControlUnderTheMouseGoesToPanelZero) {
  const auto window = startWindow();
  QWidget* button = window->toolbar("Panel3")->widgetForAction(window->action("SpeedButton11"));
  ASSERT_TRUE(button);
  // An enter event with every position at (1,1) puts the mouse on the button, which should send
  // its long hint to panel 0.
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QApplication::sendEvent(button, &enter);
  EXPECT_EQ(window->StatusPanel(0)->text(), "Click to open a new file");
  // The other panels keep their texts: the hint does not cover the bar.
  EXPECT_EQ(window->StatusPanel(1)->text(), "No File Loaded");
  EXPECT_TRUE(window->StatusPanel(1)->isVisible());
}

// On the desktop's clipboard service: audio/wav or audio/x-wav count as wave audio, and
// the items follow a change of the clipboard without the menu being opened.
TEST_F(MainFormFrame, TheEditMenuOffersThePastesByTheClipboard) {
  // The desktop clipboard service is installed so the window reads the system clipboard. It is
  // uninstalled at the end because desktop is a local.
  QtClipboard desktop;
  platform::installClipboard(&desktop);
  const auto window = startWindow();
  // Per row: Paste New needs only a wave type, Paste Keep also needs a loaded file, and plain text
  // or audio/x-aiff enables neither.
  const struct {
    const char* type;  // nullptr: plain text
    bool loaded;
    bool pasteNew;
    bool pasteKeep;
  } cases[] = {
      {"audio/wav", false, true, false},
      {"audio/wav", true, true, true},
      {"audio/x-wav", true, true, true},
      {nullptr, false, false, false},
      {nullptr, true, false, false},
      {"audio/x-aiff", true, false, false},
  };
  // The same cases run with and without the Edit menu's aboutToShow, so the items must follow
  // clipboard changes by themselves.
  for (const bool menuOpened : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << (c.type ? c.type : "text") << ", loaded " << c.loaded
                                      << ", menu " << menuOpened);
      doc::FileLoaded = c.loaded;
      // QClipboard::setMimeData takes ownership of held, so a fresh object is allocated for every
      // case.
      auto* held = new QMimeData;
      if (c.type)
        held->setData(c.type, QByteArray("RIFF\0\0\0\0WAVE", 12));
      else
        held->setText("plain text");
      QApplication::clipboard()->setMimeData(held);
      if (menuOpened) emit window->menu("Edit3")->aboutToShow();
      EXPECT_EQ(enabled(*window, "mnuPasteNew"), c.pasteNew);
      EXPECT_EQ(enabled(*window, "mnuPasteAllKeep"), c.pasteKeep);
    }
  }
  platform::installClipboard(nullptr);
}

TEST_F(MainFormFrame, TheFileMenuOffersCloseAndPointFilesOnlyWithAFile) {
  const auto window = startWindow();
  for (const bool withFile : {true, false}) {
    // An empty CurrentFile is the no-file case. aboutToShow is emitted by hand because the menu is
    // never opened.
    doc::CurrentFile = withFile ? "/tmp/loop.wav" : "";
    emit window->menu("FileItem")->aboutToShow();
    for (const char* name : {"FileCloseItem", "OpenPoint", "SavePoint"})
      EXPECT_EQ(enabled(*window, name), withFile) << name << " with file " << withFile;
  }
}

// The commands a received sample enables, as the program lists them.
const char* const kEnabledBySample[] = {
    "SaveSFItem",   "SaveMidMenuItem", "SaveTrackItem",  "SaveRegionItem",   "SaveSFM",
    "Button19",     "Button21",        "SaveWaveB",      "SpeedButton17",    "SpeedButton18",
    "SpeedButton19", "chopbut",        "SaveMidB",       "SaveSFB",          "SaveSFMB",
    "PopUp11",      "PopupZin",        "PopUpPlay",      "PasteIntoSegment2", "CopySegment1",
    "PopupRev",     "popupSilence",    "TrackBar1",      "mnuCopyAll",       "Editexternally1",
    "StripSilence1", "CropRegion1",    "mnuPasteAllKeep", "mnuPasteNew",     "mnuLockAll",
    "Convert1",     "Adjustsamplerate1", "PopUpSave",    "Recut1",           "Cuttosixteenths1",
    "Randomise1",   "Randomise2",      "Bitreduction1",  "Normalise1",       "Invert1",
    "mnuUnlockAll", "SplitMenuItem",   "SaveAsitem",
};

TEST_F(MainFormFrame, EnableCommandsEnablesTheSampleCommandsButNeverUndo) {
  const auto window = startWindow();
  window->EnableCommands();
  EXPECT_EQ(std::size(kEnabledBySample), 43u);  // the program's 44 less the Undo button
  for (const char* name : kEnabledBySample) EXPECT_TRUE(enabled(*window, name)) << name;
  // PopUpZts and both Undo commands, the menu item and the toolbar button, must stay off after
  // EnableCommands.
  for (const char* name : {"PopUpZts", "mnuUndo", "SpeedButton12"})
    EXPECT_FALSE(enabled(*window, name)) << name;
  // A fresh window starts with these disabled, so finding them still disabled shows EnableCommands
  // does not switch them on.
  for (const char* name : {"Saveitem", "RevertItem", "SaveSelectItem", "PopUpZout", "LeftChannel",
                           "RightChannel", "Button3", "Button20", "button4", "Button24"})
    EXPECT_FALSE(enabled(*window, name)) << name << " is left as it was";
  // PopUpPlay is in the enabled list yet hidden, while Plugins1 is shown.
  EXPECT_FALSE(window->action("PopUpPlay")->isVisible());
  EXPECT_TRUE(window->action("Plugins1")->isVisible());
  // There are no VST plug-ins here: their menu stays hidden.
  EXPECT_FALSE(window->action("VST1")->isVisible());
}

TEST_F(MainFormFrame, BusyTakesTheWindowsInputAndRefusesItsClose) {
  const auto window = startWindow();
  window->SetBusy();
  EXPECT_TRUE(doc::Busy);
  EXPECT_FALSE(window->isEnabled());
  // While busy, close returns false, the window stays shown, and no box asks about saving.
  EXPECT_FALSE(window->close());
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(dialogs().boxes().empty());
  window->ClearBusy();
  EXPECT_FALSE(doc::Busy);
  EXPECT_TRUE(window->isEnabled());
  // Without a SetBusy before it, ClearBusy only enables the window.
  window->ClearBusy();
  EXPECT_TRUE(window->isEnabled());
}

TEST_F(MainFormFrame, TheTransportLegendsFollowTheSetting) {
  const auto window = startWindow();
  const struct {
    const char* name;
    const char* text;
    int withText;
    int without;
  } buttons[] = {{"Button3", "All", 46, 28},
                 {"Button20", "Loop", 70, 48},
                 {"button4", "Selected", 70, 28},
                 {"Button24", "Stop", 46, 30}};
  // Each pass stores the setting and then calls SetButtonCaptions to apply it. Without legends the
  // texts go empty and the widths drop to the fixed values in the table.
  for (const bool legends : {true, false}) {
    editor::settings.ShowLegends = legends;
    window->SetButtonCaptions();
    for (const auto& b : buttons) {
      SCOPED_TRACE(testing::Message() << b.name << " legends " << legends);
      QAction* button = window->action(b.name);
      EXPECT_EQ(button->text(), legends ? b.text : "");
      QWidget* shown = window->toolbar("Panel4")->widgetForAction(button);
      if (legends) {
        // At least the width given, and whatever more the legend beside the picture needs.
        EXPECT_GE(shown->width(), b.withText);
        EXPECT_GE(shown->width(), shown->sizeHint().width());
      } else {
        EXPECT_EQ(shown->width(), b.without);
      }
    }
  }
}

TEST_F(MainFormFrame, TheReopenListKeepsPathsInItsDataMostRecentFirst) {
  const auto window = startWindow();
  const std::string a = writeFile("a.wav").string();
  const std::string b = writeFile("Drums & Bass.wav").string();
  // Reads the four reopen items in order. A hidden item reads as "-", and a shown one as the path
  // held in its data, not its text.
  auto entries = [&] {
    std::vector<std::string> paths;
    for (int i = 1; i <= 4; ++i) {
      QAction* item = window->action("SubOpenItem" + std::to_string(i));
      paths.push_back(item->isVisible() ? item->data().toString().toStdString() : "-");
    }
    return paths;
  };

  window->AddRecentFile(a);
  window->AddRecentFile(b);
  EXPECT_EQ(entries(), (std::vector<std::string>{b, a, "-", "-"}));
  // Shown without a mnemonic, kept as it is.
  EXPECT_EQ(window->action("SubOpenItem1")->text().toStdString(),
            (tempFolder / "Drums && Bass.wav").string());

  // A path already listed keeps its place, whatever its case; a missing file is not added.
  window->AddRecentFile(a);
  // Upper-casing the whole path checks that matching ignores case; the list still holds b in its
  // original case.
  QString upper = QString::fromStdString(b).toUpper();
  window->AddRecentFile(upper.toStdString());
  window->AddRecentFile((tempFolder / "missing.wav").string());
  EXPECT_EQ(entries(), (std::vector<std::string>{b, a, "-", "-"}));

  // Three more files push the list past four entries. The newest goes first and the oldest, a,
  // drops off, leaving e, d, c, b.
  for (const char* name : {"c.wav", "d.wav", "e.wav"}) window->AddRecentFile(writeFile(name).string());
  EXPECT_EQ(entries(), (std::vector<std::string>{(tempFolder / "e.wav").string(),
                                                 (tempFolder / "d.wav").string(),
                                                 (tempFolder / "c.wav").string(), b}));
}

TEST_F(MainFormFrame, HidingTheEditToolbarUnticksItsItemsAndTheViewMenuBringsItBack) {
  const auto window = startWindow();
  QToolBar* edit = window->toolbar("Panel2");
  // The toolbar is hidden directly, not through a menu, yet both the View menu item and the
  // toolbar menu item must lose their ticks.
  edit->hide();
  EXPECT_FALSE(window->action("ViewETItem")->isChecked());
  EXPECT_FALSE(window->action("EditPop")->isChecked());

  window->action("ViewETItem")->trigger();
  EXPECT_TRUE(edit->isVisible());
  EXPECT_TRUE(window->action("ViewETItem")->isChecked());
  EXPECT_TRUE(window->action("EditPop")->isChecked());

  // Either item toggles the same toolbar, and each keeps the other's tick in step.
  window->action("EditPop")->trigger();
  EXPECT_FALSE(edit->isVisible());
  EXPECT_FALSE(window->action("ViewETItem")->isChecked());
}

TEST_F(MainFormFrame, OnlyTheToolbarMenuTogglesTheBevelWithTheFileToolbar) {
  const auto window = startWindow();
  QToolBar* file = window->toolbar("Panel3");
  QWidget* bevel = window->findChild<QWidget*>("Bevel4");
  ASSERT_TRUE(bevel);
  // At the start the File toolbar shows and the bevel is hidden.
  EXPECT_FALSE(bevel->isVisible());

  window->action("FilePop")->trigger();
  EXPECT_FALSE(file->isVisible());
  EXPECT_TRUE(bevel->isVisible());
  EXPECT_FALSE(window->action("ViewFTItem")->isChecked());
  EXPECT_FALSE(window->action("FilePop")->isChecked());

  // Showing the toolbar again through the View menu leaves the bevel shown. Only the toolbar
  // menu's item changes the bevel.
  window->action("ViewFTItem")->trigger();
  EXPECT_TRUE(file->isVisible());
  EXPECT_TRUE(bevel->isVisible());
  EXPECT_TRUE(window->action("ViewFTItem")->isChecked());
  EXPECT_TRUE(window->action("FilePop")->isChecked());
}

TEST_F(MainFormFrame, TheToolbarMenuHoldsFileAndEdit) {
  const auto window = startWindow();
  // The caller owns the menu createPopupMenu returns, so a unique_ptr holds it. It must carry the
  // same two actions as the right-click menu.
  std::unique_ptr<QMenu> popup(window->createPopupMenu());
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup->actions(), (QList<QAction*>{window->action("FilePop"), window->action("EditPop")}));
}

TEST_F(MainFormFrame, TheControlPanelRunsAsAProgramWithoutAShell) {
  QtShell shell;
  platform::installShell(&shell);
  const auto window = startWindow();

  // An empty path, a missing absolute path and a bare name that is not found must each raise
  // exactly one error box with the text in its row.
  const struct {
    std::string path;
    const char* error;
  } failures[] = {
      {"", "No program set - choose one in Preferences"},
      {"/nonexistent/mixer", "Error opening control panel; check path in options"},
      {"no-such-mixer", "Error opening control panel; check path in options"},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.path);
    // Each row starts with an empty dialog record and one queued Ok, so the size check counts only
    // that row's box.
    dialogs().reset();
    dialogs().answer(BoxButton::Ok);
    editor::settings.ControlPanelPath = f.path;
    window->ControlPanel1Click();
    ASSERT_EQ(dialogs().boxes().size(), 1u);
    EXPECT_EQ(dialogs().boxes()[0].request.icon, BoxIcon::Error);
    EXPECT_EQ(dialogs().boxes()[0].request.text, f.error);
  }

  // A name a shell would split and run twice.
  const fs::path script = tempFolder / "mix er;x";
  // The script writes a marker file named ran next to itself. ran appears only if the program with
  // the whole name, space and semicolon included, was started.
  std::ofstream(script) << "#!/bin/sh\necho ran > \"$(dirname \"$0\")/ran\"\n";
  // owner_all gives the owner execute permission, so the script can run as a program.
  fs::permissions(script, fs::perms::owner_all);
  dialogs().reset();
  editor::settings.ControlPanelPath = script.string();
  window->ControlPanel1Click();
  // The program runs in its own process, so the test polls up to 20 seconds for the marker before
  // checking that no box appeared and no file x was made.
  EXPECT_TRUE(QTest::qWaitFor([&] { return fs::exists(tempFolder / "ran"); }, 20000));
  EXPECT_TRUE(dialogs().boxes().empty());
  EXPECT_FALSE(fs::exists(tempFolder / "x"));
}

// A first start takes the mixer as the control panel only where PATH holds it, and
// the command then starts it by that name; without it the setting is empty and the
// command says so.
TEST_F(MainFormFrame, TheFirstStartsControlPanelIsTheMixerOnPath) {
  QtShell shell;
  platform::installShell(&shell);
  const fs::path bin = tempFolder / "bin";
  fs::create_directory(bin);
  const fs::path mixer = bin / "pavucontrol";
  // Only the shell's own words: PATH holds nothing else.
  std::ofstream(mixer) << "#!/bin/sh\necho ran > '" << (bin / "ran").string() << "'\n";
  fs::permissions(mixer, fs::perms::owner_all);

  // Each pass sets PATH for its scope and deletes HKLM.ini from the config folder, so startWindow
  // goes through a first start that looks for the mixer.
  for (const bool onPath : {true, false}) {
    SCOPED_TRACE(onPath ? "on PATH" : "not on PATH");
    const testing_support::EnvVar path("PATH", onPath ? bin.c_str() : "/nonexistent/bin");
    fs::remove(configFolder / "HKLM.ini");
    dialogs().reset();
    const auto window = startWindow();
    EXPECT_EQ(editor::settings.ControlPanelPath, onPath ? "pavucontrol" : "");
    // Only the pass without the mixer expects a box, so only that pass queues an Ok answer.
    if (!onPath) dialogs().answer(BoxButton::Ok);
    window->action("ControlPanel1")->trigger();
    if (onPath) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return fs::exists(bin / "ran"); }, 20000));
      EXPECT_TRUE(dialogs().boxes().empty());
    } else {
      ASSERT_EQ(dialogs().boxes().size(), 1u);
      EXPECT_EQ(dialogs().boxes()[0].request.icon, BoxIcon::Error);
      EXPECT_EQ(dialogs().boxes()[0].request.text, "No program set - choose one in Preferences");
    }
  }
}

// Records every path or address it is asked to open and returns works, so a test decides whether
// opening fails or succeeds.
class RecordingShell final : public platform::Shell {
 public:
  bool openPath(const std::string& path) override {
    opened.push_back(path);
    return works;
  }
  bool openUrl(const std::string& address) override {
    opened.push_back(address);
    return works;
  }
  // Starts false, so the first attempt fails and raises the error box.
  bool works = false;
  std::vector<std::string> opened;
};

TEST_F(MainFormFrame, TheHomePageThatCannotOpenNamesItsAddress) {
  RecordingShell shell;
  platform::installShell(&shell);
  const auto window = startWindow();
  dialogs().answer(BoxButton::Ok);
  window->action("h1")->trigger();
  EXPECT_EQ(shell.opened, std::vector<std::string>{"https://orrenvale.example/brackenloop/"});
  ASSERT_EQ(dialogs().boxes().size(), 1u);
  EXPECT_EQ(dialogs().boxes()[0].request.icon, BoxIcon::Error);
  EXPECT_EQ(dialogs().boxes()[0].request.text,
            "Error opening homepage\r\nCheck browser is installed, and go to\r\n"
            "https://orrenvale.example/brackenloop/");

  // Once opening succeeds, the command raises no further box and the count stays at one.
  shell.works = true;
  window->action("h1")->trigger();
  EXPECT_EQ(dialogs().boxes().size(), 1u);
}

// The help document is looked for beside the program, whatever folder the shell
// started it in; the box names that place, for Help, F1, Tips and a Help button alike.
TEST_F(MainFormFrame, HelpWithoutItsDocumentSaysWhereItLooked) {
  QtHelp help;
  platform::installHelp(&help);
  const QString before = QDir::currentPath();
  // The current folder moves to tempFolder and is restored at the end, so it differs from the
  // folder where the help document is expected.
  QDir::setCurrent(QString::fromStdString(tempFolder.string()));
  const auto window = startWindow();
  // canonical resolves /proc/self/exe to the running test program; the expected help path is that
  // program's folder plus Bracken.hlp.
  const std::string expected =
      "Unable to open help file " +
      (std::filesystem::canonical("/proc/self/exe").parent_path() / "Bracken.hlp").string();
  // TForm4 is built on the window so its Button6 can be clicked as the fourth route to help.
  TForm4 preferences(*window);
  const std::vector<std::pair<const char*, std::function<void()>>> asks = {
      {"Help", [&] { window->action("HelpFileItem")->trigger(); }},
      {"F1", [&] { window->findChild<QAction*>("HelpKey")->trigger(); }},
      {"Tips", [&] { window->action("TipItem")->trigger(); }},
      {"Preferences' Help button", [&] { preferences.Button6->click(); }},
  };
  // Each route gets a fresh dialog record and a queued Ok, and must raise one error box with the
  // same text.
  for (const auto& [what, ask] : asks) {
    SCOPED_TRACE(what);
    dialogs().reset();
    dialogs().answer(BoxButton::Ok);
    ask();
    ASSERT_EQ(dialogs().boxes().size(), 1u);
    EXPECT_EQ(dialogs().boxes()[0].request.icon, BoxIcon::Error);
    EXPECT_EQ(dialogs().boxes()[0].request.text, expected);
  }
  QDir::setCurrent(before);
}

// Logs 0 for the contents and the topic number for a topic, in call order.
class RecordingHelp final : public platform::Help {
 public:
  void showContents() override { shown.push_back(0); }
  void showTopic(int topic) override { shown.push_back(topic); }
  std::vector<int> shown;
};

TEST_F(MainFormFrame, F1ShowsTheContentsOrTheTopicOfTheItemInAnOpenMenu) {
  RecordingHelp help;
  platform::installHelp(&help);
  const auto window = startWindow();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  // F1 with no menu open shows the contents, logged as 0, and TipItem then logs topic 41.
  QTest::keyClick(window.get(), Qt::Key_F1);
  window->action("TipItem")->trigger();
  EXPECT_EQ(help.shown, (std::vector<int>{0, 41}));

  help.shown.clear();
  QMenu* sampler = window->menu("Sampler1");
  // Sampler1 pops up with SMIDITransfer1 active, so F1 sent to the menu must show that item's
  // topic, 38, in place of the contents.
  sampler->popup(window->mapToGlobal(QPoint(10, 10)));
  sampler->setActiveAction(window->action("SMIDITransfer1"));
  QTest::keyClick(sampler, Qt::Key_F1);
  sampler->hide();
  EXPECT_EQ(help.shown, std::vector<int>{38});
}

TEST_F(MainFormFrame, TheSensitivityAndTempoControlsServeTheDocument) {
  const auto window = startWindow();
  // The format, locators and file are set straight in the document globals; the BPM and threshold
  // below are computed from them.
  doc::SampleRate = 44100;
  doc::SampleChannels = 1;
  doc::SampleBits = 16;
  doc::LeftLocator = 0;
  doc::RightLocator = 176400;  // two seconds
  doc::CurrentFile = "/tmp/loop.wav";
  doc::FileLoaded = true;

  // One bar of four beats in two seconds.
  window->findChild<QSpinBox*>("UpDown1")->setValue(1);
  // 16-bit mono at 44100 Hz is 88200 bytes a second, so 176400 bytes is two seconds. One bar of
  // four beats over that is 0.5 seconds a beat, and 60 / 0.5 gives 120 BPM.
  EXPECT_EQ(window->findChild<QLabel*>("edit1")->text(), "1");
  EXPECT_EQ(window->findChild<QLabel*>("Label3")->text(), "120.00 BPM");

  // Set from the document, the slider runs nothing; moved, it sets the threshold.
  const int32_t before = doc::Threshold;
  // setSensitivityPosition moves the slider without running its handler, so Threshold keeps its
  // earlier value.
  window->setSensitivityPosition(655);
  EXPECT_EQ(doc::Threshold, before);
  QSlider* slider = window->findChild<QSlider*>("TrackBar1");
  slider->setValue(656);
  // A moved slider sets Threshold to 65535 - position - 1, so 656 gives 64878, and Label2 shows 1%
  // for that position.
  EXPECT_EQ(doc::Threshold, 65535 - 656 - 1);
  EXPECT_EQ(window->findChild<QLabel*>("Label2")->text(), "1%");
  EXPECT_EQ(window->sensitivityPosition(), 656);
}

// ---- Shortcuts ----

class MainFormShortcuts : public MainFormFrame {
 protected:
  // Each shortcut test gets one window, started and made active so key presses reach it. TearDown
  // resets it before the base TearDown runs.
  void SetUp() override {
    MainFormFrame::SetUp();
    window = startWindow();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
  void TearDown() override {
    window.reset();
    MainFormFrame::TearDown();
  }

  // To whatever has the keyboard, as a real key press goes.
  static void press(TMainForm& target, const QKeySequence& keys) {
    // Only the first key combination of the sequence is sent.
    const QKeyCombination combination = keys[0];
    // With no focus widget the key goes to the window itself.
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused ? focused : &target, combination.key(), combination.keyboardModifiers());
  }

  std::unique_ptr<TMainForm> window;
};

TEST_F(MainFormShortcuts, EveryShortcutFiresItsItemHiddenOrNot) {
  std::map<std::string, std::unique_ptr<QSignalSpy>> spies;
  for (const editor::CommandSpec& command : editor::mainFormCommands()) {
    QAction* item = window->action(std::string(command.name));
    ASSERT_TRUE(item) << command.name;
    // Each item is enabled and disconnected from the window's slots, so its keys only emit
    // triggered, which the spy counts.
    item->setEnabled(true);
    // A handler's box or modal window would wait for nobody.
    QObject::disconnect(item, nullptr, window.get(), nullptr);
    spies[std::string(command.name)] = std::make_unique<QSignalSpy>(item, &QAction::triggered);
  }
  // Returns the names whose spies caught a trigger since the last call, in the map's name order,
  // and clears every spy.
  auto fired = [&] {
    std::vector<std::string> names;
    for (auto& [name, spy] : spies) {
      if (!spy->isEmpty()) names.push_back(name);
      spy->clear();
    }
    return names;
  };

  for (const editor::CommandSpec& command : editor::mainFormCommands()) {
    if (command.shortcut.empty()) continue;
    SCOPED_TRACE(std::string(command.name) + " " + std::string(command.shortcut));
    press(*window, QKeySequence(QString::fromUtf8(command.shortcut.data(),
                                                  qsizetype(command.shortcut.size()))));
    // Cut1 is the one command whose listed shortcut must fire nothing.
    const std::vector<std::string> expected =
        command.name == "Cut1" ? std::vector<std::string>{}
                               : std::vector<std::string>{std::string(command.name)};
    EXPECT_EQ(fired(), expected);
  }
  // The four of the hidden menu among them.
  for (const char* keys : {"Del", "Ins", "Ctrl+Y", "Ctrl+T"}) {
    // Each of these keys must fire exactly one item.
    press(*window, QKeySequence(keys));
    EXPECT_EQ(fired().size(), 1u) << keys;
  }
  // The window is still shown after every shortcut has been pressed.
  EXPECT_TRUE(window->isVisible());
}

TEST_F(MainFormShortcuts, BusyStopsTheShortcutsAndTheClose) {
  // With an empty control panel path, Ctrl+P raises a box, and that box shows whether the shortcut
  // ran.
  editor::settings.ControlPanelPath.clear();
  window->SetBusy();
  // While busy, the press raises no box and close is refused.
  press(*window, QKeySequence("Ctrl+P"));
  EXPECT_TRUE(dialogs().boxes().empty());
  EXPECT_FALSE(window->close());

  window->ClearBusy();
  dialogs().answer(BoxButton::Ok);
  // After ClearBusy the same press runs its command, and the queued Ok answers the one box it
  // raises.
  press(*window, QKeySequence("Ctrl+P"));
  ASSERT_EQ(dialogs().boxes().size(), 1u);
  EXPECT_EQ(dialogs().boxes()[0].request.text, "No program set - choose one in Preferences");
}

}  // namespace
