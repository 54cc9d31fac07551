#pragma once
// What the document's own operations need of the window that shows it: the title, the
// commands, the labels, the player, the cursor timer, the undo file and the Save
// command. The main window implements it; tests install a recording fake. One method per
// step of the operations that touch those things. Every step does nothing by default,
// so a window implements what it shows.

#include <cstdint>
#include <functional>
#include <string>

namespace analysis {

class DocumentHost {
 public:
  virtual ~DocumentHost() = default;

  // ---- Title and settings ----
  virtual std::string caption() const { return {}; }
  virtual void setCaption(const std::string& /*text*/) {}
  virtual bool promptOnClose() const { return false; }

  // ---- The save hand-shake ----
  // Runs the Save command; completion(saved) runs exactly once on the main thread when
  // that save has ended (retries and any Save As included), or at once with false when
  // nothing was started.
  virtual void save(std::function<void(bool saved)> completion) { completion(false); }

  // ---- Commands, labels and controls (control names of the command table) ----
  virtual void setCommandEnabled(const std::string& /*name*/, bool /*enabled*/) {}
  virtual void setCommandChecked(const std::string& /*name*/, bool /*checked*/) {}
  virtual void setCommandVisible(const std::string& /*name*/, bool /*visible*/) {}
  virtual void setUndoCaption(const std::string& /*text*/) {}
  virtual std::string undoCaption() const { return {}; }
  // Whether a command's item is enabled, as it was last set (hidden or not).
  virtual bool commandEnabled(const std::string& /*name*/) const { return false; }
  virtual void setPluginVisible(bool /*visible*/) {}
  virtual void setStatusText(int /*panel*/, const std::string& /*text*/) {}
  // Status panel 1 takes the sample's format ("16 Bit / 44100 hz mono").
  virtual void ShowFormatStatus() {}
  virtual void setSensitivitySlider(int /*position*/, bool /*enabled*/) {}
  virtual void setSensitivityLabel(const std::string& /*text*/) {}
  virtual void setTempoLabel(const std::string& /*text*/) {}
  virtual void setBarsAndBeats(int /*bars*/, int /*beats*/) {}
  virtual void UpdateTempo() {}
  virtual void refreshFileMenu() {}
  // The commands that need a sample enabled, Undo and Zoom To Segment off.
  virtual void EnableCommands() {}
  virtual void refreshRecentFiles() {}
  virtual void placeLocatorButtonsAtViewEnds() {}
  virtual void placeLeftLocatorButtonAtViewStart() {}
  virtual void setSelectedSegmentViewVisible(bool /*visible*/) {}
  virtual void setWaveformViewEnabled(bool /*enabled*/) {}
  virtual void showHourglass() {}
  virtual void restoreCursor() {}
  // The waveform takes the cursor `shown` names (the mouse model's ShownCursor).
  virtual void showWaveformCursor(int16_t /*shown*/) {}
  virtual void processPendingMessages() {}

  // ---- Sensitivity slider, bars and beats ----
  // The slider's position (0..65535); setting it here does not run TrackBar1Change.
  virtual int sensitivityPosition() const { return 0; }
  virtual void setSensitivityPosition(int /*position*/) {}
  // The captions of edit1 (bars) and edit2 (beats).
  virtual std::string barsCaption() const { return {}; }
  virtual std::string beatsCaption() const { return {}; }
  virtual void setBarsCaption(const std::string& /*text*/) {}
  virtual void setBeatsCaption(const std::string& /*text*/) {}
  // UpDown1 and UpDown2 (0..32767).
  virtual int barsUpDown() const { return 0; }
  virtual int beatsUpDown() const { return 0; }
  virtual void setBarsUpDown(int /*position*/) {}
  virtual void setBeatsUpDown(int /*position*/) {}
  virtual bool commandChecked(const std::string& /*name*/) const { return false; }
  virtual std::string statusText(int /*panel*/) const { return {}; }

  // ---- Busy state and the analysis's window steps ----
  virtual void SetBusy() {}
  virtual void ClearBusy() {}
  virtual void RenderWave() {}
  // LR2Click with the play button as Sender: merges the channels' points, no relayout.
  virtual void LR2ClickFromPlayButton() {}
  // The locator buttons released: the locators are taken from them, the tempo recomputed.
  virtual void Button21MouseUp() {}
  virtual void Button19MouseUp() {}

  // ---- Waveform pictures ----
  // Cuts the off-screen images to one column as high as the view and fills the background.
  virtual void resetWaveImages() {}
  virtual void paintWaveform() {}
  virtual void relayoutWorkArea() {}
  // The pop-up's "whole sample" zoom.
  virtual void PopUp11Click() {}
  // The segment bars under the waveform and over it drawn again.
  virtual void drawBarStrips() {}

  // ---- Player and play-cursor timer ----
  virtual void setChannelVolume(int /*channels*/) {}
  virtual void stopPlayback() {}
  // The player's queued buffers read again after an edit in place; playing goes on.
  virtual void reloadPlayer() {}
  virtual void closePlayer() {}
  virtual void setPlayerFormat(unsigned /*rate*/, unsigned /*channels*/) {}
  virtual void openPlayer() {}
  virtual void stopCursorTimer() {}
  virtual void setCursorTimerInterval(int /*ms*/) {}

  // ---- Undo file ----
  virtual void truncateUndoFile() {}

  // ---- Loading ----
  // The setting "Default to 1 bar on loading".
  virtual bool defaultOneBar() const { return false; }
  // The plug-in host library could not be loaded, so its menus stay hidden.
  virtual bool pluginsUnavailable() const { return false; }
  virtual bool playerOpen() const { return false; }
  // The play, loop and selected buttons come up.
  virtual void releasePlayButtons() {}
  // The Select tool's button is clicked.
  virtual void selectSelectTool() {}
  // The waveform picture: background and the zero line only.
  virtual void blankWaveImage() {}
  // The screen column under the play cursor drawn again from the picture.
  virtual void restoreCursorColumn() {}
};

// The host the document operations talk to; the program installs its main window.
void installDocumentHost(DocumentHost* host);
DocumentHost& documentHost();

}  // namespace analysis
