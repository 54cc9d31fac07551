#pragma once
// A DocumentHost that records every step asked of it, in order, as "name(args)".

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "analysis/DocumentHost.h"

namespace testing_support {

class RecordingHost : public analysis::DocumentHost {
 public:
  std::string caption() const override;
  void setCaption(const std::string& text) override;
  bool promptOnClose() const override;
  void setCommandEnabled(const std::string& name, bool enabled) override;
  void setCommandChecked(const std::string& name, bool checked) override;
  void setCommandVisible(const std::string& name, bool visible) override;
  void setUndoCaption(const std::string& text) override;
  std::string undoCaption() const override { return undoCaption_; }
  bool commandEnabled(const std::string& name) const override;
  void setPluginVisible(bool visible) override;
  void setStatusText(int panel, const std::string& text) override;
  void ShowFormatStatus() override;
  void setSensitivitySlider(int position, bool enabled) override;
  void setSensitivityLabel(const std::string& text) override;
  void setTempoLabel(const std::string& text) override;
  void setBarsAndBeats(int bars, int beats) override;
  void UpdateTempo() override;
  void refreshFileMenu() override;
  void EnableCommands() override;
  void refreshRecentFiles() override;
  void placeLocatorButtonsAtViewEnds() override;
  void placeLeftLocatorButtonAtViewStart() override;
  void setSelectedSegmentViewVisible(bool visible) override;
  void setWaveformViewEnabled(bool enabled) override;
  void showHourglass() override;
  void restoreCursor() override;
  void processPendingMessages() override;
  void resetWaveImages() override;
  void paintWaveform() override;
  void relayoutWorkArea() override;
  void PopUp11Click() override;
  void drawBarStrips() override;
  void setChannelVolume(int channels) override;
  void stopPlayback() override;
  void reloadPlayer() override;
  void closePlayer() override;
  void setPlayerFormat(unsigned rate, unsigned channels) override;
  void openPlayer() override;
  void stopCursorTimer() override;
  void setCursorTimerInterval(int ms) override;
  void truncateUndoFile() override;
  int sensitivityPosition() const override { return sliderPosition_; }
  void setSensitivityPosition(int position) override;
  std::string barsCaption() const override { return barsCaption_; }
  std::string beatsCaption() const override { return beatsCaption_; }
  void setBarsCaption(const std::string& text) override;
  void setBeatsCaption(const std::string& text) override;
  int barsUpDown() const override { return barsUpDown_; }
  int beatsUpDown() const override { return beatsUpDown_; }
  void setBarsUpDown(int position) override;
  void setBeatsUpDown(int position) override;
  bool commandChecked(const std::string& name) const override;
  std::string statusText(int panel) const override;
  void SetBusy() override;
  void ClearBusy() override;
  void RenderWave() override;
  void LR2ClickFromPlayButton() override;
  void Button21MouseUp() override;
  void Button19MouseUp() override;
  bool defaultOneBar() const override { return defaultOneBar_; }
  bool pluginsUnavailable() const override { return pluginsUnavailable_; }
  bool playerOpen() const override { return playerOpen_; }
  void releasePlayButtons() override;
  void selectSelectTool() override;
  void blankWaveImage() override;
  void restoreCursorColumn() override;

  void save(std::function<void(bool saved)> completion) override;

  std::vector<std::string>& calls() { return calls_; }
  const std::vector<std::string>& calls() const { return calls_; }
  bool recorded(const std::string& call) const;
  int count(const std::string& call) const;
  // Whether the calls so far last enabled (1) or disabled (0) the item, -1 neither.
  int lastEnabled(const std::string& name) const;
  // The completion of the last save() asked; the test decides when and how it ends.
  void finishSave(bool saved);
  bool saveRunning() const { return bool(pendingSave_); }

  std::string caption_ = "Brackenloop";
  bool promptOnClose_ = true;
  // What the getters give; the setters above change it as the window's controls would.
  int sliderPosition_ = 0;
  std::string barsCaption_ = "1";
  std::string beatsCaption_ = "0";
  int barsUpDown_ = 1;
  int beatsUpDown_ = 0;
  std::map<std::string, bool> checked_;
  // Follows setCommandEnabled; a name never set reads as disabled.
  std::map<std::string, bool> enabled_;
  std::string undoCaption_ = "&Undo";
  std::map<int, std::string> status_;
  bool defaultOneBar_ = false;
  bool pluginsUnavailable_ = false;
  // Follows openPlayer() and closePlayer(), as the player's device would.
  bool playerOpen_ = false;
  // Run after the step is recorded: a test changes the world at that moment (a file cut
  // while the device closes, the analysis a paint starts).
  std::function<void()> onClosePlayer;
  std::function<void()> onPaintWaveform;

 private:
  mutable std::vector<std::string> calls_;
  std::function<void(bool)> pendingSave_;
};

}  // namespace testing_support
