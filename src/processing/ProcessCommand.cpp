/*
 * Runs a processing command in a fixed order: prepares the undo state, picks the work copy (the
 * undo file when undo is on, else a temporary file), marks the window busy, then asks the starter
 * to launch the thread. A StartGuard undoes the steps already taken and shows the failure text if
 * anything fails before the thread starts. The completion commits the undo snapshot only when the
 * undo file was the work copy and the run succeeded; finishInPlace and applyConvertedFormat then
 * restore the window and the sample's format.
 */
#include "processing/ProcessCommand.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "analysis/Document.h"
#include "editor/EditState.h"
#include "platform/Dialogs.h"
#include "platform/FileStream.h"
#include "platform/TempFiles.h"

namespace processing {

int16_t ProcessCursor = 0;
bool RandomiseRecut = false;

// Callers may assign through the returned reference; run treats an empty factory as a failed
// start.
ThreadFactory& processThreadFactory() {
  static ThreadFactory factory = makeProcessThread;
  return factory;
}

namespace {

// The work copy of one command: the undo file, or a "BLRND" file of its own that goes
// when the command ends, whichever way.
class WorkCopy {
 public:
  static std::unique_ptr<WorkCopy> onUndoFile() {
    if (!doc::UndoStream) return nullptr;
    return std::unique_ptr<WorkCopy>(new WorkCopy(doc::UndoStream->fd(), std::nullopt));
  }
  static std::unique_ptr<WorkCopy> onTempFile() {
    std::optional<platform::TempFile> file = platform::createTempFile("BLRND");
    if (!file) return nullptr;
    // Read before the move so it comes from the file still owned here; the order in which
    // constructor arguments are evaluated is unspecified.
    const int fd = file->fd();
    return std::unique_ptr<WorkCopy>(new WorkCopy(fd, std::move(file)));
  }
  // Only an own temporary file is removed; the undo file is never removed here.
  ~WorkCopy() {
    if (own_) own_->remove();
  }
  WorkStore& store() { return store_; }
  bool undoCopy() const { return !own_; }

 private:
  WorkCopy(int fd, std::optional<platform::TempFile> own)
      : own_(std::move(own)), file_(fd), store_(file_) {}
  std::optional<platform::TempFile> own_;
  platform::FileStream file_;
  FileWorkStore store_;
};

// Puts the window back when the command fails before its thread runs.
class StartGuard {
 public:
  StartGuard(analysis::DocumentHost& host, editor::UndoModel& undo, const CommandSteps& steps)
      : host_(host), undo_(undo), steps_(steps) {}
  StartGuard(const StartGuard&) = delete;
  StartGuard& operator=(const StartGuard&) = delete;
  // Runs only when release was never reached, undoing just the steps whose flags were set, so an
  // early return restores exactly what changed.
  ~StartGuard() {
    if (released_) return;
    if (busy) host_.ClearBusy();
    if (hourglass) restoreProcessCursor(host_);
    work.reset();
    if (steps_.closesDevice && afterSnapshotRan) host_.openPlayer();
    undo_.leaveNothingToUndo();
    platform::messageBox(platform::BoxIcon::Error, steps_.failureText);
  }
  void release() { released_ = true; }

  bool busy = false;
  bool hourglass = false;
  bool afterSnapshotRan = false;
  std::unique_ptr<WorkCopy> work;

 private:
  analysis::DocumentHost& host_;
  editor::UndoModel& undo_;
  const CommandSteps& steps_;
  bool released_ = false;
};

}  // namespace

WorkStoreHook& workStoreHook() {
  static WorkStoreHook hook;
  return hook;
}

void restoreProcessCursor(analysis::DocumentHost& host) {
  host.restoreCursor();
  editor::ShownCursor = ProcessCursor;
  host.showWaveformCursor(ProcessCursor);
}

bool ProcessRunner::run(const CommandSteps& steps, const Starter& start) {
  StartGuard guard(host_, undo_, steps);
  if (steps.busyAtOnce) {
    doc::Busy = true;
    guard.busy = true;
  }
  if (steps.statusAt == StatusAt::BeforeCaption) host_.setStatusText(1, steps.statusText);
  undo_.ResetUndoCaption();
  if (steps.statusAt == StatusAt::BeforeSnapshot) host_.setStatusText(1, steps.statusText);
  // The snapshot's fields now, its code only once the thread's work succeeded: until then
  // the undo file holds neither the old nor the new sample.
  const bool useUndo = doc::UndoEnabled && doc::UndoStream;
  const bool region = steps.snapshot == SnapshotKind::Region;
  // A whole-sample copy spans 0 to SampleSize, clamped to what the stream holds.
  const RegionCopy copy =
      region ? currentRegionCopy()
             : RegionCopy{0, std::clamp<int64_t>(doc::SampleSize, 0, doc::SampleStream.size())};
  // Only a whole-sample copy into the undo file prepares undo; a region copy or a temporary work
  // file leaves nothing to undo, and UndoSize goes to 0 when undo is on.
  if (useUndo && !region) {
    undo_.prepareWholeSample();
  } else {
    undo_.leaveNothingToUndo();
    if (useUndo) doc::UndoSize = 0;
  }
  guard.work = useUndo ? WorkCopy::onUndoFile() : WorkCopy::onTempFile();
  if (!guard.work) return false;
  if (steps.afterSnapshot) steps.afterSnapshot();
  guard.afterSnapshotRan = true;
  // Saved before the hourglass replaces it, so restoreProcessCursor can bring it back.
  ProcessCursor = editor::ShownCursor;
  host_.showHourglass();
  guard.hourglass = true;
  host_.SetBusy();
  guard.busy = true;
  if (steps.statusAt == StatusAt::AfterBusy) host_.setStatusText(1, steps.statusText);

  // Shared with the completion, which keeps a temporary file alive until the thread's run is done.
  std::shared_ptr<WorkCopy> work(std::move(guard.work));
  const WorkStoreHook& hook = workStoreHook();
  WorkStore& store = hook ? hook(work->store()) : work->store();
  const uint8_t code = steps.undoCode;
  analysis::DocumentHost& host = host_;
  // host is captured by reference, so the host must outlive the running thread.
  const bool started = start(store, [work, code, copy, region, &host](bool succeeded) {
    if (!work->undoCopy() || !succeeded) return;
    if (region) doc::UndoStart = copy.start;
    editor::UndoModel::commitWholeSample(host, copy.size, code);
  });
  // A thread that never started leaves `work` the last owner: its file goes here.
  if (!started) return false;
  guard.release();
  return true;
}

bool ProcessRunner::run(const CommandSteps& steps, const ProcessJob& job,
                        std::function<void(const ProcessResult&)> done) {
  // job and done are captured by reference, which holds because run calls the starter before
  // returning; done is then moved into the completion.
  return run(steps, [&job, &done](WorkStore& work, std::function<void(bool)> finished) {
    const ThreadFactory& make = processThreadFactory();
    // An empty factory or a null thread reports a failed start, so the guard restores the window.
    std::unique_ptr<ProcessThread> thread = make ? make(job, doc::SampleStream, work) : nullptr;
    if (!thread) return false;
    startProcessThread(std::move(thread), [finished = std::move(finished),
                                           done = std::move(done)](const ProcessResult& result) {
      finished(result.succeeded());
      if (done) done(result);
    });
    return true;
  });
}

void finishInPlace(analysis::DocumentHost& host, editor::UndoModel& undo,
                   const ProcessResult& result) {
  host.ClearBusy();
  doc::WaveDirty = true;
  host.RenderWave();
  restoreProcessCursor(host);
  host.reloadPlayer();
  // Only a successful run marks the document modified; the wave and the player are refreshed
  // either way.
  if (result.succeeded()) undo.markModified();
  host.ShowFormatStatus();
}

void applyConvertedFormat(const ConvertedFormat& format) {
  doc::SampleSize = format.sampleSize;
  doc::SampleChannels = format.channels;
  doc::SampleByteRate = format.byteRate;
  const bool stereo = format.channels == 2;
  doc::StereoLinked = stereo;
  doc::FirstChannel = 1;
  doc::LastChannel = stereo ? 2 : 1;
  // Output other than two channels drops stereo linking and resets the locators to the whole
  // sample; stereo keeps the old locators.
  if (!stereo) {
    doc::LeftLocator = 0;
    doc::RightLocator = format.sampleSize;
  }
}

}  // namespace processing
