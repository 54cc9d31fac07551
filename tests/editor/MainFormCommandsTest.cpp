// The window's commands against the command table as the program describes it, written
// out here by hand: names, captions, shortcuts, handlers, start states, topics, hints.

#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>

#include "editor/MainFormCommands.h"
#include "support/MainFormFixture.h"

namespace {

// One row per command that a menu can show, pop-up menus included. The test finds the QAction
// under this name and compares its text, shortcut, "handler" property, visibility, enabled state,
// tick and "topic" property against the row.
struct Item {
  const char* name;
  const char* caption;
  // This is parsed through QKeySequence before comparing, so "" expects an action with no
  // shortcut, and "Ctrl+O" is matched as a key sequence rather than as text.
  const char* shortcut;
  // This is compared with the "handler" string property, read from a menu of this name if the
  // window has one and otherwise from the action. Several rows share one handler: the four
  // SubOpenItem rows all name SubOpenItem1Click, and mnuPasteNew names mnuPasteAllKeepClick. An
  // empty string expects the property to read back empty.
  const char* handler;
  const char* state;  // "" or words: hidden, disabled, ticked
  // This is compared with the "topic" property converted with toInt. A property that was never set
  // converts to 0, so a 0 here also matches an action that carries no topic at all.
  int topic;
};

// Menus and their items, pop-up menus included, in the order the program lists them.
const Item kItems[] = {
    {"FileItem", "&File", "", "UpdateFileMenu", "", 32},
    {"FileOpenItem", "&Open...", "Ctrl+O", "OpenFile", "", 32},
    {"ReOpen1", "Reopen", "", "", "", 32},
    {"SubOpenItem1", "", "", "SubOpenItem1Click", "hidden", 6},
    {"SubOpenItem2", "", "", "SubOpenItem1Click", "hidden", 6},
    {"SubOpenItem3", "", "", "SubOpenItem1Click", "hidden", 6},
    {"SubOpenItem4", "", "", "SubOpenItem1Click", "hidden", 6},
    {"CDExtract1", "CD Extract", "", "", "hidden", 0},
    {"RevertItem", "&Revert", "", "RevertItemClick", "disabled", 32},
    {"FileCloseItem", "C&lose", "", "CloseFile", "disabled", 32},
    {"OpenPoint", "Open Point File", "", "OpenPointClick", "disabled", 0},
    {"SavePoint", "Save &Point File", "", "SavePointClick", "disabled", 0},
    {"Saveitem", "&Save", "Ctrl+S", "SaveitemClick", "disabled", 32},
    {"SaveAsitem", "Save As...", "", "SaveAsitemClick", "disabled", 32},
    {"SaveSelectItem", "Save Selected Se&gment", "", "SaveSelectItemClick", "disabled", 32},
    {"SaveRegionItem", "Save Region &Defined In Loop", "", "SaveRegionItemClick", "disabled", 32},
    {"SplitMenuItem", "Save Segments In Loop", "Ctrl+W", "SplitMenuItemClick", "disabled", 32},
    {"SaveMidMenuItem", "Save &Midi Timing Template", "Ctrl+M", "SaveMidMenuItemClick",
     "disabled", 32},
    {"SaveSFItem", "Save To Sound Bank &File", "Ctrl+F", "SaveSFItemClick", "disabled", 32},
    {"SaveTrackItem", "Save Mixman Track File", "", "SaveTrackItemClick", "hidden disabled", 0},
    {"SaveSFM", "Save Midi Template &And Sound Bank ...", "Ctrl+B", "SaveSFMClick", "disabled",
     32},
    {"Options1", "Opt&ions", "", "Options1Click", "", 32},
    {"FileExitItem", "E&xit", "Alt+F4", "FileExitItemClick", "", 32},

    {"Edit3", "&Edit", "", "Edit3Click", "", 33},
    {"mnuUndo", "&Undo", "Ctrl+Z", "mnuUndoClick", "disabled", 33},
    {"Editexternally1", "Edit externally...", "", "Editexternally1Click", "disabled", 0},
    {"StripSilence1", "Strip Silence...", "", "StripSilence1Click", "disabled", 0},
    {"Cut1", "Cut", "Ctrl+X", "", "hidden", 0},
    {"mnuCopyAll", "&Copy", "Ctrl+C", "mnuCopyAllClick", "disabled", 33},
    {"mnuPasteAllKeep", "Paste All And &Keep", "Ctrl+K", "mnuPasteAllKeepClick", "disabled", 33},
    {"mnuPasteNew", "Paste All And Find &New", "Ctrl+V", "mnuPasteAllKeepClick", "disabled", 33},
    {"CropRegion1", "C&rop / Trim Region", "", "CropRegion1Click", "disabled", 33},
    {"Clear1", "Clear / Delete", "", "", "hidden", 0},
    {"SelectAll1", "Select All", "", "", "hidden", 0},
    {"popupaddcur", "Add At Current Length", "", "PopUpAddCurClick", "", 33},
    {"mnuLockAll", "&Lock All", "Ctrl+L", "mnuLockAllClick", "disabled", 33},
    {"mnuUnlockAll", "&Unlock All", "Ctrl+U", "mnuUnlockAllClick", "disabled", 33},

    {"View1", "&View", "", "", "", 31},
    {"ViewFTItem", "&File Toolbar", "", "ViewFTItemClick", "ticked", 31},
    {"ViewETItem", "&Edit Toolbar", "", "ViewETItemClick", "ticked", 31},
    {"SelectionBar1", "Selection Bar", "", "SelectionBar1Click", "ticked", 0},
    {"Regionbar1", "Region bar", "", "Regionbar1Click", "ticked", 0},
    {"mnuPpanel", "Work from top", "", "mnuPpanelClick", "hidden", 0},
    {"LeftChannel", "&Left Channel", "Ctrl+1", "LeftChannelClick", "disabled ticked", 31},
    {"RightChannel", "&Right Channel", "Ctrl+2", "RightChannelClick", "disabled ticked", 31},
    {"ControlPanel1", "Soun&dcard Control Panel...", "Ctrl+P", "ControlPanel1Click", "", 31},

    {"Process1", "&Process", "", "", "", 35},
    {"Adjustsamplerate1", "A&djust sample rate", "", "Adjustsamplerate1Click", "disabled", 0},
    {"Convert1", "&Convert channels", "", "Convert1Click", "disabled", 35},
    {"Cuttosixteenths1", "Cut to", "", "", "disabled", 35},
    {"N8ths1", "8ths", "", "N8ths1Click", "", 35},
    {"N16ths1", "16ths", "", "N8ths1Click", "", 35},
    {"N32nds1", "32nds", "", "N8ths1Click", "", 35},
    {"Invert1", "&Invert", "", "Invert1Click", "disabled", 35},
    {"Normalise1", "&Normalise", "", "Normalise1Click", "disabled", 35},
    {"Bitreduction1", "&Quantise", "", "Bitreduction1Click", "disabled", 35},
    {"Randomise1", "R&andomise", "Ctrl+A", "Randomise1Click", "disabled", 35},
    {"Randomise2", "Ra&ndomise and keep points", "Ctrl+N", "Randomise1Click", "disabled", 0},
    {"Recut1", "&Re-cut", "Ctrl+R", "Recut1Click", "disabled", 35},
    {"Smooth1", "Smooth", "", "Smooth1Click", "ticked", 35},

    {"Plugins1", "P&lug-ins", "", "", "hidden", 0},
    {"VST1", "VS&T", "", "", "hidden", 0},

    {"Sampler1", "&Sampler", "", "", "", 36},
    {"BatchTransfer1", "&Batch Transfer", "", "BatchTransfer1Click", "", 0},
    {"SMIDITransfer1", "Sample &Transfer", "Ctrl+I", "SMIDITransfer1Click", "", 38},
    {"Transmit1", "&Profile Manager", "Ctrl+D", "Transmit1Click", "", 36},

    {"SnapS", "ShortCuts", "", "", "hidden", 0},
    {"Silence1", "Silence", "Del", "Silence1Click", "", 0},
    {"Reverse1", "Reverse", "Ins", "Reverse1Click", "", 0},
    {"ShowSensitivity1", "Show Sensitivity", "Ctrl+Y", "Label2DblClick", "", 0},
    {"ShowTempo1", "ShowTempo", "Ctrl+T", "ShowTempo1Click", "", 0},

    {"HelpItem", "&Help", "", "", "", 0},
    {"HelpFileItem", "&Help (F1)", "", "HelpFileItemClick", "", 34},
    {"h1", "&Brackenloop Home Page", "", "h1Click", "", 34},
    {"TipItem", "&Tips", "", "TipItemClick", "", 0},
    {"HelpAboutItem", "&About Brackenloop...", "", "HelpAboutItemClick", "", 34},

    {"PopUpPlay", "Play Sample", "", "PopUpPlayClick", "hidden disabled", 29},
    {"PopUpSave", "Save Segment", "", "PopUpSaveClick", "disabled", 21},
    {"PopupZin", "Zoom In", "", "PopupZinClick", "disabled", 22},
    {"PopUpZout", "Zoom Out", "", "PopUpZoutClick", "disabled", 23},
    {"PopUp11", "Zoom (1:1)", "", "PopUp11Click", "disabled", 24},
    {"PopUpZts", "Zoom To Segment", "", "PopUpZtsClick", "disabled", 25},
    {"Tools1", "Tools", "", "", "hidden", 26},
    {"popupSilence", "Silence", "", "mnuSilenceClick", "disabled", 26},
    {"PopupRev", "Reverse", "", "mnuReverseClick", "disabled", 26},
    {"Edit4", "Edit", "", "", "", 28},
    {"CopySegment1", "Copy Segment", "", "CopySegment1Click", "disabled", 28},
    {"PasteIntoSegment2", "Paste Into Segment", "", "PasteIntoSegment2Click", "disabled", 28},

    {"FilePop", "File", "", "FilePopClick", "ticked", 0},
    {"EditPop", "Edit", "", "EditPopClick", "ticked", 0},
    {"LR1", "L + R", "", "LR2Click", "ticked", 0},
    {"LR2", "L / R", "", "LR1Click", "", 0},
};

// One row per toolbar action. The row holds the toolbar object name the action must belong to, its
// tool tip and status tip, the handler property and its start state. Each name here also counts
// toward the full command set that TheTableHoldsExactlyTheCommandsDescribed checks.
struct Button {
  const char* toolbar;
  const char* name;
  const char* tip;
  const char* statusTip;
  const char* handler;
  const char* state;  // hidden, disabled, down
  // Only zero against nonzero is checked. Any nonzero group expects a checkable action and 0
  // expects a plain one, so Button3 (5) must be checkable and Button24 (0) must not. The numbers
  // are never compared to each other here.
  int group;
};

// The order does not matter to the tests: each row is looked up by name on its own.
const Button kButtons[] = {
    {"Panel3", "SpeedButton11", "Open file", "Click to open a new file", "OpenFile", "", 0},
    {"Panel3", "SaveWaveB", "Save segments", "Click to save segments in defined region",
     "SplitMenuItemClick", "disabled", 0},
    {"Panel3", "SaveMidB", "Save midi file", "Click to save timing template to a standard midi file",
     "SaveMidMenuItemClick", "disabled", 0},
    {"Panel3", "SaveSFB", "Save sound bank file", "Click to save to a sound bank file",
     "SaveSFItemClick", "disabled", 0},
    {"Panel3", "SaveSFMB", "Save sound bank and midi file",
     "Click to save both a sound bank and midi file", "SaveSFMClick", "disabled", 0},
    {"Panel3", "SpeedButton12", "Undo", "Undo the last operation", "mnuUndoClick", "disabled", 0},
    {"Panel3", "SpeedButton17", "Crop", "Crop region defined by locators", "CropRegion1Click",
     "disabled", 0},
    {"Panel3", "SpeedButton18", "Lock all", "Lock all points", "mnuLockAllClick", "disabled", 0},
    {"Panel3", "SpeedButton19", "Unlock all", "Unlock all points", "mnuUnlockAllClick", "disabled",
     0},
    {"Panel3", "chopbut", "Strip silence", "Strip silence", "chopbutClick", "disabled", 0},
    {"Panel3", "SpeedButton16", "Control Panel", "Open the soundcard control panel",
     "ControlPanel1Click", "", 0},
    {"Panel3", "ToolbarButton971", "Sample Transfer", "Show the sample transfer dialog",
     "ToolbarButton971Click", "", 0},
    {"Panel3", "CButton", "Choose channel to save / process", "Choose channel to save / process",
     "CButtonClick", "hidden", 0},
    {"Panel1", "SpeedButton5", "Sample icons", "Show/hide sample icons", "SpeedButton5Click",
     "down", 13},
    {"Panel1", "SpeedButton6", "Lock icons", "Show/hide lock icons", "SpeedButton6Click", "down",
     12},
    {"Panel1", "SpeedButton7", "Disabled icons", "Show/hide sample disabled icons",
     "SpeedButton7Click", "down", 11},
    {"Panel2", "SpeedButton1", "Select", "Select tool", "SpeedButton1Click", "down", 4},
    {"Panel2", "SpeedButton2", "Add", "Add slice point tool", "SpeedButton2Click", "", 4},
    {"Panel2", "SpeedButton3", "Enable/disable", "Enable/disable slice point tool",
     "SpeedButton3Click", "", 4},
    {"Panel2", "spdis", "Lock/unlock", "Lock/unlock slice point tool", "spdisClick", "", 4},
    {"Panel2", "bzoom", "Zoom", "Zoom tool (LMB zoom in, RMB zoom out)", "bzoomClick", "", 4},
    {"Panel2", "ToolbarButton973", "Zoom 1:1", "Zoom out to a scale of 1:1",
     "ToolbarButton973Click", "", 0},
    {"Panel2", "breverse", "Silence/reverse",
     "Silence/reverse segment tool (LMB silence segment, RMB reverse segment, Space auditions)",
     "breverseClick", "", 4},
    {"Panel2", "bcopy", "Copy/paste",
     "Copy/paste segment tool (LMB copy segment, RMB paste segment; spc auditions)", "bcopyClick",
     "", 4},
    {"Panel2", "bsseg", "Save segment", "Save segment tool (LMB audition, RMB save)", "bssegClick",
     "", 4},
    {"Panel4", "Button3", "Play", "Click to play entire visible region", "Button3Click",
     "disabled", 5},
    {"Panel4", "Button20", "Loop", "Click to loop region defined by locators", "Button20Click",
     "disabled", 5},
    {"Panel4", "button4", "Selected", "Click to play selected segment", "Button4Click", "disabled",
     5},
    {"Panel4", "Button24", "Stop", "Click to stop sample playback", "Button24Click", "disabled", 0},
};

// One of the words of a state.
bool has(std::string_view state, std::string_view word) {
  // The loop walks the space-separated words of a state. Each pass takes the text from start up to
  // the next space or the end, so "hidden disabled" yields "hidden" and then "disabled".
  size_t start = 0;
  // Using <= means an empty state still runs one pass, comparing "" with the word, which never
  // matches a real word. After the last word, start becomes size()+1 and the loop stops.
  while (start <= state.size()) {
    // find returns npos once no space is left, and min clamps that to the end of the string.
    const size_t end = std::min(state.find(' ', start), state.size());
    if (state.substr(start, end - start) == word) return true;
    // Adding one steps over the space itself, so the next word starts on its first letter.
    start = end + 1;
  }
  // A word that appears only as part of another word does not count, because whole words are
  // compared. For example, "disabled" is not found in "disabledx".
  return false;
}

// A menu of this name takes precedence over an action of the same name. Each caller has already
// asserted that the action exists before asking for its handler.
std::string handlerOf(const TMainForm& window, const std::string& name) {
  const QObject* sender = window.menu(name) ? static_cast<QObject*>(window.menu(name))
                                            : static_cast<QObject*>(window.action(name));
  // The property is read as a string, so an unset property reads back as an empty string and
  // matches a row whose handler is "".
  return sender->property("handler").toString().toStdString();
}

// The fixture adds nothing of its own; startWindow comes from MainFormFixture.
class MainFormCommands : public editor_testing::MainFormFixture {};

// Every kItems row must match its action field by field. A failing row is named by SCOPED_TRACE,
// so one bad row does not hide the others.
TEST_F(MainFormCommands, EveryMenuItemAsTheProgramDescribesIt) {
  const auto window = startWindow();
  for (const Item& item : kItems) {
    SCOPED_TRACE(item.name);
    QAction* found = window->findChild<QAction*>(item.name);
    ASSERT_TRUE(found);
    // The window's own lookup must return the same object that findChild finds in Qt's object
    // tree, so both ways of naming a command reach one action.
    EXPECT_EQ(found, window->action(item.name));
    EXPECT_EQ(found->text(), item.caption);
    EXPECT_EQ(found->shortcut(), QKeySequence(item.shortcut));
    EXPECT_EQ(handlerOf(*window, item.name), item.handler);
    // Visible exactly when the state lacks "hidden"; "hidden disabled" must satisfy both this
    // check and the next.
    EXPECT_EQ(found->isVisible(), !has(item.state, "hidden"));
    EXPECT_EQ(editor_testing::enabledAsSet(found), !has(item.state, "disabled"));
    EXPECT_EQ(found->isChecked(), has(item.state, "ticked"));
    EXPECT_EQ(found->property("topic").toInt(), item.topic);
  }
}

// Every kButtons row must match its action. The action must be in the named toolbar's action list,
// its tips must match exactly, its checked state must follow "down", and it must be checkable
// exactly when the group is nonzero.
TEST_F(MainFormCommands, EveryToolbarButtonAsTheProgramDescribesIt) {
  const auto window = startWindow();
  for (const Button& button : kButtons) {
    SCOPED_TRACE(button.name);
    QAction* found = window->findChild<QAction*>(button.name);
    ASSERT_TRUE(found);
    EXPECT_TRUE(window->toolbar(button.toolbar)->actions().contains(found));
    EXPECT_EQ(found->toolTip(), button.tip);
    EXPECT_EQ(found->statusTip(), button.statusTip);
    EXPECT_EQ(handlerOf(*window, button.name), button.handler);
    EXPECT_EQ(found->isVisible(), !has(button.state, "hidden"));
    EXPECT_EQ(editor_testing::enabledAsSet(found), !has(button.state, "disabled"));
    // "down" here plays the part that "ticked" plays for menu items: both are read back through
    // isChecked.
    EXPECT_EQ(found->isChecked(), has(button.state, "down"));
    EXPECT_EQ(found->isCheckable(), button.group != 0);
  }
}

// The menu items that explain themselves in the status bar, with their words.
const struct {
  // The name is looked up with window->action; the hint is both the expected statusTip and the
  // text panel 0 must show.
  const char* name;
  const char* hint;
} kMenuHints[] = {
    {"SaveTrackItem", "Save to a Track File for use in Mixman Studio"},
    {"Editexternally1", "Edit sample in external editor"},
    {"StripSilence1", "Remove digital silence between samples"},
    {"mnuCopyAll", "Copy entire sample to clipboard"},
    {"mnuPasteAllKeep", "Paste contents of clipboard over sample and keep existing points"},
    {"mnuPasteNew", "Paste contents of clipboard over sample and find new points"},
    {"CropRegion1", "Crop region defined by locators"},
    {"popupaddcur", "Add a new point at the current sensitivity setting"},
    {"Adjustsamplerate1", "Adjust the playback rate of the current sample"},
    {"Convert1", "Convert between mono and stereo"},
    {"Invert1", "Invert sample"},
    {"Normalise1", "Normalise volume"},
    {"Bitreduction1", "Reduce number of bits (and re-expand to 16)"},
    {"Randomise1", "Randomise the segments between the locators"},
    {"Randomise2", "Randomise and keep the current point settings"},
    {"Smooth1", "Tick to ensure division points are automatically adjusted towards zero"},
    {"popupSilence", "Silence the sample segment"},
    {"PopupRev", "Reverse the sample segment"},
    {"CopySegment1", "Copy the segment to the clipboard"},
    {"PasteIntoSegment2", "Paste from the clipboard into the sample"},
};

// For each hinted action, the test checks the statusTip and then checks that the window's status
// panel 0 receives that text when the action reports it. It then checks that every other kItems
// row has an empty statusTip.
TEST_F(MainFormCommands, EveryMenuItemWithAHintShowsItInStatusPanel0) {
  const auto window = startWindow();
  std::set<std::string> hinted;
  for (const auto& item : kMenuHints) {
    SCOPED_TRACE(item.name);
    hinted.insert(item.name);
    QAction* found = window->action(item.name);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->statusTip(), QString(item.hint));
    // The way a menu shows the hint of the item under the mouse.
    window->StatusPanel(0)->clear();
    // showStatusText sends a status-tip event to the given object, here the menu bar. The window
    // must carry that event through to panel 0.
    found->showStatusText(window->menuBar());
    EXPECT_EQ(window->StatusPanel(0)->text(), QString(item.hint));
  }
  // The others have none, so panel 0 goes empty over them.
  for (const Item& item : kItems) {
    // Names in kMenuHints are skipped here, and every remaining kItems row must have an empty tip.
    if (hinted.count(item.name)) continue;
    SCOPED_TRACE(item.name);
    EXPECT_EQ(window->action(item.name)->statusTip(), "");
  }
}

// No window is needed: the test compares the names in mainFormCommands() with every name written
// out in this file. The set comparison fails on a command missing from either side, and duplicate
// names on either side collapse to one entry.
TEST_F(MainFormCommands, TheTableHoldsExactlyTheCommandsDescribed) {
  std::set<std::string> described;
  for (const Item& item : kItems) described.insert(item.name);
  for (const Button& button : kButtons) described.insert(button.name);
  // Ours: the pop-up menus themselves, the plug-in menus' single items, the hidden
  // time-signature button and its menu.
  for (const char* own : {"PopupMenu1", "PopupMenu2", "PopupMenu3", "PopupMenu4", "NoPlugins1",
                          "NoVST1", "SigButton", "Sig34", "Sig44", "Sig68", "Sig78"})
    described.insert(own);

  std::set<std::string> tabled;
  // Each name is converted to std::string so the two sets hold the same type and compare directly.
  for (const editor::CommandSpec& command : editor::mainFormCommands())
    tabled.insert(std::string(command.name));
  EXPECT_EQ(tabled, described);
}

// The test first checks that triggering another tool (SpeedButton2) unchecks the Select tool
// (SpeedButton1) and that the tool stays down when triggered again. It then checks that, among the
// transport buttons, triggering one raises the other and triggering a down one raises it.
TEST_F(MainFormCommands, ToolsKeepOneButtonDownAndTransportAtMostOne) {
  const auto window = startWindow();
  QAction* select = window->action("SpeedButton1");
  QAction* add = window->action("SpeedButton2");
  add->trigger();
  EXPECT_TRUE(add->isChecked());
  EXPECT_FALSE(select->isChecked());
  add->trigger();  // a tool stays down when clicked again
  EXPECT_TRUE(add->isChecked());

  // All three start disabled according to kButtons, and QAction::trigger does nothing on a
  // disabled action, so they are enabled first.
  for (const char* name : {"Button3", "Button20", "button4"}) window->action(name)->setEnabled(true);
  window->player().Open();  // a closed device raises the button again
  QAction* play = window->action("Button3");
  QAction* loop = window->action("Button20");
  play->trigger();
  // Loop pressed after Play takes the only down place, so the next check expects Play to have come
  // up.
  loop->trigger();
  EXPECT_FALSE(play->isChecked());
  EXPECT_TRUE(loop->isChecked());
  loop->trigger();  // and a transport button comes up again
  EXPECT_FALSE(loop->isChecked());
}

// Each of the four toolbars must start in its expected dock and be visible. Panel3 and Panel1
// share the top area.
TEST_F(MainFormCommands, TheFourToolbarsStartInTheirDocks) {
  const auto window = startWindow();
  const struct {
    const char* name;
    Qt::ToolBarArea area;
  } docks[] = {{"Panel3", Qt::TopToolBarArea},
               {"Panel1", Qt::TopToolBarArea},
               {"Panel2", Qt::RightToolBarArea},
               {"Panel4", Qt::BottomToolBarArea}};
  for (const auto& dock : docks) {
    SCOPED_TRACE(dock.name);
    // The toolbars are found by object name in Qt's object tree, independent of the window's own
    // toolbar lookup used in the button test.
    QToolBar* bar = window->findChild<QToolBar*>(dock.name);
    ASSERT_TRUE(bar);
    EXPECT_EQ(window->toolBarArea(bar), dock.area);
    EXPECT_TRUE(bar->isVisible());
  }
}

}  // namespace
