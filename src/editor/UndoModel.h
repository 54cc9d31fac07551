#pragma once
// One level of undo over the document's undo copy: the recorders the editing commands
// call before they change the sample, the title's "*", and the exchange that Undo and
// Redo run (mnuUndoClick). Audio goes to the undo file through platform::FileStream;
// the point copies stay in memory. Widget-free: the window's steps come through the
// document's host, the transport and the view window.

#include <cstdint>
#include <functional>

#include "analysis/DocumentHost.h"
#include "editor/TransportControl.h"
#include "editor/UndoFileThread.h"
#include "editor/ViewModel.h"

namespace editor {

// The undo codes, as UndoState holds them.
enum UndoCode : uint8_t {
  kNoUndo = 0,
  kUndoProcessed = 2,
  kUndoPointMoved = 3,
  kUndoPointUnlocked = 4,
  kUndoPointAdded = 5,
  kUndoPointEnabled = 6,
  kUndoPointDisabled = 7,
  kUndoPointLocked = 8,
  kUndoReversed = 9,
  kUndoSilenced = 10,
  kUndoReplacedKeep = 11,
  kUndoReplacedFindNew = 12,
  kUndoPastedInto = 13,
  kUndoPointsReplaced = 14,
  kUndoAdditionUndone = 15,
  kUndoRandomisedFindNew = 16,
  kUndoRandomisedKeep = 17,
  kUndoRateRelabelled = 18,
};

bool isPointCode(uint8_t code);  // 3..8, 14, 15
bool isWholeSampleCode(uint8_t code);  // 2, 11, 12
bool isRangeCode(uint8_t code);  // 9, 10, 13, 16, 17

// A whole-sample change leaves no segment selected: its offsets may lie past the end.
void clearSelection(analysis::DocumentHost& host);
// After a whole-sample change: zoom 1 over the whole sample, the locator buttons placed
// for the locators as they now stand, and no segment selected.
void showWholeSample(analysis::DocumentHost& host, ViewWindow& window);

// The channel items, the "L + R" button and the top segment bar as the sample's channels
// and link state want them: mono, linked stereo or stereo edited apart.
void showChannelControls(analysis::DocumentHost& host, ViewWindow& window);

// Status panel 1 while a long sample's exchange runs.
extern const char* const kUndoingText;
extern const char* const kRedoingText;

// The text a failed undo copy refuses its change with.
extern const char* const kUndoCopyFailedText;

class UndoModel {
 public:
  UndoModel(analysis::DocumentHost& host, TransportControl& transport, ViewWindow& window)
      : host_(host), transport_(transport), window_(window) {}

  // Before an audio change: the caption "&Undo", and whether the title was clean.
  void ResetUndoCaption();
  // After an audio change: the title with its "*".
  void markModified();

  // The whole-sample snapshot of the processing commands (code 2).
  bool DoUndo() { return recordWholeSample(kUndoProcessed); }
  // The whole sample, its format, link state and points under `code` (2, 11, 12). With
  // undo off: nothing recorded and nothing left to undo. False when the copy could not
  // be written whole; nothing is then left to undo and the change must not happen.
  bool recordWholeSample(uint8_t code);
  // The same for a command that goes on in `then(recorded)` on the main thread: a long
  // sample's copy is written by the undo file's thread, so the caller keeps Busy set
  // and leaves the sample as it is until `then` runs; a short one's here and now.
  void recordWholeSample(uint8_t code, std::function<void(bool recorded)> then);
  // The same in two steps, for a copy another thread writes: the format, link state and
  // points recorded with nothing to undo yet; then, once the copy of `size` bytes is
  // whole, the code and Undo enabled (on the host alone, since that may come later
  // than this model lives).
  void prepareWholeSample();
  static void commitWholeSample(analysis::DocumentHost& host, int64_t size, uint8_t code);
  // The bytes start .. end of the sample under `code` (9, 10, 13, 16, 17); as above.
  bool recordRange(uint8_t code, int64_t start, int64_t end);
  // Preferences' switch to off: code 0, the copy emptied.
  void switchUndoOff();
  // Code 0, Undo disabled.
  void leaveNothingToUndo();
  // The user split or linked the channels: a pending point code belongs to the other view.
  void channelViewChanged();

  // How a step that runs once the undo file's thread has ended reaches a model of the
  // window again: `later` hands one to the step.
  using Later = std::function<void(const std::function<void(UndoModel&)>& step)>;

  // Undo or redo of the recorded change. With `later`, a long sample's audio goes
  // through the undo file on its thread: Busy stays set and a status text shows until the
  // exchange's last steps have run; without it (or for a short sample), all of it here.
  void mnuUndoClick(const Later& later = {});

 private:
  static void enableUndo(analysis::DocumentHost& host);
  void enableUndo() { enableUndo(host_); }
  // True when the exchange's audio went to the undo file's thread and ends later.
  bool exchange(const Later& later);
  void endClick();
  void exchangeTitle(uint8_t code);
  void relabelRate();
  void exchangePoints(uint8_t code);
  void finishAudio(uint8_t code, UndoFileResult& file);
  bool takeWholeSample(uint8_t code, UndoFileResult& file);
  bool takeRange(UndoFileResult& file);
  void exchangeFormat();
  void wholeSampleView();

  analysis::DocumentHost& host_;
  TransportControl& transport_;
  ViewWindow& window_;
};

}  // namespace editor
