#pragma once
// The main window's remembered settings, kept here as plain variables until the window
// and the dialogs that own them exist: the Config key is read into them at start and
// written from them at close. The window copies ticks, reopen entries and player values
// between these and its controls. A fresh Settings holds the create handler's start
// values; everything it does not name starts at zero, false or empty.

#include <array>
#include <cstdint>
#include <string>

#include "editor/ConfigCodecs.h"

namespace editor {

// What Soundcard Control Panel and Edit externally say with their program setting empty.
inline constexpr const char* kNoProgramSet = "No program set - choose one in Preferences";

// Positions in WaveColours, in the order of the Preferences list.
enum WaveColour {
  BackgroundColour,
  ZeroLineColour,
  WaveformColour,
  CutLineColour,
  DisabledChannelColour,
  SegmentBarColour,
  SelectedSegmentColour,
  RegionBarColour,
  RegionColour,
  WaveColourCount
};

using WaveColourTable = std::array<TColor, WaveColourCount>;

inline constexpr WaveColourTable kStartWaveColours{0x804000, 0x000000, 0x0080FF,
                                                   0x0000FF, 0x808080, 0x804000,
                                                   0xC08000, 0xA04000, 0x0080FF};

constexpr int kRecentFileCount = 4;

struct Settings {
  // ---- Dialog folders: as stored; a dialog opens in existingFolder() of one (Folders.h) ----
  std::string OpenFolder;       // the open dialog window's first folder
  std::string SaveFolder;       // WAV and AIFF save dialog
  std::string SoundBankFolder;  // sound bank save dialog
  std::string MidiFolder;       // MIDI template save dialog
  std::string TrackFolder;      // track file save dialog
  std::string OpenPointFolder;  // point-file open dialog OpenBLVD
  std::string SavePointFolder;  // point-file save dialog saveblvd

  // ---- Colours ----
  WaveColourTable WaveColours = kStartWaveColours;

  // ---- Lists and numbers ----
  // The paths of the reopen entries SubOpenItem1..4 (their data, not their captions).
  std::array<std::string, kRecentFileCount> RecentFiles;
  // The programs Soundcard Control Panel and Edit externally start; empty: none.
  std::string ControlPanelPath;
  std::string EditorPath;
  int32_t SDSOff = 0;  // read and written back; nothing uses it
  int32_t WindowHeight = 0;
  int32_t WindowWidth = 0;
  int32_t WindowLeft = 0;
  int32_t WindowTop = 0;
  uint8_t SavedWindowState = 0;  // 0 normal, 1 minimised, 2 maximised
  int32_t MidiChannel = 0;       // the profile manager's channel control
  int32_t RememberedMidiOutput = 0;  // the profile manager's kept output position (Did)
  int32_t StripThreshold = 0;
  int32_t StripGap = 0;
  int32_t LastProfileIndex = 0;
  int32_t DeviceID = 0;  // the player's device as laid out; the setting may make it -1

  // ---- Flags and player values ----
  uint8_t BufferSeconds = 4;  // the player's own start values
  uint8_t BufferCount = 6;
  bool Maximised = false;  // read: start maximised; written: maximised at close
  bool ShowSampleIcons = true;
  bool ShowLockIcons = true;
  bool ShowSegmentBar = true;  // tick of SelectionBar1
  bool ShowRegionBar = true;   // tick of Regionbar1
  bool ShowDisabledIcons = true;
  bool SaveFilterEnable = false;
  bool ShowLegends = false;
  bool DefaultOneBar = false;
  bool PromptOnClose = false;
  bool OpenDialogAtStart = false;
  bool OldRightMouse = false;
  bool PanelAtTop = false;  // tick of the hidden mnuPpanel "Work from top"
  // EnableUndo as stored, kept for the close when no undo file could be made and
  // UndoEnabled had to stay off.
  bool StoredEnableUndo = false;

  // ---- Written at close, never read ----
  int32_t MidiInputPosition = 0;   // the profile manager's MIDI input list (MinID)
  int32_t MidiOutputPosition = 0;  // its MIDI output list (MoutID)
  bool AutoPlay = true;            // the open dialog window's "Auto Play" box
};

// The one instance the main window and the other windows share.
extern Settings settings;

}  // namespace editor
