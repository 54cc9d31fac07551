#include "processing/ProcessCommand.h"

#include <optional>
#include <utility>

#include "analysis/Document.h"
#include "editor/EditState.h"
#include "platform/Dialogs.h"
#include "platform/FileStream.h"
#include "platform/TempFiles.h"

namespace processing {

int16_t ProcessCursor = 0;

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
    const int fd = file->fd();
    return std::unique_ptr<WorkCopy>(new WorkCopy(fd, std::move(file)));
  }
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
  ~StartGuard() {
    if (released_) return;
    if (busy) host_.ClearBusy();
    if (hourglass) {
      host_.restoreCursor();
      editor::ShownCursor = ProcessCursor;
    }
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

bool ProcessRunner::run(const CommandSteps& steps, const ProcessJob& job,
                        std::function<void(const ProcessResult&)> done) {
  host_.setStatusText(1, steps.statusText);
  undo_.ResetUndoCaption();
  StartGuard guard(host_, undo_, steps);
  // The snapshot's fields now, its code only once the thread's copy is whole: until then
  // the undo file holds neither the old nor the new sample.
  const bool useUndo = doc::UndoEnabled && doc::UndoStream;
  if (useUndo) {
    undo_.prepareWholeSample();
    guard.work = WorkCopy::onUndoFile();
  } else {
    undo_.leaveNothingToUndo();
    guard.work = WorkCopy::onTempFile();
  }
  if (!guard.work) return false;
  if (steps.afterSnapshot) steps.afterSnapshot();
  guard.afterSnapshotRan = true;
  ProcessCursor = editor::ShownCursor;
  host_.showHourglass();
  guard.hourglass = true;
  host_.SetBusy();
  guard.busy = true;

  const ThreadFactory& make = processThreadFactory();
  std::unique_ptr<ProcessThread> thread =
      make ? make(job, doc::SampleStream, guard.work->store()) : nullptr;
  if (!thread) return false;
  std::shared_ptr<WorkCopy> work(std::move(guard.work));
  const uint8_t code = steps.undoCode;
  const int64_t oldSize = job.sampleSize;
  analysis::DocumentHost& host = host_;
  startProcessThread(std::move(thread), [work, code, oldSize, &host,
                                         done = std::move(done)](const ProcessResult& result) {
    if (work->undoCopy() && result.succeeded())
      editor::UndoModel::commitWholeSample(host, oldSize, code);
    if (done) done(result);
  });
  guard.release();
  return true;
}

void finishInPlace(analysis::DocumentHost& host, editor::UndoModel& undo,
                   const ProcessResult& result) {
  host.ClearBusy();
  doc::WaveDirty = true;
  host.RenderWave();
  host.restoreCursor();
  editor::ShownCursor = ProcessCursor;
  host.reloadPlayer();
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
  if (!stereo) {
    doc::LeftLocator = 0;
    doc::RightLocator = format.sampleSize;
  }
}

}  // namespace processing
