#pragma once
// The pattern every processing command follows once its options are confirmed: status
// text, the undo snapshot or a work file, the hourglass, Busy, and one worker thread; then,
// on the main thread, the snapshot committed only when the thread's work succeeded. A
// failure before the thread runs puts everything back and shows the failure text once.
// The commands' differences are data (CommandSteps); the windows give the dialogs. The
// completion uses the host alone: the undo model handed in may be a window's temporary.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "analysis/Document.h"
#include "analysis/DocumentHost.h"
#include "editor/UndoModel.h"
#include "processing/ProcessThreads.h"
#include "processing/trandom.h"

namespace processing {

// What the undo snapshot covers: the whole sample with its format and points (codes 2
// and 11), or the region between the locators from its frame-aligned start (16, 17).
enum class SnapshotKind : uint8_t { WholeSample, Region };

// Where the status text is set: before ResetUndoCaption (most commands), between it and
// the snapshot (Convert), or after Busy and the hourglass (Randomise).
enum class StatusAt : uint8_t { BeforeCaption, BeforeSnapshot, AfterBusy };

struct CommandSteps {
  const char* statusText = "";
  StatusAt statusAt = StatusAt::BeforeCaption;
  SnapshotKind snapshot = SnapshotKind::WholeSample;
  uint8_t undoCode = editor::kUndoProcessed;
  // Busy from the first step on (Normalise sets it as soon as OK is pressed).
  bool busyAtOnce = false;
  // Runs right after the snapshot (Invert stops the player, Convert closes the device).
  std::function<void()> afterSnapshot;
  // The command closed the device: a failure before the thread runs reopens it.
  bool closesDevice = false;
  // The failure text of the command.
  const char* failureText = kProcessFailedText;
};

// The waveform's cursor while a processing thread runs.
extern int16_t ProcessCursor;
// The running randomise is the plain Randomise command, which finds the hits anew.
extern bool RandomiseRecut;
// The hourglass gone and the waveform's cursor back from ProcessCursor.
void restoreProcessCursor(analysis::DocumentHost& host);

using ThreadFactory = std::function<std::unique_ptr<ProcessThread>(
    const ProcessJob&, platform::MemoryStream&, WorkStore&)>;

// The threads the runner makes: makeProcessThread unless a test put its own here (one
// giving nullptr is a thread that cannot be made).
ThreadFactory& processThreadFactory();

// What every command's thread works through: the real work copy unless a test put a
// wrapper here (to make a copy or a read fail).
using WorkStoreHook = std::function<WorkStore&(WorkStore& real)>;
WorkStoreHook& workStoreHook();

class ProcessRunner {
 public:
  ProcessRunner(analysis::DocumentHost& host, editor::UndoModel& undo) : host_(host), undo_(undo) {}

  // Makes and starts the command's thread over `work`; the thread's end (main thread)
  // must call `finished(succeeded)` once. False when no thread could be made or started.
  using Starter =
      std::function<bool(WorkStore& work, std::function<void(bool succeeded)> finished)>;

  // Steps from the status text to the thread's start. False when the command failed
  // before its thread ran (the box shown, the window as it was).
  bool run(const CommandSteps& steps, const Starter& start);
  // The same with one of the four frame threads; `done` runs on the main thread with its
  // result after the snapshot was committed or dropped.
  bool run(const CommandSteps& steps, const ProcessJob& job,
           std::function<void(const ProcessResult&)> done);

 private:
  analysis::DocumentHost& host_;
  editor::UndoModel& undo_;
};

// A starter for a command thread made as CommandThread(job, SampleStream, work): the
// snapshot is committed or dropped, then `done(thread)` runs, on the main thread.
template <class Thread, class Job, class Done>
ProcessRunner::Starter threadStarter(Job job, const char* failureText, Done done) {
  return [job = std::move(job), failureText, done = std::move(done)](
             WorkStore& work, std::function<void(bool)> finished) {
    startCommandThread(std::make_unique<Thread>(job, doc::SampleStream, work), failureText,
                       [finished = std::move(finished), done](Thread& thread) {
                         finished(thread.result().succeeded());
                         done(thread);
                       });
    return true;
  };
}

// The completion of Quantise, Normalise and Invert: Busy cleared, the wave redrawn, the
// cursor back, the player's buffers read again, and on success the modified title and
// the format status.
void finishInPlace(analysis::DocumentHost& host, editor::UndoModel& undo,
                   const ProcessResult& result);

// The thread's new format applied to the document after a channel conversion.
void applyConvertedFormat(const ConvertedFormat& format);

}  // namespace processing
