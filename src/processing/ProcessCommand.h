#pragma once
// The pattern every processing command follows once its options are confirmed: status
// text, the undo snapshot or a work file, the hourglass, Busy, and one worker thread; then,
// on the main thread, the snapshot committed only when the thread's copy was whole. A
// failure before the thread runs puts everything back and shows the failure text once.
// The commands' differences are data (CommandSteps); the windows give the dialogs. The
// completion uses the host alone: the undo model handed in may be a window's temporary.

#include <cstdint>
#include <functional>
#include <memory>

#include "analysis/DocumentHost.h"
#include "editor/UndoModel.h"
#include "processing/ProcessThreads.h"

namespace processing {

// What the undo snapshot covers: the whole sample (code 2), or the region between the
// locators (codes 16 and 17, for the randomise commands).
enum class SnapshotKind : uint8_t { WholeSample, Region };

struct CommandSteps {
  const char* statusText = "";
  SnapshotKind snapshot = SnapshotKind::WholeSample;
  uint8_t undoCode = editor::kUndoProcessed;
  // Runs right after the snapshot (Invert stops the player, Convert closes the device).
  std::function<void()> afterSnapshot;
  // The command closed the device: a failure before the thread runs reopens it.
  bool closesDevice = false;
  // The failure text of the command.
  const char* failureText = kProcessFailedText;
};

// The waveform's cursor while a processing thread runs.
extern int16_t ProcessCursor;

using ThreadFactory = std::function<std::unique_ptr<ProcessThread>(
    const ProcessJob&, platform::MemoryStream&, WorkStore&)>;

// The threads the runner makes: makeProcessThread unless a test put its own here (one
// giving nullptr is a thread that cannot be made).
ThreadFactory& processThreadFactory();

class ProcessRunner {
 public:
  ProcessRunner(analysis::DocumentHost& host, editor::UndoModel& undo) : host_(host), undo_(undo) {}

  // Steps from the status text to the thread's start. `done` runs on the main thread
  // with the thread's result after the snapshot was committed or dropped. False when the
  // command failed before its thread ran (the box shown, the window as it was).
  bool run(const CommandSteps& steps, const ProcessJob& job,
           std::function<void(const ProcessResult&)> done);

 private:
  analysis::DocumentHost& host_;
  editor::UndoModel& undo_;
};

// The completion of Quantise, Normalise and Invert: Busy cleared, the wave redrawn, the
// cursor back, the player's buffers read again, and on success the modified title and
// the format status.
void finishInPlace(analysis::DocumentHost& host, editor::UndoModel& undo,
                   const ProcessResult& result);

// The thread's new format applied to the document after a channel conversion.
void applyConvertedFormat(const ConvertedFormat& format);

}  // namespace processing
