#pragma once
// A DocumentHost that records every step asked of it, in order, as "name(args)".

#include <functional>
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
  void setPluginVisible(bool visible) override;
  void setStatusText(int panel, const std::string& text) override;
  void setSensitivitySlider(int position, bool enabled) override;
  void setSensitivityLabel(const std::string& text) override;
  void setTempoLabel(const std::string& text) override;
  void setBarsAndBeats(int bars, int beats) override;
  void UpdateTempo() override;
  void refreshFileMenu() override;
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
  void setChannelVolume(int channels) override;
  void stopPlayback() override;
  void closePlayer() override;
  void setPlayerFormat(unsigned rate, unsigned channels) override;
  void openPlayer() override;
  void stopCursorTimer() override;
  void setCursorTimerInterval(int ms) override;
  void truncateUndoFile() override;

  void save(std::function<void(bool saved)> completion) override;

  std::vector<std::string>& calls() { return calls_; }
  bool recorded(const std::string& call) const;
  // The completion of the last save() asked; the test decides when and how it ends.
  void finishSave(bool saved);
  bool saveRunning() const { return bool(pendingSave_); }

  std::string caption_ = "Brackenloop";
  bool promptOnClose_ = true;

 private:
  mutable std::vector<std::string> calls_;
  std::function<void(bool)> pendingSave_;
};

}  // namespace testing_support
