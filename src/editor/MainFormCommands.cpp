/*
 * Describes the main window's menus, pop-up menus and toolbar buttons as one constant table, built
 * on first use and searched by name. Each entry names its parent rather than pointing to it:
 * kMenuBar for the top menus, the owning menu or pop-up for items, and a panel name for toolbar
 * buttons. The tree exists only as these name links. findCommand answers lookups against the
 * table, the hint functions split an entry's hint text, and needsShortcutTwin follows the parent
 * links upward to pick out entries whose shortcut sits on a hidden item or under a hidden menu.
 */
#include "editor/MainFormCommands.h"

#include <algorithm>

namespace editor {

namespace {

using enum CommandKind;

// Members left out keep CommandSpec's defaults, and the designated initializers must follow the
// struct's declaration order, as C++20 requires. Entries are grouped by where they appear: the
// menu bar's menus, the hidden ShortCuts menu, the four pop-ups, then the toolbars on Panel1 to
// Panel4. A parent that is itself an entry is listed before its children. Every name is distinct,
// case included, so the first match findCommand finds is the only one. Most File, Edit and Process
// items start disabled, while Open, Options, Exit, the Sampler items and Add At Current Length
// start enabled.
std::vector<CommandSpec> buildCommands() {
  // Several entries share a handler name: SubOpenItem1 to 4, the three Cut to items, Randomise1
  // and Randomise2, both paste items, and toolbar buttons that reuse a menu item's handler, such
  // as SaveWaveB with SplitMenuItemClick. A handler name alone therefore does not tell which entry
  // was chosen. The edit tools share kToolGroup, with only SpeedButton1 starting checked. Play,
  // Loop and Selected share kTransportGroup, while Stop sets no group. The three icon toggles on
  // Panel1 each have a group of their own. Hints hold a short and a long part split at '|', and
  // some carry only one part.
  return {
      // ---- File menu ----
      {.name = "FileItem", .parent = kMenuBar, .kind = Menu, .caption = "&File",
       .handler = "UpdateFileMenu", .topic = 32},
      {.name = "FileOpenItem", .parent = "FileItem", .caption = "&Open...", .shortcut = "Ctrl+O",
       .handler = "OpenFile", .topic = 32},
      {.name = "ReOpen1", .parent = "FileItem", .kind = Menu, .caption = "Reopen", .topic = 32},
      {.name = "SubOpenItem1", .parent = "ReOpen1", .handler = "SubOpenItem1Click",
       .hidden = true, .topic = 6},
      {.name = "SubOpenItem2", .parent = "ReOpen1", .handler = "SubOpenItem1Click",
       .hidden = true, .topic = 6},
      {.name = "SubOpenItem3", .parent = "ReOpen1", .handler = "SubOpenItem1Click",
       .hidden = true, .topic = 6},
      {.name = "SubOpenItem4", .parent = "ReOpen1", .handler = "SubOpenItem1Click",
       .hidden = true, .topic = 6},
      {.name = "CDExtract1", .parent = "FileItem", .caption = "CD Extract", .hidden = true},
      {.name = "RevertItem", .parent = "FileItem", .caption = "&Revert",
       .handler = "RevertItemClick", .disabled = true, .topic = 32},
      {.name = "FileCloseItem", .parent = "FileItem", .caption = "C&lose", .handler = "CloseFile",
       .disabled = true, .topic = 32},
      {.name = "OpenPoint", .parent = "FileItem", .caption = "Open Point File",
       .handler = "OpenPointClick", .disabled = true},
      {.name = "SavePoint", .parent = "FileItem", .caption = "Save &Point File",
       .handler = "SavePointClick", .disabled = true},
      {.name = "Saveitem", .parent = "FileItem", .caption = "&Save", .shortcut = "Ctrl+S",
       .handler = "SaveitemClick", .disabled = true, .topic = 32},
      {.name = "SaveAsitem", .parent = "FileItem", .caption = "Save As...",
       .handler = "SaveAsitemClick", .disabled = true, .topic = 32},
      {.name = "SaveSelectItem", .parent = "FileItem", .caption = "Save Selected Se&gment",
       .handler = "SaveSelectItemClick", .disabled = true, .topic = 32},
      {.name = "SaveRegionItem", .parent = "FileItem", .caption = "Save Region &Defined In Loop",
       .handler = "SaveRegionItemClick", .disabled = true, .topic = 32},
      {.name = "SplitMenuItem", .parent = "FileItem", .caption = "Save Segments In Loop",
       .shortcut = "Ctrl+W", .handler = "SplitMenuItemClick", .disabled = true, .topic = 32},
      {.name = "SaveMidMenuItem", .parent = "FileItem", .caption = "Save &Midi Timing Template",
       .shortcut = "Ctrl+M", .handler = "SaveMidMenuItemClick", .disabled = true, .topic = 32},
      {.name = "SaveSFItem", .parent = "FileItem", .caption = "Save To Sound Bank &File",
       .shortcut = "Ctrl+F", .handler = "SaveSFItemClick", .disabled = true, .topic = 32},
      {.name = "SaveTrackItem", .parent = "FileItem", .caption = "Save Mixman Track File",
       .handler = "SaveTrackItemClick", .hidden = true, .disabled = true,
       .hint = "Save to a Track File for use in Mixman Studio"},
      {.name = "SaveSFM", .parent = "FileItem", .caption = "Save Midi Template &And Sound Bank ...",
       .shortcut = "Ctrl+B", .handler = "SaveSFMClick", .disabled = true, .topic = 32},
      {.name = "Options1", .parent = "FileItem", .caption = "Opt&ions", .handler = "Options1Click",
       .topic = 32},
      {.name = "FileExitItem", .parent = "FileItem", .caption = "E&xit", .shortcut = "Alt+F4",
       .handler = "FileExitItemClick", .topic = 32},

      // ---- Edit menu ----
      {.name = "Edit3", .parent = kMenuBar, .kind = Menu, .caption = "&Edit",
       .handler = "Edit3Click", .topic = 33},
      {.name = "mnuUndo", .parent = "Edit3", .caption = "&Undo", .shortcut = "Ctrl+Z",
       .handler = "mnuUndoClick", .disabled = true, .topic = 33},
      {.name = "Editexternally1", .parent = "Edit3", .caption = "Edit externally...",
       .handler = "Editexternally1Click", .disabled = true,
       .hint = "Edit sample in external editor"},
      {.name = "StripSilence1", .parent = "Edit3", .caption = "Strip Silence...",
       .handler = "StripSilence1Click", .disabled = true,
       .hint = "Remove digital silence between samples"},
      {.name = "Cut1", .parent = "Edit3", .caption = "Cut", .shortcut = "Ctrl+X", .hidden = true},
      {.name = "mnuCopyAll", .parent = "Edit3", .caption = "&Copy", .shortcut = "Ctrl+C",
       .handler = "mnuCopyAllClick", .disabled = true, .topic = 33,
       .hint = "Copy entire sample to clipboard"},
      {.name = "mnuPasteAllKeep", .parent = "Edit3", .caption = "Paste All And &Keep",
       .shortcut = "Ctrl+K", .handler = "mnuPasteAllKeepClick", .disabled = true, .topic = 33,
       .hint = "Paste contents of clipboard over sample and keep existing points"},
      {.name = "mnuPasteNew", .parent = "Edit3", .caption = "Paste All And Find &New",
       .shortcut = "Ctrl+V", .handler = "mnuPasteAllKeepClick", .disabled = true, .topic = 33,
       .hint = "Paste contents of clipboard over sample and find new points"},
      {.name = "CropRegion1", .parent = "Edit3", .caption = "C&rop / Trim Region",
       .handler = "CropRegion1Click", .disabled = true, .topic = 33,
       .hint = "Crop region defined by locators"},
      {.name = "Clear1", .parent = "Edit3", .caption = "Clear / Delete", .hidden = true},
      {.name = "SelectAll1", .parent = "Edit3", .caption = "Select All", .hidden = true},
      {.name = "popupaddcur", .parent = "Edit3", .caption = "Add At Current Length",
       .handler = "PopUpAddCurClick", .topic = 33,
       .hint = "Add a new point at the current sensitivity setting"},
      {.name = "mnuLockAll", .parent = "Edit3", .caption = "&Lock All", .shortcut = "Ctrl+L",
       .handler = "mnuLockAllClick", .disabled = true, .topic = 33},
      {.name = "mnuUnlockAll", .parent = "Edit3", .caption = "&Unlock All", .shortcut = "Ctrl+U",
       .handler = "mnuUnlockAllClick", .disabled = true, .topic = 33},

      // ---- View menu ----
      {.name = "View1", .parent = kMenuBar, .kind = Menu, .caption = "&View", .topic = 31},
      {.name = "ViewFTItem", .parent = "View1", .caption = "&File Toolbar",
       .handler = "ViewFTItemClick", .checkable = true, .checked = true, .topic = 31},
      {.name = "ViewETItem", .parent = "View1", .caption = "&Edit Toolbar",
       .handler = "ViewETItemClick", .checkable = true, .checked = true, .topic = 31},
      {.name = "SelectionBar1", .parent = "View1", .caption = "Selection Bar",
       .handler = "SelectionBar1Click", .checkable = true, .checked = true},
      {.name = "Regionbar1", .parent = "View1", .caption = "Region bar",
       .handler = "Regionbar1Click", .checkable = true, .checked = true},
      {.name = "mnuPpanel", .parent = "View1", .caption = "Work from top",
       .handler = "mnuPpanelClick", .hidden = true, .checkable = true},
      {.name = "LeftChannel", .parent = "View1", .caption = "&Left Channel", .shortcut = "Ctrl+1",
       .handler = "LeftChannelClick", .disabled = true, .checkable = true, .checked = true,
       .topic = 31},
      {.name = "RightChannel", .parent = "View1", .caption = "&Right Channel",
       .shortcut = "Ctrl+2", .handler = "RightChannelClick", .disabled = true,
       .checkable = true, .checked = true, .topic = 31},
      {.name = "ControlPanel1", .parent = "View1", .caption = "Soun&dcard Control Panel...",
       .shortcut = "Ctrl+P", .handler = "ControlPanel1Click", .topic = 31},

      // ---- Process menu ----
      {.name = "Process1", .parent = kMenuBar, .kind = Menu, .caption = "&Process", .topic = 35},
      {.name = "Adjustsamplerate1", .parent = "Process1", .caption = "A&djust sample rate",
       .handler = "Adjustsamplerate1Click", .disabled = true,
       .hint = "Adjust the playback rate of the current sample"},
      {.name = "Convert1", .parent = "Process1", .caption = "&Convert channels",
       .handler = "Convert1Click", .disabled = true, .topic = 35,
       .hint = "Convert between mono and stereo"},
      {.name = "Cuttosixteenths1", .parent = "Process1", .kind = Menu, .caption = "Cut to",
       .disabled = true, .topic = 35},
      {.name = "N8ths1", .parent = "Cuttosixteenths1", .caption = "8ths", .handler = "N8ths1Click",
       .topic = 35},
      {.name = "N16ths1", .parent = "Cuttosixteenths1", .caption = "16ths",
       .handler = "N8ths1Click", .topic = 35},
      {.name = "N32nds1", .parent = "Cuttosixteenths1", .caption = "32nds",
       .handler = "N8ths1Click", .topic = 35},
      {.name = "Invert1", .parent = "Process1", .caption = "&Invert", .handler = "Invert1Click",
       .disabled = true, .topic = 35,
       .hint = "Invert sample"},
      {.name = "Normalise1", .parent = "Process1", .caption = "&Normalise",
       .handler = "Normalise1Click", .disabled = true, .topic = 35,
       .hint = "Normalise volume"},
      {.name = "Bitreduction1", .parent = "Process1", .caption = "&Quantise",
       .handler = "Bitreduction1Click", .disabled = true, .topic = 35,
       .hint = "Reduce number of bits (and re-expand to 16)"},
      {.name = "Randomise1", .parent = "Process1", .caption = "R&andomise", .shortcut = "Ctrl+A",
       .handler = "Randomise1Click", .disabled = true, .topic = 35,
       .hint = "Randomise the segments between the locators"},
      {.name = "Randomise2", .parent = "Process1", .caption = "Ra&ndomise and keep points",
       .shortcut = "Ctrl+N", .handler = "Randomise1Click", .disabled = true,
       .hint = "Randomise and keep the current point settings"},
      {.name = "Recut1", .parent = "Process1", .caption = "&Re-cut", .shortcut = "Ctrl+R",
       .handler = "Recut1Click", .disabled = true, .topic = 35},
      {.name = "Smooth1", .parent = "Process1", .caption = "Smooth", .handler = "Smooth1Click",
       .checkable = true, .checked = true, .topic = 35,
       .hint = "Tick to ensure division points are automatically adjusted towards zero"},

      // ---- Plug-ins and VST menus ----
      {.name = "Plugins1", .parent = kMenuBar, .kind = Menu, .caption = "P&lug-ins",
       .hidden = true},
      {.name = "NoPlugins1", .parent = "Plugins1", .caption = "No plugins available"},
      {.name = "VST1", .parent = kMenuBar, .kind = Menu, .caption = "VS&T", .hidden = true},
      {.name = "NoVST1", .parent = "VST1", .caption = "No plugins available"},

      // ---- Sampler menu ----
      {.name = "Sampler1", .parent = kMenuBar, .kind = Menu, .caption = "&Sampler", .topic = 36},
      {.name = "BatchTransfer1", .parent = "Sampler1", .caption = "&Batch Transfer",
       .handler = "BatchTransfer1Click"},
      {.name = "SMIDITransfer1", .parent = "Sampler1", .caption = "Sample &Transfer",
       .shortcut = "Ctrl+I", .handler = "SMIDITransfer1Click", .topic = 38},
      {.name = "Transmit1", .parent = "Sampler1", .caption = "&Profile Manager",
       .shortcut = "Ctrl+D", .handler = "Transmit1Click", .topic = 36},

      // ---- The hidden menu that carries four shortcuts ----
      {.name = "SnapS", .parent = kMenuBar, .kind = Menu, .caption = "ShortCuts", .hidden = true},
      {.name = "Silence1", .parent = "SnapS", .caption = "Silence", .shortcut = "Del",
       .handler = "Silence1Click"},
      {.name = "Reverse1", .parent = "SnapS", .caption = "Reverse", .shortcut = "Ins",
       .handler = "Reverse1Click"},
      {.name = "ShowSensitivity1", .parent = "SnapS", .caption = "Show Sensitivity",
       .shortcut = "Ctrl+Y", .handler = "Label2DblClick"},
      {.name = "ShowTempo1", .parent = "SnapS", .caption = "ShowTempo", .shortcut = "Ctrl+T",
       .handler = "ShowTempo1Click"},

      // ---- Help menu ----
      {.name = "HelpItem", .parent = kMenuBar, .kind = Menu, .caption = "&Help"},
      {.name = "HelpFileItem", .parent = "HelpItem", .caption = "&Help (F1)",
       .handler = "HelpFileItemClick", .topic = 34},
      {.name = "h1", .parent = "HelpItem", .caption = "&Brackenloop Home Page",
       .handler = "h1Click", .topic = 34},
      {.name = "TipItem", .parent = "HelpItem", .caption = "&Tips", .handler = "TipItemClick"},
      {.name = "HelpAboutItem", .parent = "HelpItem", .caption = "&About Brackenloop...",
       .handler = "HelpAboutItemClick", .topic = 34},

      // ---- The waveform's pop-up menu ----
      {.name = "PopupMenu1", .kind = Popup, .handler = "PopupMenu1Popup"},
      {.name = "PopUpPlay", .parent = "PopupMenu1", .caption = "Play Sample",
       .handler = "PopUpPlayClick", .hidden = true, .disabled = true, .topic = 29},
      {.name = "PopUpSave", .parent = "PopupMenu1", .caption = "Save Segment",
       .handler = "PopUpSaveClick", .disabled = true, .topic = 21},
      {.name = "PopupZin", .parent = "PopupMenu1", .caption = "Zoom In",
       .handler = "PopupZinClick", .disabled = true, .topic = 22},
      {.name = "PopUpZout", .parent = "PopupMenu1", .caption = "Zoom Out",
       .handler = "PopUpZoutClick", .disabled = true, .topic = 23},
      {.name = "PopUp11", .parent = "PopupMenu1", .caption = "Zoom (1:1)",
       .handler = "PopUp11Click", .disabled = true, .topic = 24},
      {.name = "PopUpZts", .parent = "PopupMenu1", .caption = "Zoom To Segment",
       .handler = "PopUpZtsClick", .disabled = true, .topic = 25},
      {.name = "Tools1", .parent = "PopupMenu1", .kind = Menu, .caption = "Tools", .hidden = true,
       .topic = 26},
      {.name = "popupSilence", .parent = "Tools1", .caption = "Silence",
       .handler = "mnuSilenceClick", .disabled = true, .topic = 26,
       .hint = "Silence the sample segment"},
      {.name = "PopupRev", .parent = "Tools1", .caption = "Reverse", .handler = "mnuReverseClick",
       .disabled = true, .topic = 26,
       .hint = "Reverse the sample segment"},
      {.name = "Edit4", .parent = "PopupMenu1", .kind = Menu, .caption = "Edit", .topic = 28},
      {.name = "CopySegment1", .parent = "Edit4", .caption = "Copy Segment",
       .handler = "CopySegment1Click", .disabled = true, .topic = 28,
       .hint = "Copy the segment to the clipboard"},
      {.name = "PasteIntoSegment2", .parent = "Edit4", .caption = "Paste Into Segment",
       .handler = "PasteIntoSegment2Click", .disabled = true, .topic = 28,
       .hint = "Paste from the clipboard into the sample"},

      // ---- The toolbars' pop-up menu ----
      {.name = "PopupMenu2", .kind = Popup},
      {.name = "FilePop", .parent = "PopupMenu2", .caption = "File", .handler = "FilePopClick",
       .checkable = true, .checked = true},
      {.name = "EditPop", .parent = "PopupMenu2", .caption = "Edit", .handler = "EditPopClick",
       .checkable = true, .checked = true},

      // ---- The channel menu, drop-down of CButton ----
      {.name = "PopupMenu3", .kind = Popup},
      {.name = "LR1", .parent = "PopupMenu3", .caption = "L + R", .handler = "LR2Click",
       .checkable = true, .checked = true},
      {.name = "LR2", .parent = "PopupMenu3", .caption = "L / R", .handler = "LR1Click",
       .checkable = true},

      // ---- The time-signature menu, drop-down of SigButton ----
      {.name = "PopupMenu4", .kind = Popup},
      {.name = "Sig34", .parent = "PopupMenu4", .caption = "3/4", .checkable = true},
      {.name = "Sig44", .parent = "PopupMenu4", .caption = "4/4", .checkable = true,
       .checked = true},
      {.name = "Sig68", .parent = "PopupMenu4", .caption = "6/8", .checkable = true},
      {.name = "Sig78", .parent = "PopupMenu4", .caption = "7/8", .checkable = true},

      // ---- File toolbar ----
      {.name = "SpeedButton11", .parent = "Panel3", .kind = Button, .handler = "OpenFile",
       .hint = "Open file|Click to open a new file", .icon = "document-open"},
      {.name = "SaveWaveB", .parent = "Panel3", .kind = Button, .handler = "SplitMenuItemClick",
       .disabled = true, .hint = "Save segments|Click to save segments in defined region",
       .icon = "document-save"},
      {.name = "SaveMidB", .parent = "Panel3", .kind = Button, .handler = "SaveMidMenuItemClick",
       .disabled = true,
       .hint = "Save midi file|Click to save timing template to a standard midi file"},
      {.name = "SaveSFB", .parent = "Panel3", .kind = Button, .handler = "SaveSFItemClick",
       .disabled = true, .hint = "Save sound bank file|Click to save to a sound bank file"},
      {.name = "SaveSFMB", .parent = "Panel3", .kind = Button, .handler = "SaveSFMClick",
       .disabled = true,
       .hint = "Save sound bank and midi file|Click to save both a sound bank and midi file"},
      {.name = "SpeedButton12", .parent = "Panel3", .kind = Button, .handler = "mnuUndoClick",
       .disabled = true, .hint = "Undo|Undo the last operation", .icon = "edit-undo"},
      {.name = "SpeedButton17", .parent = "Panel3", .kind = Button, .handler = "CropRegion1Click",
       .disabled = true, .hint = "Crop|Crop region defined by locators"},
      {.name = "SpeedButton18", .parent = "Panel3", .kind = Button, .handler = "mnuLockAllClick",
       .disabled = true, .hint = "Lock all|Lock all points"},
      {.name = "SpeedButton19", .parent = "Panel3", .kind = Button,
       .handler = "mnuUnlockAllClick", .disabled = true, .hint = "Unlock all|Unlock all points"},
      {.name = "chopbut", .parent = "Panel3", .kind = Button, .handler = "chopbutClick",
       .disabled = true, .hint = "Strip silence"},
      {.name = "SpeedButton16", .parent = "Panel3", .kind = Button,
       .handler = "ControlPanel1Click", .hint = "Control Panel|Open the soundcard control panel",
       .icon = "multimedia-volume-control"},
      {.name = "ToolbarButton971", .parent = "Panel3", .kind = Button,
       .handler = "ToolbarButton971Click",
       .hint = "Sample Transfer|Show the sample transfer dialog"},
      {.name = "CButton", .parent = "Panel3", .kind = Button, .caption = "L + R",
       .handler = "CButtonClick", .hidden = true, .hint = "Choose channel to save / process"},

      // ---- View toolbar ----
      {.name = "SpeedButton5", .parent = "Panel1", .kind = Button, .handler = "SpeedButton5Click",
       .checkable = true, .checked = true, .group = 13,
       .hint = "Sample icons|Show/hide sample icons"},
      {.name = "SpeedButton6", .parent = "Panel1", .kind = Button, .handler = "SpeedButton6Click",
       .checkable = true, .checked = true, .group = 12, .hint = "Lock icons|Show/hide lock icons"},
      {.name = "SpeedButton7", .parent = "Panel1", .kind = Button, .handler = "SpeedButton7Click",
       .checkable = true, .checked = true, .group = 11,
       .hint = "Disabled icons|Show/hide sample disabled icons"},

      // ---- Edit toolbar ----
      {.name = "SpeedButton1", .parent = "Panel2", .kind = Button, .handler = "SpeedButton1Click",
       .checkable = true, .checked = true, .group = kToolGroup, .hint = "Select|Select tool"},
      {.name = "SpeedButton2", .parent = "Panel2", .kind = Button, .handler = "SpeedButton2Click",
       .checkable = true, .group = kToolGroup, .hint = "Add|Add slice point tool"},
      {.name = "SpeedButton3", .parent = "Panel2", .kind = Button, .handler = "SpeedButton3Click",
       .checkable = true, .group = kToolGroup,
       .hint = "Enable/disable|Enable/disable slice point tool"},
      {.name = "spdis", .parent = "Panel2", .kind = Button, .handler = "spdisClick",
       .checkable = true, .group = kToolGroup, .hint = "Lock/unlock|Lock/unlock slice point tool"},
      {.name = "bzoom", .parent = "Panel2", .kind = Button, .handler = "bzoomClick",
       .checkable = true, .group = kToolGroup,
       .hint = "Zoom|Zoom tool (LMB zoom in, RMB zoom out)", .icon = "zoom-in"},
      {.name = "ToolbarButton973", .parent = "Panel2", .kind = Button,
       .handler = "ToolbarButton973Click", .hint = "Zoom 1:1|Zoom out to a scale of 1:1",
       .icon = "zoom-original"},
      {.name = "breverse", .parent = "Panel2", .kind = Button, .handler = "breverseClick",
       .checkable = true, .group = kToolGroup,
       .hint = "Silence/reverse|Silence/reverse segment tool (LMB silence segment, RMB reverse "
               "segment, Space auditions)"},
      {.name = "bcopy", .parent = "Panel2", .kind = Button, .handler = "bcopyClick",
       .checkable = true, .group = kToolGroup,
       .hint = "Copy/paste|Copy/paste segment tool (LMB copy segment, RMB paste segment; spc "
               "auditions)"},
      {.name = "bsseg", .parent = "Panel2", .kind = Button, .handler = "bssegClick",
       .checkable = true, .group = kToolGroup,
       .hint = "Save segment|Save segment tool (LMB audition, RMB save)"},

      // ---- Play toolbar ----
      {.name = "Button3", .parent = "Panel4", .kind = Button, .handler = "Button3Click",
       .disabled = true, .checkable = true, .group = kTransportGroup,
       .hint = "Play|Click to play entire visible region", .icon = "media-playback-start"},
      {.name = "Button20", .parent = "Panel4", .kind = Button, .handler = "Button20Click",
       .disabled = true, .checkable = true, .group = kTransportGroup,
       .hint = "Loop|Click to loop region defined by locators", .icon = "media-playlist-repeat"},
      {.name = "button4", .parent = "Panel4", .kind = Button, .handler = "Button4Click",
       .disabled = true, .checkable = true, .group = kTransportGroup,
       .hint = "Selected|Click to play selected segment"},
      {.name = "Button24", .parent = "Panel4", .kind = Button, .handler = "Button24Click",
       .disabled = true, .hint = "Stop|Click to stop sample playback",
       .icon = "media-playback-stop"},
      {.name = "SigButton", .parent = "Panel4", .kind = Button, .caption = "4/4", .hidden = true},
  };
}

// Walks up the parent links while they name Menu entries and returns true at the first hidden one.
// A Popup entry, or a name the table does not hold such as a panel, ends the walk with false.
// popupSilence's parent Tools1 is a hidden menu, so it counts as hidden. CopySegment1's parent
// Edit4 is visible and its parent PopupMenu1 is a Popup, so that walk ends with false.
bool isHiddenMenu(std::string_view name) {
  // Each step up is a fresh findCommand scan of the whole table.
  const CommandSpec* menu = findCommand(name);
  // Only Menu entries are looked at: a hidden flag on a Popup or on a button does not make
  // anything below it count as hidden here.
  if (!menu || menu->kind != CommandKind::Menu) return false;
  // The hidden flag is tested first, so the walk stops at the first hidden menu. The recursion
  // ends because the parent chains in this table climb without cycles to a name that is not a Menu
  // entry.
  return menu->hidden || isHiddenMenu(menu->parent);
}

}  // namespace

const std::vector<CommandSpec>& mainFormCommands() {
  // A function-local static is initialised on the first call only, and C++ guarantees that happens
  // once even when first calls race. Because the vector is const and never resized, the reference
  // returned here and the pointers from findCommand stay valid for the rest of the program.
  static const std::vector<CommandSpec> commands = buildCommands();
  return commands;
}

// Returns the first entry whose name equals name exactly, case included, or nullptr when none
// does. findCommand("Sig44") yields the checked 4/4 item, while findCommand("Button4") yields
// nullptr, since that entry is spelt button4.
const CommandSpec* findCommand(std::string_view name) {
  const std::vector<CommandSpec>& commands = mainFormCommands();
  // A linear scan in table order, comparing each name in turn until one matches.
  const auto found = std::find_if(commands.begin(), commands.end(),
                                  [&](const CommandSpec& c) { return c.name == name; });
  // &*found turns the iterator into a pointer to the element stored in the static table, not to a
  // copy.
  return found == commands.end() ? nullptr : &*found;
}

// Takes the text before the first '|'. When there is no bar, find returns npos and substr takes
// the whole hint. "Undo|Undo the last operation" gives "Undo", and "Strip silence" gives itself.
// The returned view points into the hint's own characters, so it lives only as long as they do.
std::string_view shortHint(std::string_view hint) { return hint.substr(0, hint.find('|')); }

// Takes the text after the first '|', so any later '|' stays in the long part. Without a bar the
// whole hint serves as both parts, as for the menu items' hints and CButton's. "Crop|Crop region
// defined by locators" gives "Crop region defined by locators". Like shortHint, it returns a view
// into the caller's characters.
std::string_view longHint(std::string_view hint) {
  const size_t bar = hint.find('|');
  // bar + 1 skips the separator itself, so the long part never starts with '|'.
  return bar == std::string_view::npos ? hint : hint.substr(bar + 1);
}

// True for an entry that has both a shortcut and a handler and is either hidden itself or below a
// hidden menu at any depth. Among the entries that set both, only the four ShortCuts items pass:
// Silence1 with Del, Reverse1 with Ins, ShowSensitivity1 with Ctrl+Y and ShowTempo1 with Ctrl+T,
// each under the hidden SnapS menu. Randomise1's Ctrl+A sits under the visible Process1 and is
// refused. Cut1 has Ctrl+X and is hidden, but it sets no handler, so it is refused too.
bool needsShortcutTwin(const CommandSpec& command) {
  // An entry lacking either a shortcut or a handler is refused before any parent lookup runs.
  if (command.shortcut.empty() || command.handler.empty()) return false;
  // The entry's own hidden flag covers a hidden item under a visible menu, and isHiddenMenu covers
  // a visible item under a hidden menu. For toolbar buttons the parent is a panel name that
  // findCommand does not find, so only the button's own hidden flag counts.
  return command.hidden || isHiddenMenu(command.parent);
}

}  // namespace editor
