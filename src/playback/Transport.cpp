/*
 * Turns the Play toolbar's commands into calls on the player, the cursor timer, the buttons and
 * the cursor line, and keeps the document's transport fields (LoopPlaying, CursorRunning,
 * PlayStart, PlayLength, PlayCursorX) in step with them. Play and Loop each start a play with a
 * running cursor, or fall through to Button24Click, the Stop path, when the device is closed or
 * their button is up. Each timer tick wraps the player's byte position by PlayLength, turns it
 * into a column and draws the line there. The end of a play also goes through Stop unless the
 * preview takes it.
 */
#include "playback/Transport.h"

#include <algorithm>
#include <cstddef>

#include "analysis/Document.h"
#include "editor/CursorTiming.h"
#include "editor/Player.h"
#include "playback/PreviewWindows.h"

namespace playback {

namespace {

// Channel modes for the player's SetChannelVolume, chosen by setPlayVolume and
// PlaySelectedSegment.
constexpr int kBothChannels = 3;
constexpr int kLeftOnly = 2;
constexpr int kRightOnly = 1;
// The interval Stop leaves, and the one every other command parks the timer at.
constexpr int kStoppedInterval = 1;
constexpr int kParkedInterval = 5;

// Stereo is decided by the document's channel count alone, whatever the bit depth.
bool stereo() { return doc::SampleChannels == 2; }

// In stereo the low two bits are cleared, so 1031 becomes 1028; mono offsets pass unchanged.
int64_t frameAligned(int64_t offset) { return stereo() ? offset & ~int64_t(3) : offset; }

// Play and Loop's d: the times the view would play per second, each with its own
// divisor (Loop's divides by the channels too, so stereo gets half of Play's).
double viewsPerSecond(double bytesPerFrame) {
  // Example: rate 44100, ViewLength 441000 and 2 bytes per frame give 441000 / 2 = 220500 frames,
  // so 0.2 views per second.
  return double(doc::SampleRate) / (double(doc::ViewLength) / bytesPerFrame);
}

}  // namespace

// Both channels play in mono, in linked stereo with both View ticks, or when the channel range
// spans two channels; otherwise FirstChannel 1 picks kLeftOnly and any other picks kRightOnly.
void Transport::setPlayVolume() {
  const bool both = !stereo() || (doc::StereoLinked && buttons_.bothChannelsTicked()) ||
                    doc::FirstChannel != doc::LastChannel;
  if (both)
    player_.SetChannelVolume(kBothChannels);
  else
    player_.SetChannelVolume(doc::FirstChannel == 1 ? kLeftOnly : kRightOnly);
}

// The cursor line is not erased here; callers erase it when they need to.
void Transport::stopCursor() {
  doc::LoopPlaying = false;
  timer_.setEnabled(false);
  doc::CursorRunning = false;
  timer_.setInterval(kParkedInterval);
}

// Only the interval is set; each caller enables the timer afterwards.
void Transport::startCursor() {
  timer_.setInterval(editor::cursorIntervalMs(doc::ViewLength, doc::SampleRate, cursor_.width(),
                                              doc::CursorStep));
}

// A click that leaves the button up, a closed device, or a loop already playing all take the Stop
// path; a closed device also puts the button up first.
void Transport::Button3Click() {
  player_.setNoResetOnStop(false);
  setPlayVolume();
  const bool open = player_.isOpen();
  if (!open) buttons_.setDown(PlayButton::Play, false);
  if (!open || !buttons_.isDown(PlayButton::Play) || doc::LoopPlaying) {
    Button24Click();
    return;
  }
  // An earlier cursor is stopped before its step and interval change under it.
  if (timer_.enabled()) stopCursor();
  doc::PlayLength = doc::ViewLength;
  // Play divides the bits by 8 only, so its cursor step follows mono byte counts.
  doc::CursorStep = editor::cursorStepFor(viewsPerSecond(doc::SampleBits / 8.0));
  cursor_.erase();
  startCursor();
  timer_.setEnabled(true);
  doc::CursorRunning = true;
  doc::PlayCursorX = 0;
  doc::PlayStart = doc::ViewStart;
  // The view plays as it stands, unaligned also for stereo.
  player_.PlayRange(doc::ViewStart, doc::ViewLength, false);
}

// Loop bounds are aligned first, so they are updated even when this click ends in Stop.
void Transport::Button20Click() {
  player_.setNoResetOnStop(false);
  doc::LoopStart = frameAligned(doc::LeftLocator);
  doc::LoopEnd = frameAligned(doc::RightLocator);
  setPlayVolume();
  const bool open = player_.isOpen();
  if (!open) buttons_.setDown(PlayButton::Loop, false);
  if (!open || !buttons_.isDown(PlayButton::Loop)) {
    Button24Click();
    return;
  }
  if (timer_.enabled()) stopCursor();
  // Zero or negative when the aligned right locator is at or before the left one; in stereo,
  // locators 1000 and 1003 both align to 1000 and give 0.
  doc::PlayLength = doc::LoopEnd - doc::LoopStart;
  doc::CursorStep = editor::cursorStepFor(
      viewsPerSecond(double(doc::SampleBits) / double(doc::SampleChannels) / 8.0));
  cursor_.erase();
  startCursor();
  doc::PlayStart = doc::LeftLocator;
  // The cursor starts at the left locator's column, not at column 0.
  doc::PlayCursorX =
      editor::cursorColumn(doc::LeftLocator, doc::ViewStart, doc::ViewLength, cursor_.width());
  doc::LoopPlaying = true;
  timer_.setEnabled(true);
  doc::CursorRunning = true;
  if (doc::PlayLength > 0) {
    player_.PlayRange(doc::LoopStart, doc::PlayLength, true);
    return;
  }
  // An empty loop has nothing to repeat; the play it replaces still ends, as a new
  // play would have ended it.
  player_.Stop();
}

// Ends the current play, enables all three buttons and puts Play and Loop up; PlaySelectedSegment
// then holds the Selected button down.
void Transport::Button4Click() {
  // With the device closed the button only comes up again.
  if (!player_.isOpen()) {
    buttons_.setDown(PlayButton::Selected, false);
    return;
  }
  player_.Stop();
  timer_.setEnabled(false);
  for (const PlayButton button : {PlayButton::Play, PlayButton::Selected, PlayButton::Loop})
    buttons_.setEnabled(button, true);
  buttons_.setDown(PlayButton::Play, false);
  buttons_.setDown(PlayButton::Loop, false);
  doc::LoopPlaying = false;
  timer_.setInterval(kParkedInterval);
  PlaySelectedSegment();
}

// Runs no cursor. The channel choice comes from StereoLinked and SoloLeft rather than the View
// ticks, and the no-reset flag is set, while every other command clears it.
void Transport::PlaySelectedSegment() {
  timer_.setEnabled(false);
  if (!stereo() || doc::StereoLinked)
    player_.SetChannelVolume(kBothChannels);
  else
    player_.SetChannelVolume(doc::SoloLeft ? kLeftOnly : kRightOnly);
  const int64_t start = frameAligned(doc::SelectedStart);
  const int64_t end = frameAligned(doc::SelectedEnd);
  buttons_.setDown(PlayButton::Selected, true);
  player_.setNoResetOnStop(true);
  player_.PlayRange(start, end - start, false);
}

// Play and Loop are enabled again only when a file is loaded; all three buttons go up and the
// cursor returns to column 0.
void Transport::Button24Click() {
  player_.setNoResetOnStop(false);
  timer_.setInterval(kStoppedInterval);
  timer_.setEnabled(false);
  if (player_.isOpen()) player_.Stop();
  if (doc::FileLoaded) {
    buttons_.setEnabled(PlayButton::Play, true);
    buttons_.setEnabled(PlayButton::Loop, true);
  }
  for (const PlayButton button : {PlayButton::Play, PlayButton::Selected, PlayButton::Loop})
    buttons_.setDown(button, false);
  doc::LoopPlaying = false;
  cursor_.erase();
  doc::PlayCursorX = 0;
}

// Maps the mouse column to a byte: width 800, ViewStart 0, ViewLength 80000 and mouseX 200 give
// 20000. The index is the first segment point at or past that byte, capped at SegmentCount + 1 and
// kPointSlots - 1; a zero width uses ViewStart.
int32_t Transport::PopUpPlayClick(int32_t mouseX) {
  stopCursor();
  const int width = cursor_.width();
  const double position =
      width > 0 ? double(mouseX) / double(width) * double(doc::ViewLength) + double(doc::ViewStart)
                : double(doc::ViewStart);
  int32_t index = 0;
  const int32_t last = std::min<int32_t>(doc::SegmentCount + 1, doc::kPointSlots - 1);
  while (index < last && double(doc::SegmentPoints[size_t(index)].Position) < position) ++index;
  doc::SelectedIndex = index;
  doc::SegmentSelected = true;
  return index;
}

// Example: PlayStart 5000, PlayLength 1000 and 2500 bytes played give byte 5500. Column 0, or
// nothing played yet, leaves the line off.
void Transport::SuperTimer1Timer() {
  cursor_.erase();
  // An empty loop has no position to wrap at: nothing is drawn.
  if (doc::PlayLength <= 0) return;
  // 64-bit, so the wrap stays right past 2^32 bytes played.
  const uint64_t p = player_.GetPosition();
  const int64_t pos = doc::PlayStart + int64_t(p % uint64_t(doc::PlayLength));
  doc::PlayCursorX = editor::cursorColumn(pos, doc::ViewStart, doc::ViewLength, cursor_.width());
  if (doc::PlayCursorX != 0 && p != 0) cursor_.draw(doc::PlayCursorX);
}

void Transport::waveAudio1Waveoutput() {
  // When the preview takes the end of play, the toolbar and cursor stay as they are.
  if (previewTakesEndOfPlay()) return;
  Button24Click();
}

}  // namespace playback
