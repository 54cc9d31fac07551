#include "analysis/DocumentResets.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "analysis/Document.h"
#include "analysis/DocumentHost.h"
#include "analysis/PointsUndo.h"
#include "platform/Dialogs.h"

namespace analysis {

using namespace doc;

namespace {

constexpr const char* kTitle = "Brackenloop";

// Commands that need a document, off once it is closed.
constexpr const char* kDocumentCommands[] = {
    "mnuLockAll",      "mnuUnlockAll",   "Adjustsamplerate1", "Convert1",
    "Editexternally1", "StripSilence1",  "Recut1",            "Cuttosixteenths1",
    "Randomise1",      "Randomise2",     "Bitreduction1",     "Normalise1",
    "Invert1",         "Saveitem",       "SaveAsitem",        "SaveSelectItem",
    "SaveRegionItem",  "SplitMenuItem",  "SaveMidMenuItem",   "SaveSFItem",
    "SaveTrackItem",   "SaveSFM",        "SaveWaveB",         "SaveMidB",
    "SaveSFB",         "SaveSFMB",       "CropRegion1",       "mnuCopyAll",
    "mnuPasteAllKeep", "SavePoint",      "OpenPoint",         "Button19",
    "Button21",        "Button3",        "Button20",          "Button24",
    "PopUpSave",       "PopupZin",       "PopUpZout",         "PopUp11",
    "PopUpZts",        "popupSilence",   "PopupRev",          "CopySegment1",
    "PasteIntoSegment2",
};

// The selection, the view and the locators of a stream with nothing in it.
void clearRangeState() {
  SampleSize = 0;
  LeftLocator = RightLocator = 0;
  ViewStart = ViewEnd = ViewLength = 0;
  ZoomFactor = 1.0;
  SelectedStart = SelectedEnd = 0;
}

void setDefaultSelection() {
  SegmentPoints[0].Position = 0;
  SelectedIndex = 1;
  SelectedIndexSaved = 0;
}

// No loop, no guide line, and pictures and zoom as for a fresh view.
void resetView() {
  LoopPlaying = false;
  DragLineShown = false;
  documentHost().resetWaveImages();
  ZoomFactor = 1.0;
  PlayCursorX = 0;
}

void emptyStreamAndView() {
  SampleStream.clear();
  resetView();
}

void setChannelItems(bool enabled) {
  DocumentHost& host = documentHost();
  for (const char* item : {"LeftChannel", "RightChannel"}) {
    host.setCommandChecked(item, true);
    host.setCommandEnabled(item, enabled);
  }
}

// The undo copy belongs to the document that goes: emptied, and nothing left to undo.
void forgetUndo() {
  DocumentHost& host = documentHost();
  host.setUndoCaption("&Undo");
  UndoSize = 0;
  host.truncateUndoFile();
  leaveNothingToUndo(host);
}

// Steps 4 to 12 of the close: everything after the save question.
void closeDocument() {
  DocumentHost& host = documentHost();
  if (!HasFile()) return;

  host.setChannelVolume(3);
  const int last = std::min<int>(FoundCount + 1, kPointSlots - 1);
  for (int i = 0; i <= last; ++i) {
    FoundPoints[i].Enabled = 0;
    FoundPoints[i].Locked = 0;
  }

  forgetUndo();
  host.setCommandEnabled("mnuPasteNew", false);

  host.setStatusText(1, "No File Loaded");

  for (const char* name : kDocumentCommands) host.setCommandEnabled(name, false);
  setChannelItems(false);
  host.setPluginVisible(false);
  host.setCommandEnabled("PopUpPlay", true);
  host.setCommandEnabled("RevertItem", true);
  host.setSensitivitySlider(0, false);
  host.setSensitivityLabel("0%");

  DragLineShown = false;
  SelectedIndex = 1;
  FileLoaded = false;
  FoundCount = 0;
  clearFoundOverflow();
  StopAndClosePlayer();
  SegmentSelected = false;
  SegmentCount = 0;

  CurrentFile.clear();
  host.refreshFileMenu();
  // Reading the sample file with no name does nothing, so that step is left out.

  host.placeLocatorButtonsAtViewEnds();
  host.refreshRecentFiles();

  SampleStream.clear();
  // Readers trust these after the stream is emptied.
  clearRangeState();
  WaveDirty = true;
  host.paintWaveform();
  host.setCaption(kTitle);
  host.setTempoLabel("0.0 BPM");
}

}  // namespace

bool HasFile() { return !CurrentFile.empty(); }

void StopAndClosePlayer() {
  DocumentHost& host = documentHost();
  host.stopPlayback();
  LoopPlaying = false;
  host.stopCursorTimer();
  CursorRunning = false;
  host.setCursorTimerInterval(5);
  host.closePlayer();
}

void SetCurrentFile(const std::string& path) {
  CurrentFile = path;
  documentHost().refreshFileMenu();
}

std::string documentTitle(bool modified) {
  const std::string name = std::filesystem::path(CurrentFile).filename().string();
  return name + (modified ? "* - " : " - ") + kTitle;
}

bool HasModifiedMark(const std::string& caption) {
  static const std::string mark = std::string("* - ") + kTitle;
  return caption.size() >= mark.size() &&
         caption.compare(caption.size() - mark.size(), mark.size(), mark) == 0;
}

void CloseFile(std::function<void(bool closed)> done) {
  auto finish = [done = std::move(done)](bool closed) {
    if (done) done(closed);
  };
  DocumentHost& host = documentHost();
  if (!(FileLoaded && HasModifiedMark(host.caption()) && host.promptOnClose())) {
    closeDocument();
    finish(true);
    return;
  }

  const platform::BoxButton answer = platform::messageBox(
      platform::BoxIcon::None, "Save changes to " + CurrentFile + "?",
      {platform::BoxButton::Yes, platform::BoxButton::No, platform::BoxButton::Cancel},
      "Current File Not Saved");
  if (answer == platform::BoxButton::Cancel) {
    finish(false);
    return;
  }
  if (answer == platform::BoxButton::Yes) {
    // The stream must outlive the save thread that reads it: close from the completion.
    // A failed save keeps the document, or the edit would be lost.
    host.save([finish](bool saved) {
      if (saved) closeDocument();
      finish(saved);
    });
    return;
  }
  closeDocument();
  finish(true);
}

// Every new document comes this way (a load, a paste into no file, a received sample),
// often after its close found no file to close: so the undo is forgotten here as well.
void ResetToFile(const std::string& path, std::function<void(bool reset)> done) {
  CloseFile([path, done = std::move(done)](bool closed) {
    if (closed) {
      forgetUndo();
      SetCurrentFile(path);
    }
    if (done) done(closed);
  });
}

void ResetDocument() {
  SampleStream.clear();
  ResetDocumentKeepingAudio();
}

void ResetDocumentKeepingAudio() {
  SelectedChannel = 1;
  SelectedStart = 0;
  SelectedEnd = 0;

  AnalysisSettings = TAnalysisSettings{};

  setDefaultSelection();
  resetView();
  clearFoundOverflow();

  ResetToFile(PendingFileName);
}

void NewEmptyDocument() {
  DocumentHost& host = documentHost();
  PasteIntoNew = true;
  host.showHourglass();
  StereoLinked = false;
  SelectedChannel = 1;

  for (const char* name :
       {"mnuPasteNew", "mnuLockAll", "mnuUnlockAll", "Convert1", "Adjustsamplerate1",
        "Editexternally1", "StripSilence1", "PopUpSave", "Recut1", "Cuttosixteenths1",
        "Randomise1", "Randomise2", "Bitreduction1", "Normalise1", "Invert1"})
    host.setCommandEnabled(name, true);
  host.setPluginVisible(true);

  AnalysisSettings = TAnalysisSettings{};
  AnalysisSettings.prevdiv = 2.96;  // the hit finder sets 2.9 again before it uses it
  setDefaultSelection();
  Threshold = 256;

  host.processPendingMessages();
  WaveDirty = true;
  host.paintWaveform();

  for (const char* name :
       {"mnuCopyAll", "CropRegion1", "mnuPasteAllKeep", "Button19", "Button21",
        "SpeedButton1", "SpeedButton2", "SpeedButton3", "spdis", "bzoom", "breverse", "bcopy",
        "bsseg", "SaveWaveB", "SaveMidB", "SaveSFB", "SaveSFMB", "PopUpPlay", "PopUpSave",
        "PopupZin", "PopUpZout", "PopUp11", "popupSilence", "PopupRev", "CopySegment1",
        "PasteIntoSegment2"})
    host.setCommandEnabled(name, true);
  host.setCommandEnabled("PopUpZts", false);
  host.setSensitivitySlider(0, true);
  emptyStreamAndView();

  for (const char* name : {"SaveSelectItem", "SaveRegionItem", "SaveMidMenuItem",
                           "SaveSFItem", "SaveSFM"})
    host.setCommandEnabled(name, true);
  // No document is open, so this asks nothing and ends at once.
  ResetToFile("Untitled");
  for (const char* name : {"SplitMenuItem", "Saveitem", "SaveAsitem"})
    host.setCommandEnabled(name, true);

  // One counted point at 0 and the end sentinel after it; Channel is a divisor.
  FoundPoints[0] = TPointRecord{};
  FoundPoints[1] = TPointRecord{0, 0, 0, 0, 1, 0};
  FoundPoints[2] = TPointRecord{2, 0, 0, 0, 0, 0};
  SegmentPoints[0] = FoundPoints[0];
  SegmentPoints[1] = FoundPoints[1];
  SegmentPoints[2] = FoundPoints[2];
  SegmentCount = 1;
  FoundCount = 1;
  clearFoundOverflow();
  host.setSensitivityLabel("0%");
  host.placeLocatorButtonsAtViewEnds();
  host.setSensitivitySlider(0, true);
  Threshold = 65536;

  SampleChannels = 1;
  SampleRate = 44100;
  SampleBits = 16;
  host.setSelectedSegmentViewVisible(false);
  host.setCommandVisible("CButton", false);
  FirstChannel = 1;
  LastChannel = 1;
  setChannelItems(false);

  SampleSize = 2;
  const uint8_t silence[2] = {0, 0};
  SampleStream.writeAt(0, silence, 2);
  LeftLocator = 0;
  RightLocator = 2;
  ViewStart = 0;
  ViewEnd = 2;
  ViewLength = 2;

  host.setPlayerFormat(SampleRate, SampleChannels);
  UndoChannels = uint8_t(SampleChannels);
  UndoRate = SampleRate;
  host.openPlayer();
  host.setChannelVolume(3);

  host.setBarsAndBeats(1, 0);
  host.UpdateTempo();

  DisabledIconHover = false;
  LockIconHover = false;
  AnalysisPending = true;
  host.placeLeftLocatorButtonAtViewStart();
  AddLineX = -1;
  for (const char* name : {"Button3", "Button20", "Button24"}) host.setCommandEnabled(name, true);
  host.setCommandEnabled("SaveRegionItem", true);
  host.setWaveformViewEnabled(true);
  FileLoaded = true;
  host.relayoutWorkArea();
  host.restoreCursor();
}

}  // namespace analysis
