/*
 * Keeps the editor's single undo step and exchanges it back and forth. Recording saves what an
 * edit will change: point tables and flags stay in memory, while a whole sample or a byte range
 * goes to the undo file, and doc::UndoState names which. exchange flips the caption between Undo
 * and Redo and swaps the current and saved state for the code, so one call both undoes and redoes.
 * Large file parts run on the undo thread and finish through `later`; smaller ones finish at once.
 * leaveNothingToUndo drops the step whenever recording or exchanging cannot complete.
 */
#include "editor/UndoModel.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "analysis/Document.h"
#include "analysis/DocumentResets.h"
#include "analysis/PointsUndo.h"
#include "editor/FoundTable.h"

namespace editor {

namespace {

int32_t foundCount() { return std::clamp<int32_t>(doc::FoundCount, 0, doc::kMaxPoints); }

bool validIndex(int32_t index) { return index >= 1 && index <= foundCount(); }

// Swaps the first kSavedRecords records and the two counts, so a second call restores both tables.
void swapPointTables() {
  std::swap_ranges(doc::FoundPoints.begin(), doc::FoundPoints.begin() + doc::kSavedRecords,
                   doc::UndoPoints.begin());
  const int32_t count = doc::FoundCount;
  doc::FoundCount = doc::UndoFoundCount;
  doc::UndoFoundCount = count;
}

// Bytes per second of 16-bit audio: 44100 Hz stereo gives 44100 * 2 * 2 = 176400.
uint32_t byteRate() { return doc::SampleRate * doc::SampleChannels * 2; }

// ---- The undo file ----

int undoFd() { return doc::UndoStream ? doc::UndoStream->fd() : -1; }

// n bytes into the undo file, here and now.
bool writeUndoFile(const uint8_t* bytes, int64_t n) {
  UndoFileJob job;
  job.fd = undoFd();
  job.bytes = bytes;
  job.size = n;
  return runUndoFileJob(std::move(job)).written;
}

// The whole sample into the undo file, with nothing read out of it.
UndoFileJob sampleCopyJob() {
  UndoFileJob job;
  job.fd = undoFd();
  job.bytes = doc::SampleStream.data();
  job.size = std::clamp<int64_t>(doc::SampleSize, 0, doc::SampleStream.size());
  return job;
}

// A whole-sample exchange's file part: the copy comes from the bytes the last exchange
// kept when they are still what the file holds, else from the file; the sample goes in.
UndoFileJob wholeSampleJob() {
  UndoFileJob job = sampleCopyJob();
  job.restored = std::exchange(doc::UndoFileBytes, platform::RawBytes());
  // The file is read only when no bytes were kept from the last exchange or their length no longer
  // equals UndoSize.
  job.read = job.restored.empty() || int64_t(job.restored.size()) != doc::UndoSize;
  job.readSize = doc::UndoSize;
  return job;
}

// A range exchange's: the range's copy out of the file, the range's bytes now into it.
std::optional<UndoFileJob> rangeJob() {
  const int64_t start = doc::UndoStart;
  const int64_t n = doc::UndoSize;
  // A range that reaches past the stream yields no job, and exchange then drops the step.
  if (start < 0 || start + n > doc::SampleStream.size()) return std::nullopt;
  UndoFileJob job;
  job.fd = undoFd();
  job.read = true;
  job.readSize = n;
  job.bytes = doc::SampleStream.data() + start;
  job.size = n;
  return job;
}

// Codes 4..8: the record's two bytes and the saved pair change places, so the undo
// brings back the bytes before the tool's edit and the redo the tool's own.
void exchangeFlags(uint8_t code) {
  // Here UndoFoundCount holds the index of the edited point, not a count.
  if (!validIndex(doc::UndoFoundCount)) return;
  doc::TPointRecord& point = doc::FoundPoints[size_t(doc::UndoFoundCount)];
  std::swap(point.Enabled, doc::UndoPointEnabled);
  std::swap(point.Locked, doc::UndoPointLocked);
  // The code flips to its opposite, so the next exchange acts the other way; any code not named
  // goes to Unlocked.
  switch (code) {
    case kUndoPointEnabled: doc::UndoState = kUndoPointDisabled; break;
    case kUndoPointDisabled: doc::UndoState = kUndoPointEnabled; break;
    case kUndoPointUnlocked: doc::UndoState = kUndoPointLocked; break;
    default: doc::UndoState = kUndoPointUnlocked; break;
  }
}

// Code 3: the moved record goes back to UndoStart; its position there is kept for redo.
void exchangeMove() {
  if (!validIndex(doc::UndoFoundCount)) return;
  const int32_t count = foundCount();
  doc::TPointRecord moved = doc::FoundPoints[size_t(doc::UndoFoundCount)];
  closeSlot(doc::UndoFoundCount, count);
  const int64_t target = doc::UndoStart;
  // After the record is closed out, it is reinserted at the first of the remaining count - 1
  // records whose position is at or past target.
  const int32_t i =
      firstIndex(count - 1, [target](uint32_t at) { return int64_t(at) >= target; });
  openSlot(i, count - 1);
  // UndoStart takes the position the point is moved away from, so the next exchange moves it back
  // there.
  doc::UndoStart = moved.Position;
  moved.Position = doc::toPosition(target);
  doc::FoundPoints[size_t(i)] = moved;
  doc::UndoFoundCount = i;
}

void takeOutAddedPoint() {
  if (!validIndex(doc::UndoFoundCount)) return;
  // The removed record is kept in UndoRemovedPoint, where putBackAddedPoint finds it.
  doc::UndoRemovedPoint = doc::FoundPoints[size_t(doc::UndoFoundCount)];
  closeSlot(doc::UndoFoundCount, foundCount());
  doc::FoundCount = foundCount() - 1;
  doc::UndoState = kUndoAdditionUndone;
}

void putBackAddedPoint() {
  const int32_t count = foundCount();
  // A full table skips the reinsertion and leaves UndoState as it is.
  if (count >= doc::kMaxPoints) return;
  const uint32_t position = doc::UndoRemovedPoint.Position;
  // The point goes before the first record strictly after it, so it follows any records at the
  // same position.
  const int32_t i = firstIndex(count, [position](uint32_t at) { return at > position; });
  openSlot(i, count);
  doc::FoundPoints[size_t(i)] = doc::UndoRemovedPoint;
  doc::UndoFoundCount = i;
  doc::FoundCount = count + 1;
  doc::UndoState = kUndoPointAdded;
}

}  // namespace

const char* const kUndoingText = "Undoing...";
const char* const kRedoingText = "Redoing...";

const char* const kUndoCopyFailedText =
    "A processing error has occured!\r\n\r\nPlease check that there is sufficient disk space "
    "available for temporary \r\nfiles.";

bool isPointCode(uint8_t code) {
  return (code >= kUndoPointMoved && code <= kUndoPointLocked) || code == kUndoPointsReplaced ||
         code == kUndoAdditionUndone;
}

bool isWholeSampleCode(uint8_t code) {
  return code == kUndoProcessed || code == kUndoReplacedKeep || code == kUndoReplacedFindNew;
}

bool isRangeCode(uint8_t code) {
  return code == kUndoReversed || code == kUndoSilenced || code == kUndoPastedInto ||
         code == kUndoRandomisedFindNew || code == kUndoRandomisedKeep;
}

void clearSelection(analysis::DocumentHost& host) {
  doc::SegmentSelected = false;
  doc::SelectedIndex = 1;
  host.setCommandEnabled("button4", false);
  host.setCommandEnabled("SaveSelectItem", false);
}

void showWholeSample(analysis::DocumentHost& host, ViewWindow& window) {
  doc::ZoomFactor = 1.0;
  doc::ViewStart = 0;
  doc::ViewEnd = doc::ViewLength = doc::SampleSize;
  window.placeLocatorButtons(locatorButtons(window.waveWidth()));
  clearSelection(host);
}

// ---- Recording ----

void UndoModel::ResetUndoCaption() {
  host_.setUndoCaption("&Undo");
  doc::UndoTitleClean = !analysis::HasModifiedMark(host_.caption());
}

void UndoModel::markModified() { host_.setCaption(analysis::documentTitle(true)); }

void UndoModel::enableUndo(analysis::DocumentHost& host) { analysis::enableUndoControls(host); }

// Nothing to undo: what was recorded belongs to audio that is gone.
void UndoModel::leaveNothingToUndo() { analysis::leaveNothingToUndo(host_); }

// With undo off, the step is dropped and true returned so the edit proceeds. A failed write
// returns false, after prepareWholeSample has already dropped the step.
bool UndoModel::recordWholeSample(uint8_t code) {
  if (!doc::UndoEnabled) {
    leaveNothingToUndo();
    return true;
  }
  UndoFileJob job = sampleCopyJob();
  prepareWholeSample();
  if (!runUndoFileJob(job).written) return false;
  commitWholeSample(host_, job.size, code);
  return true;
}

void UndoModel::recordWholeSample(uint8_t code, std::function<void(bool recorded)> then) {
  UndoFileJob job = sampleCopyJob();
  const int64_t size = job.size;
  // Runs inline when undo is off, there is no file, or under kUndoThreadBytes (4 << 20 = 4194304
  // bytes).
  if (!doc::UndoEnabled || job.fd < 0 || size < kUndoThreadBytes)
    return then(recordWholeSample(code));
  prepareWholeSample();
  // The callback captures the host by reference, not this model.
  analysis::DocumentHost& host = host_;
  startUndoFileThread(std::move(job),
                      [&host, size, code, then = std::move(then)](UndoFileResult& file) {
                        if (file.written) commitWholeSample(host, size, code);
                        then(file.written);
                      });
}

void UndoModel::prepareWholeSample() {
  leaveNothingToUndo();
  doc::UndoSize = 0;
  doc::UndoStereoLinked = doc::StereoLinked;
  // Any channel count other than 1 is saved as 2.
  doc::UndoChannels = doc::SampleChannels == 1 ? 1 : 2;
  doc::UndoStart = 0;
  doc::UndoRate = doc::SampleRate;
  analysis::copyPointsForUndo();
}

void UndoModel::commitWholeSample(analysis::DocumentHost& host, int64_t size, uint8_t code) {
  doc::UndoSize = size;
  doc::UndoState = code;
  enableUndo(host);
}

bool UndoModel::recordRange(uint8_t code, int64_t start, int64_t end) {
  if (!doc::UndoEnabled) {
    leaveNothingToUndo();
    return true;
  }
  doc::UndoSize = 0;
  // Both ends are clamped into the stream, end not before start: start -10 and end 50 become
  // 0..50.
  start = std::clamp<int64_t>(start, 0, doc::SampleStream.size());
  end = std::clamp<int64_t>(end, start, doc::SampleStream.size());
  if (!writeUndoFile(doc::SampleStream.data() + start, end - start)) {
    leaveNothingToUndo();
    return false;
  }
  doc::UndoSize = end - start;
  doc::UndoStart = start;
  doc::UndoState = code;
  enableUndo();
  return true;
}

void UndoModel::switchUndoOff() {
  doc::UndoEnabled = false;
  doc::UndoSize = 0;
  doc::UndoStart = 0;
  host_.truncateUndoFile();
  leaveNothingToUndo();
}

void UndoModel::channelViewChanged() {
  // Only point steps are dropped when the channel view changes; audio steps stay.
  if (isPointCode(doc::UndoState)) leaveNothingToUndo();
}

// ---- Undo and Redo ----

void UndoModel::mnuUndoClick(const Later& later) {
  host_.SetBusy();
  // The click ends here unless exchange handed the file's part to the thread; then endClick runs
  // from the later callback.
  if (host_.commandEnabled("mnuUndo") && exchange(later)) return;
  endClick();
}

void UndoModel::endClick() {
  host_.ClearBusy();
  host_.paintWaveform();
  window_.DrawBars();
  host_.UpdateTempo();
}

bool UndoModel::exchange(const Later& later) {
  const uint8_t code = doc::UndoState;
  // The caption decides the direction: "&Undo" means this exchange undoes.
  const bool undoing = host_.undoCaption() == "&Undo";
  host_.setUndoCaption(undoing ? "&Redo" : "&Undo");
  // Processed and RandomisedFindNew swap the point tables here. takeWholeSample swaps them for the
  // other whole-sample codes, but never for Processed, which would undo this swap.
  if (code == kUndoProcessed || code == kUndoRandomisedFindNew) swapPointTables();
  exchangeTitle(code);
  // Channels and rate take the current format, except where the step holds another one:
  // whole-sample and relabel codes keep channels; replace and relabel codes keep the rate.
  if (!isWholeSampleCode(code) && code != kUndoRateRelabelled)
    doc::UndoChannels = uint8_t(doc::SampleChannels);
  if (code != kUndoReplacedKeep && code != kUndoReplacedFindNew && code != kUndoRateRelabelled)
    doc::UndoRate = doc::SampleRate;

  if (code == kUndoRateRelabelled) {
    relabelRate();
    return false;
  }
  if (isPointCode(code)) {
    exchangePoints(code);
    doc::WaveDirty = true;
    host_.RenderWave();
    return false;
  }
  // A zero size, or a code of neither audio kind, ends the exchange with nothing moved.
  if (doc::UndoSize <= 0 || !(isWholeSampleCode(code) || isRangeCode(code))) return false;

  std::optional<UndoFileJob> job =
      isWholeSampleCode(code) ? std::optional<UndoFileJob>(wholeSampleJob()) : rangeJob();
  if (!job) {
    leaveNothingToUndo();
    return false;
  }
  // Inline without later or below kUndoThreadBytes moved. A 3 MiB range reads 3 MiB and writes 3
  // MiB, 6 MiB in all, so it goes to the thread.
  if (!later || job->bytesMoved() < kUndoThreadBytes) {
    UndoFileResult file = runUndoFileJob(std::move(*job));
    finishAudio(code, file);
    return false;
  }
  // While the file's part runs, the panel says so; then it shows what it showed before.
  const std::string shown = host_.statusText(1);
  host_.setStatusText(1, undoing ? kUndoingText : kRedoingText);
  startUndoFileThread(std::move(*job), [later, code, shown](UndoFileResult& file) {
    // later receives the code to run with the model: the status text comes back, the audio is
    // taken in, and the click ends.
    later([&file, code, &shown](UndoModel& undo) {
      undo.host_.setStatusText(1, shown);
      undo.finishAudio(code, file);
      undo.endClick();
    });
  });
  return true;
}

// Steps 7 to 13 once the undo file's part is done.
void UndoModel::finishAudio(uint8_t code, UndoFileResult& file) {
  const bool whole = isWholeSampleCode(code);
  // A failed read stops here, leaving the sample and view as they were.
  if (!(whole ? takeWholeSample(code, file) : takeRange(file))) return;
  if (whole) {
    exchangeFormat();
    // The channel controls follow the restored audio and its link state.
    showChannelControls(host_, window_);
    ViewModel(host_, transport_, window_).ZoomWhole();
  }
  // A shorter sample pulls the view back: ViewStart 1000, ViewEnd 9000 and a new size of 5000
  // leave ViewLength 4000.
  if (doc::ViewEnd > doc::SampleSize) {
    doc::ViewEnd = doc::SampleSize;
    doc::ViewLength = doc::ViewEnd - doc::ViewStart;
  }
  doc::WaveDirty = true;
  if (code == kUndoReplacedFindNew) doc::AnalysisPending = true;
  if (whole)
    wholeSampleView();
  else
    host_.reloadPlayer();
}

void UndoModel::exchangeTitle(uint8_t code) {
  // A title recorded clean is shown unmarked and the flag cleared. Otherwise audio codes note
  // whether the caption lacks the mark, then mark it, so the next exchange can clear it again.
  if (doc::UndoTitleClean) {
    host_.setCaption(analysis::documentTitle(false));
    doc::UndoTitleClean = false;
    return;
  }
  if (isPointCode(code)) return;
  doc::UndoTitleClean = !analysis::HasModifiedMark(host_.caption());
  markModified();
}

// Code 18: only the rates change places; the audio and the points stay.
void UndoModel::relabelRate() {
  host_.stopPlayback();
  // The transport's Stop runs after the player stops and before it closes for the new rate.
  transport_.Button24Click();
  host_.closePlayer();
  std::swap(doc::SampleRate, doc::UndoRate);
  doc::SampleByteRate = byteRate();
  host_.setPlayerFormat(doc::SampleRate, doc::SampleChannels);
  host_.openPlayer();
  host_.ShowFormatStatus();
}

void UndoModel::exchangePoints(uint8_t code) {
  switch (code) {
    case kUndoPointsReplaced: swapPointTables(); break;
    case kUndoPointMoved: exchangeMove(); break;
    case kUndoPointAdded: takeOutAddedPoint(); break;
    case kUndoAdditionUndone: putBackAddedPoint(); break;
    default: exchangeFlags(code); break;
  }
}

// The copy comes back into SampleStream and the current bytes, now in the file, stay in
// memory for the next exchange. When the file could not take them, the restored audio
// stays and nothing is left to redo.
bool UndoModel::takeWholeSample(uint8_t code, UndoFileResult& file) {
  if (!file.read) {
    leaveNothingToUndo();
    return false;
  }
  platform::RawBytes current = doc::SampleStream.release();
  // The outgoing buffer is cut to the clamped sample size before it is kept as UndoFileBytes.
  const int64_t currentSize = std::clamp<int64_t>(doc::SampleSize, 0, int64_t(current.size()));
  doc::SampleStream.assign(std::move(file.restored));
  doc::SampleSize = doc::SampleStream.size();
  if (file.written) {
    doc::UndoSize = currentSize;
    current.resize(size_t(currentSize));
    doc::UndoFileBytes = std::move(current);
  } else {
    doc::UndoSize = 0;
    leaveNothingToUndo();
  }
  doc::UndoStart = 0;
  if (code != kUndoProcessed) swapPointTables();
  std::swap(doc::StereoLinked, doc::UndoStereoLinked);
  // The end sentinel, at index FoundCount + 1 held within 1..kPointSlots - 1, moves to the
  // restored sample's end.
  const int32_t end = std::clamp<int32_t>(doc::FoundCount + 1, 1, doc::kPointSlots - 1);
  doc::FoundPoints[size_t(end)].Position = doc::toPosition(doc::SampleSize);
  return true;
}

bool UndoModel::takeRange(UndoFileResult& file) {
  if (!file.read) {
    leaveNothingToUndo();
    return false;
  }
  // A range as long as the sample takes the restored buffer itself, not a copy of it.
  if (doc::UndoStart == 0 && int64_t(file.restored.size()) == int64_t(doc::SampleStream.size()))
    doc::SampleStream.assign(std::move(file.restored));
  else
    std::copy(file.restored.begin(), file.restored.end(),
              doc::SampleStream.data() + doc::UndoStart);
  if (!file.written) {
    doc::UndoSize = 0;
    leaveNothingToUndo();
  }
  return true;
}

void UndoModel::exchangeFormat() {
  // With the same channels and rate, only the byte rate is recomputed and the player stays open.
  if (doc::UndoChannels == doc::SampleChannels && doc::UndoRate == doc::SampleRate) {
    doc::SampleByteRate = byteRate();
    return;
  }
  host_.stopPlayback();
  host_.closePlayer();
  // The channel counts go through a temporary because UndoChannels is 8-bit and SampleChannels is
  // not.
  const uint16_t channels = doc::UndoChannels;
  doc::UndoChannels = uint8_t(doc::SampleChannels);
  doc::SampleChannels = channels;
  std::swap(doc::SampleRate, doc::UndoRate);
  doc::SampleByteRate = byteRate();
  host_.setPlayerFormat(doc::SampleRate, doc::SampleChannels);
  host_.openPlayer();
  host_.ShowFormatStatus();
}

void showChannelControls(analysis::DocumentHost& host, ViewWindow& window) {
  const bool stereo = doc::SampleChannels == 2;
  host.setCommandEnabled("LeftChannel", stereo);
  host.setCommandEnabled("RightChannel", stereo);
  host.setCommandVisible("CButton", stereo);
  const bool apart = stereo && !doc::StereoLinked;
  doc::FirstChannel = 1;
  doc::LastChannel = apart ? 2 : 1;
  // The top bar gets its height only when the channels are edited apart.
  window.setTopBarHeight(apart ? kTopBarHeight : 0);
  if (stereo) {
    host.setCommandChecked("LR1", !apart);
    host.setCommandChecked("LR2", apart);
    window.setChannelCaption(apart ? "L / R" : "L + R");
  }
  host.relayoutWorkArea();
}

void UndoModel::wholeSampleView() {
  doc::LeftLocator = 0;
  // The locators span the whole restored sample before the view is reset and playback stopped.
  doc::RightLocator = doc::SampleSize;
  showWholeSample(host_, window_);
  transport_.Button24Click();
}

}  // namespace editor
