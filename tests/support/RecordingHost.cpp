/*
 * Stands in for the window host: each call appends "name(args)" to calls_, and some also keep the
 * value so the getters answer as the window would. Tests query the log with recorded, count and
 * lastEnabled. Saving is split in two: save keeps the completion and finishSave runs it later.
 * onPaintWaveform and onClosePlayer let a test act inside those calls.
 */
#include "support/RecordingHost.h"

#include <algorithm>

#include "analysis/Document.h"
#include "analysis/FocusReload.h"

namespace testing_support {

namespace {
// These fix how each argument is written, bools as 1 or 0, so a test can write
// "setCommandEnabled(Save,1)" by hand.
std::string show(const std::string& s) { return s; }
std::string show(bool b) { return b ? "1" : "0"; }
std::string show(int v) { return std::to_string(v); }
std::string show(unsigned v) { return std::to_string(v); }
}  // namespace

bool RecordingHost::recorded(const std::string& call) const {
  return std::find(calls_.begin(), calls_.end(), call) != calls_.end();
}

int RecordingHost::count(const std::string& call) const {
  return int(std::count(calls_.begin(), calls_.end(), call));
}

// Scans the whole log and the last match wins: ",1" then ",0" gives 0; -1 means the command was
// never set.
int RecordingHost::lastEnabled(const std::string& name) const {
  int state = -1;
  for (const std::string& call : calls_) {
    if (call == "setCommandEnabled(" + name + ",1)") state = 1;
    if (call == "setCommandEnabled(" + name + ",0)") state = 0;
  }
  return state;
}

// Nothing completes here; a second save before finishSave replaces the kept completion.
void RecordingHost::save(std::function<void(bool saved)> completion) {
  calls_.push_back("save");
  pendingSave_ = std::move(completion);
}

void RecordingHost::finishSave(bool saved) {
  // The completion is moved out and cleared before it runs, so it can start another save without
  // losing the new one; "saveEnded" goes into the log before the completion's own calls.
  auto completion = std::move(pendingSave_);
  pendingSave_ = nullptr;
  calls_.push_back(saved ? "saveEnded(1)" : "saveEnded(0)");
  if (completion) completion(saved);
}

std::string RecordingHost::caption() const {
  return caption_;
}

void RecordingHost::setCaption(const std::string& text) {
  calls_.push_back("setCaption(" + show(text) + ")");
  caption_ = text;
}

bool RecordingHost::promptOnClose() const {
  return promptOnClose_;
}

void RecordingHost::setCommandEnabled(const std::string& name, bool enabled) {
  calls_.push_back("setCommandEnabled(" + show(name) + "," + show(enabled) + ")");
  enabled_[name] = enabled;
}

bool RecordingHost::commandEnabled(const std::string& name) const {
  const auto found = enabled_.find(name);
  // A command never set reads as disabled.
  return found != enabled_.end() && found->second;
}

void RecordingHost::setCommandChecked(const std::string& name, bool checked) {
  calls_.push_back("setCommandChecked(" + show(name) + "," + show(checked) + ")");
  checked_[name] = checked;
}

void RecordingHost::setCommandVisible(const std::string& name, bool visible) {
  // Visibility is only logged; no getter reads it back.
  calls_.push_back("setCommandVisible(" + show(name) + "," + show(visible) + ")");
}

void RecordingHost::setUndoCaption(const std::string& text) {
  calls_.push_back("setUndoCaption(" + show(text) + ")");
  undoCaption_ = text;
}

void RecordingHost::setPluginVisible(bool visible) {
  calls_.push_back("setPluginVisible(" + show(visible) + ")");
}

void RecordingHost::setStatusText(int panel, const std::string& text) {
  calls_.push_back("setStatusText(" + show(panel) + "," + show(text) + ")");
  status_[panel] = text;
}

void RecordingHost::ShowFormatStatus() {
  calls_.push_back("ShowFormatStatus()");
  // Panel 1 takes the document's format text as it is at the time of the call.
  status_[1] = doc::formatStatusText();
}

void RecordingHost::setSensitivitySlider(int position, bool enabled) {
  calls_.push_back("setSensitivitySlider(" + show(position) + "," + show(enabled) + ")");
}

void RecordingHost::setSensitivityLabel(const std::string& text) {
  calls_.push_back("setSensitivityLabel(" + show(text) + ")");
}

void RecordingHost::setTempoLabel(const std::string& text) {
  calls_.push_back("setTempoLabel(" + show(text) + ")");
}

void RecordingHost::setBarsAndBeats(int bars, int beats) {
  calls_.push_back("setBarsAndBeats(" + show(bars) + "," + show(beats) + ")");
  // Sets both up-downs and captions from the same numbers without logging the separate setters:
  // (4, 16) gives captions "4" and "16".
  barsUpDown_ = bars;
  beatsUpDown_ = beats;
  barsCaption_ = std::to_string(bars);
  beatsCaption_ = std::to_string(beats);
}

void RecordingHost::UpdateTempo() {
  calls_.push_back("UpdateTempo()");
}

void RecordingHost::refreshFileMenu() {
  calls_.push_back("refreshFileMenu()");
}

void RecordingHost::EnableCommands() {
  calls_.push_back("EnableCommands()");
}

void RecordingHost::refreshRecentFiles() {
  calls_.push_back("refreshRecentFiles()");
}

void RecordingHost::placeLocatorButtonsAtViewEnds() {
  calls_.push_back("placeLocatorButtonsAtViewEnds()");
}

void RecordingHost::placeLeftLocatorButtonAtViewStart() {
  calls_.push_back("placeLeftLocatorButtonAtViewStart()");
}

void RecordingHost::setSelectedSegmentViewVisible(bool visible) {
  calls_.push_back("setSelectedSegmentViewVisible(" + show(visible) + ")");
}

void RecordingHost::setWaveformViewEnabled(bool enabled) {
  calls_.push_back("setWaveformViewEnabled(" + show(enabled) + ")");
}

void RecordingHost::showHourglass() {
  calls_.push_back("showHourglass()");
}

void RecordingHost::restoreCursor() {
  calls_.push_back("restoreCursor()");
}

void RecordingHost::processPendingMessages() {
  calls_.push_back("processPendingMessages()");
}

void RecordingHost::resetWaveImages() {
  calls_.push_back("resetWaveImages()");
}

void RecordingHost::paintWaveform() {
  calls_.push_back("paintWaveform()");
  // Logged before the hook runs, so the hook's own calls follow it.
  if (onPaintWaveform) onPaintWaveform();
}

void RecordingHost::relayoutWorkArea() {
  calls_.push_back("relayoutWorkArea()");
}

void RecordingHost::PopUp11Click() {
  calls_.push_back("PopUp11Click()");
}

void RecordingHost::drawBarStrips() {
  calls_.push_back("drawBarStrips()");
}

void RecordingHost::setChannelVolume(int channels) {
  calls_.push_back("setChannelVolume(" + show(channels) + ")");
}

void RecordingHost::stopPlayback() {
  calls_.push_back("stopPlayback()");
}

void RecordingHost::reloadPlayer() {
  calls_.push_back("reloadPlayer()");
}

void RecordingHost::closePlayer() {
  calls_.push_back("closePlayer()");
  // Marked closed before the hook, so the hook sees the player closed.
  playerOpen_ = false;
  if (onClosePlayer) onClosePlayer();
}

void RecordingHost::setPlayerFormat(unsigned rate, unsigned channels) {
  calls_.push_back("setPlayerFormat(" + show(rate) + "," + show(channels) + ")");
}

void RecordingHost::openPlayer() {
  calls_.push_back("openPlayer()");
  // Only openPlayer and closePlayer change playerOpen_.
  playerOpen_ = true;
}

void RecordingHost::stopCursorTimer() {
  calls_.push_back("stopCursorTimer()");
}

void RecordingHost::setCursorTimerInterval(int ms) {
  calls_.push_back("setCursorTimerInterval(" + show(ms) + ")");
}

void RecordingHost::truncateUndoFile() {
  calls_.push_back("truncateUndoFile()");
}

void RecordingHost::setSensitivityPosition(int position) {
  calls_.push_back("setSensitivityPosition(" + show(position) + ")");
  sliderPosition_ = position;
}

void RecordingHost::setBarsCaption(const std::string& text) {
  calls_.push_back("setBarsCaption(" + show(text) + ")");
  barsCaption_ = text;
}

void RecordingHost::setBeatsCaption(const std::string& text) {
  calls_.push_back("setBeatsCaption(" + show(text) + ")");
  beatsCaption_ = text;
}

// The up-down controls keep their range, as the window's would.
void RecordingHost::setBarsUpDown(int position) {
  calls_.push_back("setBarsUpDown(" + show(position) + ")");
  // The log keeps the position as given while the value is clamped: -1 is kept as 0, and 40000 as
  // 32767.
  barsUpDown_ = std::clamp(position, 0, 32767);
}

void RecordingHost::setBeatsUpDown(int position) {
  calls_.push_back("setBeatsUpDown(" + show(position) + ")");
  beatsUpDown_ = std::clamp(position, 0, 32767);
}

bool RecordingHost::commandChecked(const std::string& name) const {
  const auto it = checked_.find(name);
  return it != checked_.end() && it->second;
}

std::string RecordingHost::statusText(int panel) const {
  const auto it = status_.find(panel);
  // A panel never set reads as an empty string.
  return it == status_.end() ? std::string() : it->second;
}

void RecordingHost::SetBusy() {
  calls_.push_back("SetBusy()");
}

// As the window's: a reload check put off while busy gets its turn.
void RecordingHost::ClearBusy() {
  calls_.push_back("ClearBusy()");
  // Logged first, so whatever BusyCleared sets off appears after "ClearBusy()".
  analysis::BusyCleared();
}

void RecordingHost::RenderWave() {
  calls_.push_back("RenderWave()");
}

void RecordingHost::LR2ClickFromPlayButton() {
  calls_.push_back("LR2ClickFromPlayButton()");
}

void RecordingHost::Button21MouseUp() {
  calls_.push_back("Button21MouseUp()");
}

void RecordingHost::Button19MouseUp() {
  calls_.push_back("Button19MouseUp()");
}

// Handlers like this one are only logged, so tests can check that they ran and in what order.
void RecordingHost::releasePlayButtons() {
  calls_.push_back("releasePlayButtons()");
}

void RecordingHost::selectSelectTool() {
  calls_.push_back("selectSelectTool()");
}

void RecordingHost::blankWaveImage() {
  calls_.push_back("blankWaveImage()");
}

void RecordingHost::restoreCursorColumn() {
  calls_.push_back("restoreCursorColumn()");
}

}  // namespace testing_support
