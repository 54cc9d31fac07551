// The main window as the document's host: the control names of the command table
// mapped to its actions and controls.

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QWidget>

#include <utility>

#include "editor/Settings.h"
#include "editor/ViewModel.h"
#include "editor/forms/MainForm.h"
#include "editor/forms/WaveBox.h"
#include "platform/FileStream.h"

namespace {
QString qt(const std::string& text) { return QString::fromStdString(text); }
}  // namespace

std::string TMainForm::caption() const { return windowTitle().toStdString(); }

void TMainForm::setCaption(const std::string& text) { setWindowTitle(qt(text)); }

bool TMainForm::promptOnClose() const { return editor::settings.PromptOnClose; }

void TMainForm::save(std::function<void(bool saved)> completion) {
  // One save at a time; a second request while one runs saves nothing.
  if (pendingSave_) {
    if (completion) completion(false);
    return;
  }
  // The stored completion is never empty while a save runs, even when the caller gave none, so the
  // check above can refuse a second save; SaveitemClick then does the saving and must end by
  // calling SaveEnded.
  pendingSave_ = completion ? std::move(completion) : [](bool) {};
  SaveitemClick();
}

void TMainForm::SaveEnded(bool saved) {
  // The slot is cleared before the completion runs, so a completion that asks for another save is
  // accepted rather than refused.
  std::function<void(bool)> pending = std::exchange(pendingSave_, nullptr);
  if (pending) pending(saved);
}

// An action of that name is looked up first, then a child widget with that object name; a name
// that matches neither changes nothing.
void TMainForm::setCommandEnabled(const std::string& name, bool enabled) {
  if (QAction* item = action(name)) {
    item->setEnabled(enabled);
    return;
  }
  if (auto* control = findChild<QWidget*>(qt(name))) control->setEnabled(enabled);
}

// Only actions can be ticked from here; a widget or an unknown name is ignored.
void TMainForm::setCommandChecked(const std::string& name, bool checked) {
  if (QAction* item = action(name)) item->setChecked(checked);
}

void TMainForm::setCommandVisible(const std::string& name, bool visible) {
  if (QAction* item = action(name)) {
    item->setVisible(visible);
    return;
  }
  if (auto* control = findChild<QWidget*>(qt(name))) control->setVisible(visible);
}

void TMainForm::setUndoCaption(const std::string& text) {
  // Undo captions are read back through undoCaption from the same item's text.
  action("mnuUndo")->setText(qt(text));
}

std::string TMainForm::undoCaption() const { return action("mnuUndo")->text().toStdString(); }

bool TMainForm::commandEnabled(const std::string& name) const {
  if (QAction* item = action(name)) {
    // Qt reports a hidden action disabled; its own state shows once it is visible.
    if (item->isVisible()) return item->isEnabled();
    // Showing and hiding the action for the check would otherwise emit its changed signal to menus
    // and toolbars that show it.
    const QSignalBlocker quiet(item);
    item->setVisible(true);
    const bool enabled = item->isEnabled();
    // Put back hidden, so the query leaves the item as it found it.
    item->setVisible(false);
    return enabled;
  }
  // With no such action the widget's own state answers; an unknown name counts as disabled.
  const auto* control = findChild<QWidget*>(qt(name));
  return control && control->isEnabled();
}

void TMainForm::setPluginVisible(bool visible) { SetPluginVisible(visible); }

void TMainForm::setStatusText(int panel, const std::string& text) {
  // A panel that does not exist is skipped without a message.
  if (QLabel* shown = StatusPanel(panel)) shown->setText(qt(text));
}

// Setting a control from the document runs none of its handlers.
template <class Control, class Value>
void setQuietly(Control* control, Value value) {
  const QSignalBlocker quiet(control);
  control->setValue(value);
}

void TMainForm::setSensitivitySlider(int position, bool enabled) {
  // Moving the slider quietly keeps its value-changed handler from acting on a position that came
  // from the document.
  setQuietly(TrackBar1, position);
  TrackBar1->setEnabled(enabled);
}

int TMainForm::sensitivityPosition() const { return TrackBar1->value(); }

void TMainForm::setSensitivityPosition(int position) { setQuietly(TrackBar1, position); }

std::string TMainForm::barsCaption() const { return edit1->text().toStdString(); }

std::string TMainForm::beatsCaption() const { return edit2->text().toStdString(); }

void TMainForm::setBarsCaption(const std::string& text) { edit1->setText(qt(text)); }

void TMainForm::setBeatsCaption(const std::string& text) { edit2->setText(qt(text)); }

int TMainForm::barsUpDown() const { return UpDown1->value(); }

int TMainForm::beatsUpDown() const { return UpDown2->value(); }

void TMainForm::setBarsUpDown(int position) { setQuietly(UpDown1, position); }

void TMainForm::setBeatsUpDown(int position) { setQuietly(UpDown2, position); }

bool TMainForm::commandChecked(const std::string& name) const {
  const QAction* item = action(name);
  return item && item->isChecked();
}

// An unknown panel reads as empty text.
std::string TMainForm::statusText(int panel) const {
  const QLabel* shown = StatusPanel(panel);
  return shown ? shown->text().toStdString() : std::string();
}

void TMainForm::setSensitivityLabel(const std::string& text) { Label2->setText(qt(text)); }

void TMainForm::setTempoLabel(const std::string& text) { Label3->setText(qt(text)); }

void TMainForm::setBarsAndBeats(int bars, int beats) {
  // The spin boxes clamp what they are given, so the edits are filled from their values
  // afterwards: a count past a spin box's range shows as the end of that range.
  setQuietly(UpDown1, bars);
  setQuietly(UpDown2, beats);
  edit1->setText(QString::number(UpDown1->value()));
  edit2->setText(QString::number(UpDown2->value()));
}

void TMainForm::refreshFileMenu() { RefreshFileMenu(); }

// An empty path adds nothing to the list; the recent-file items are only redrawn from it.
void TMainForm::refreshRecentFiles() { AddRecentFile({}); }

void TMainForm::setWaveformViewEnabled(bool enabled) { Paintbox1->setEnabled(enabled); }

// Override cursors stack in Qt, so each call here needs one restoreCursor, on the failure path
// too.
void TMainForm::showHourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }

void TMainForm::restoreCursor() { QApplication::restoreOverrideCursor(); }

void TMainForm::showWaveformCursor(int16_t shown) {
  // Without the data module there is no cursor to show and the call does nothing.
  if (DataModule1) DataModule1->showCursor(shown);
}

void TMainForm::processPendingMessages() { QCoreApplication::processEvents(); }

void TMainForm::setChannelVolume(int channels) { player_->SetChannelVolume(channels); }

void TMainForm::stopPlayback() { player_->Stop(); }

void TMainForm::closePlayer() { player_->Close(); }

void TMainForm::setPlayerFormat(unsigned rate, unsigned channels) {
  player_->setFormat(rate, channels);
}

void TMainForm::openPlayer() { player_->Open(); }

void TMainForm::stopCursorTimer() { setCursorTimerEnabled(false); }

void TMainForm::truncateUndoFile() {
  // With no undo file open there is nothing to cut.
  if (!doc::UndoStream) return;
  // UndoSize is 0 whatever the file holds, so a failed cut loses nothing.
  platform::FileStream(*doc::UndoStream).truncate(0);
}

void TMainForm::reloadPlayer() { player_->Reload(); }

// The waveform and the locators come with the display.
void TMainForm::placeLocatorButtonsAtViewEnds() {}
void TMainForm::placeLeftLocatorButtonAtViewStart() {}

// Hidden, the strip takes no clicks and the waveform gets its rows back at once.
void TMainForm::setSelectedSegmentViewVisible(bool visible) {
  // A top bar of height 0 hides the strip; the resize that follows lays the waveform out over the
  // freed rows.
  setTopBarHeight(visible ? editor::kTopBarHeight : 0);
  epImagePanel1Resize();
}
