#pragma once
// The undo file's part of an Undo or Redo, or of a whole-sample undo copy: the bytes the
// file holds taken out first (when asked), then the bytes handed in written over them and
// the file cut to their length. A long sample's part runs on a thread of its own, so the
// window goes on painting while a hundred megabytes move.

#include <cstdint>
#include <functional>

#include "platform/RawBytes.h"
#include "platform/Thread.h"

namespace editor {

// Below this many bytes moved, the file's part is done before the window would notice:
// it runs where it is asked for.
inline constexpr int64_t kUndoThreadBytes = int64_t(4) << 20;

struct UndoFileJob {
  int fd = -1;  // the undo file's
  // Read the file's first readSize bytes into `restored` before it is written; else
  // `restored` is handed back as it came (the bytes an exchange kept in memory).
  bool read = false;
  int64_t readSize = 0;
  platform::RawBytes restored;
  // Written from the file's start; nobody changes them until the job has ended.
  const uint8_t* bytes = nullptr;
  int64_t size = 0;

  int64_t bytesMoved() const { return (read ? readSize : 0) + size; }
};

struct UndoFileResult {
  bool read = false;     // `restored` holds what was asked for; nothing written if not
  bool written = false;  // the file holds `size` bytes, all of them
  platform::RawBytes restored;
};

UndoFileResult runUndoFileJob(UndoFileJob job);

// The job on a thread; done(result) on the main thread once it is over.
void startUndoFileThread(UndoFileJob job, std::function<void(UndoFileResult&)> done);

// The thread of the job last started, while it lives.
extern platform::ThreadRef UndoFileThread;
// For a window that goes: the running job is waited for, and its end no longer runs.
void dropUndoFileThread();

}  // namespace editor
