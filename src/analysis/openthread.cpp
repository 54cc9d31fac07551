/*
 * Loads a sample file through ordered steps, each run on the main thread. PrepareLoad adds the
 * file to the recent list and, if a document is open, tears its state down and disables the
 * document commands. ResetDocument and ReadFile bring in the new data. ShowFileInfo and
 * EnableEditor then set the title, status, channels, view and commands. A read that throws ends
 * the sequence with the document closed. A file whose data is shorter than declared still loads
 * and is reported afterwards. ShowFileInfo, EnableEditor and SetLoadedChannels are also free
 * functions for audio loaded by other means.
 */
#include "analysis/openthread.h"

#include <algorithm>
#include <string>

#include "analysis/Document.h"
#include "analysis/DocumentHost.h"
#include "analysis/DocumentResets.h"
#include "analysis/LoadQuestions.h"
#include "analysis/RecentFiles.h"
#include "analysis/Tempo.h"
#include "analysis/WavParser.h"
#include "platform/Dialogs.h"

namespace analysis {

using namespace doc;

namespace {

// Off while the old document goes: what needs a document, a selection or a saved file.
constexpr const char* kOffWhileLoading[] = {
    "Saveitem",        "SaveAsitem", "SaveSelectItem", "SaveRegionItem", "SplitMenuItem",
    "SaveMidMenuItem", "SaveSFItem", "SaveTrackItem",  "SaveSFM",        "SaveWaveB",
    "SaveMidB",        "SaveSFB",    "SaveSFMB",       "Button19",       "Button21",
    "Button3",         "Button20",   "Button24",       "FileCloseItem",  "SavePoint",
    "OpenPoint",       "RevertItem", "PopUpSave",      "PopupZin",       "PopUpZout",
    "PopUpZts",        "PopUp11",    "PopupRev",       "popupSilence",   "PasteIntoSegment2",
    "CopySegment1",
};

// On once the new document is in. Undo, Zoom To Segment, Save Selected Segment and Save
// (which depends on the file) are left to others.
constexpr const char* kOnWhenLoaded[] = {
    "SaveSFItem",    "SaveMidMenuItem",   "SaveTrackItem",   "SaveRegionItem", "SaveSFM",
    "Button19",      "Button21",          "SaveWaveB",       "SpeedButton17",  "SpeedButton18",
    "SpeedButton19", "chopbut",           "SaveMidB",        "SaveSFB",        "SaveSFMB",
    "PopUp11",       "PopupZin",          "PopUpZout",       "PopUpPlay",      "PasteIntoSegment2",
    "CopySegment1",  "PopupRev",          "popupSilence",    "mnuCopyAll",     "Editexternally1",
    "StripSilence1", "CropRegion1",       "mnuPasteAllKeep", "mnuPasteNew",    "mnuLockAll",
    "Convert1",      "Adjustsamplerate1", "PopUpSave",       "Recut1",         "Cuttosixteenths1",
    "Randomise1",    "Randomise2",        "Bitreduction1",   "Normalise1",     "Invert1",
    "mnuUnlockAll",  "SplitMenuItem",     "FileCloseItem",   "SavePoint",      "OpenPoint",
    "RevertItem",
};

std::string formatStatus() {
  // For example, 16 bits at 44100 gives "16 Bit / 44100 hz".
  return std::to_string(SampleBits) + " Bit / " + std::to_string(SampleRate) + " hz";
}

void clearFoundPoints() {
  // Clears slots 0 through FoundCount + 1, clamped to the table. For example, a FoundCount of 10
  // clears slots 0 to 11, and a negative count still clears slot 0.
  const int last = std::clamp<int>(FoundCount + 1, 0, kPointSlots - 1);
  for (int i = 0; i <= last; ++i) {
    FoundPoints[i].Position = 0;
    FoundPoints[i].Enabled = 0;
    FoundPoints[i].Locked = 0;
  }
}

void showWholeSample() {
  // Both locators and the view span the whole sample, from 0 to SampleSize.
  LeftLocator = 0;
  RightLocator = SampleSize;
  ViewStart = 0;
  ViewEnd = SampleSize;
  ViewLength = SampleSize;
}

}  // namespace

void SetLoadedChannels() {
  DocumentHost& host = documentHost();
  // Any channel count other than 1 is treated as stereo.
  const bool stereo = SampleChannels != 1;
  host.setStatusText(1, formatStatus() + (stereo ? " stereo" : " mono"));
  if (!stereo) host.setSelectedSegmentViewVisible(false);
  host.setCommandVisible("CButton", stereo);
  FirstChannel = 1;
  LastChannel = 1;
  StereoLinked = stereo;
  for (const char* item : {"LeftChannel", "RightChannel"}) {
    host.setCommandChecked(item, true);
    host.setCommandEnabled(item, stereo);
  }
}

void ttload::execute() {
  // Each synchronize runs its step on the main thread in this order, and readFailed_ is tested
  // only after ReadFile's step has returned.
  synchronize([this] { PrepareLoad(); });
  synchronize([this] { ResetDocument(); });
  synchronize([this] { ReadFile(); });
  if (readFailed_) return;
  synchronize([this] { ShowFileInfo(); });
  synchronize([this] { EnableEditor(); });
  // Once the document is open: what is there loads, but the user must know it is not all.
  if (extent_.incomplete()) synchronize([this] { TellIncomplete(); });
}

void ttload::PrepareLoad() {
  DocumentHost& host = documentHost();
  AddRecentFile(PendingFileName);
  // With no document open there is nothing to tear down, and only the recent list changes.
  if (!FileLoaded) return;

  FileLoaded = false;
  // This must run before FoundCount is zeroed below, because the number of slots it clears comes
  // from FoundCount.
  clearFoundPoints();

  host.releasePlayButtons();
  host.setWaveformViewEnabled(false);
  UndoSize = 0;
  UndoFileBytes = platform::RawBytes();
  host.truncateUndoFile();
  DragLineShown = false;
  SelectedIndex = 1;

  FoundCount = 0;
  host.setSensitivitySlider(0, false);
  StopAndClosePlayer();

  SegmentSelected = false;
  host.selectSelectTool();
  SegmentCount = 0;

  for (const char* name : kOffWhileLoading) host.setCommandEnabled(name, false);
  // PopUpPlay stays enabled through the load, even though the list above disables other commands.
  host.setCommandEnabled("PopUpPlay", true);
  host.setUndoCaption("&Undo");
  CurrentFile.clear();
  host.restoreCursorColumn();
}

void ttload::ResetDocument() { analysis::ResetDocument(); }

// A file that passed the check can still change before it is read. Then the document
// is closed, so the window is never left disabled with half a document.
void ttload::ReadFile() {
  try {
    extent_ = ReadSampleFile();
    return;
  } catch (...) {
  }
  // Setting this flag makes execute skip the info and enable steps. The busy state is cleared here
  // because the load ends at this step.
  readFailed_ = true;
  askLoadQuestion(platform::BoxIcon::Error, kUnableToLoad);
  CloseFile();  // FileLoaded is 0, so it asks nothing
  documentHost().ClearBusy();
  Busy = false;
}

void ttload::ShowFileInfo() { analysis::ShowFileInfo(false); }

// A setting chooses whether a new sample starts as 1 bar or 0 bars.
void ttload::EnableEditor() { analysis::EnableEditor(documentHost().defaultOneBar() ? 1 : 0); }

void ttload::TellIncomplete() {
  askLoadQuestion(platform::BoxIcon::Warning,
                  incompleteFileText(extent_.present, extent_.declared));
}

void ShowFileInfo(bool modified) {
  DocumentHost& host = documentHost();
  host.setCaption(documentTitle(modified));
  host.setStatusText(1, formatStatus());
}

void EnableEditor(int bars) {
  DocumentHost& host = documentHost();
  for (const char* name : kOnWhenLoaded) host.setCommandEnabled(name, true);
  host.setPluginVisible(!host.pluginsUnavailable());
  // Save and Save As sit outside the list: Save is enabled only for a file that is not read-only,
  // and Save As always.
  host.setCommandEnabled("Saveitem", !FileReadOnly);
  host.setCommandEnabled("SaveAsitem", true);

  SegmentCount = 0;
  host.setSensitivityLabel("0%");
  host.placeLocatorButtonsAtViewEnds();
  host.setSensitivitySlider(0, true);
  Threshold = 65536;

  SetLoadedChannels();
  showWholeSample();

  // The player gets the new format here, before openPlayer at the end opens it. The undo state
  // records the same channels and rate.
  host.setPlayerFormat(SampleRate, SampleChannels);
  UndoChannels = uint8_t(SampleChannels);
  UndoRate = SampleRate;

  host.setBarsAndBeats(bars, 0);
  UpdateTempo();

  DisabledIconHover = false;
  LockIconHover = false;
  // The locator buttons are placed again now that showWholeSample has reset the view span.
  host.placeLocatorButtonsAtViewEnds();
  host.setCommandVisible("Button19", true);
  host.setCommandVisible("Button21", true);
  AddLineX = -1;
  for (const char* name : {"Button3", "Button20", "Button24"}) host.setCommandEnabled(name, true);
  host.setWaveformViewEnabled(true);

  // FileLoaded becomes true only after every command and view is ready. Then the paint below sees
  // AnalysisPending.
  FileLoaded = true;
  WaveDirty = true;
  AnalysisPending = true;
  // The paint sees AnalysisPending and starts the hit finder.
  host.paintWaveform();

  host.relayoutWorkArea();
  host.openPlayer();
  host.setChannelVolume(3);
}

}  // namespace analysis
