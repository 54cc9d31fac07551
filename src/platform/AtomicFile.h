#pragma once
// Replacing a small file so that a reader or a crash sees either the old contents or
// the new, never a mix: a temporary file beside it, flushed to disk, renamed over it.

#include <QFile>
#include <QSaveFile>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A file the user chose, written beside its target and renamed over it only once every
// byte is on disk, so a failed save keeps what was there and leaves no partial file.
// Only a missing name or a regular file may be replaced: renaming over a folder, device
// or FIFO would destroy it. No folder is made: a missing folder fails. Each failure
// keeps the system's reason (the strerror text of the failing step).
class AtomicSave {
 public:
  explicit AtomicSave(const std::string& name);
  AtomicSave(const AtomicSave&) = delete;
  AtomicSave& operator=(const AtomicSave&) = delete;
  // Without a commit the temporary file goes.
  ~AtomicSave();

  bool open();
  // True when the file took all n bytes.
  bool write(const uint8_t* data, int64_t n);
  // Overwrites n bytes at `offset`, then goes on at the end: a size field set once its
  // contents are written.
  bool writeAt(int64_t offset, const uint8_t* data, int64_t n);
  // Flushed, synced, renamed over the target. QFileDevice::close() ignores a failed
  // final flush and QSaveFile::commit() a failed sync, so both are checked first.
  bool commit();
  const std::string& reason() const { return reason_; }

 private:
  bool fail(int error);
  std::string name_;
  QSaveFile file_;
  std::string reason_;
  bool open_ = false;
};

struct SaveStatus {
  bool saved = false;
  std::string reason;  // why not, when not saved
};

// The whole of `bytes` as one AtomicSave.
SaveStatus saveFileAtomically(const std::string& name, const std::vector<uint8_t>& bytes);

// Creates the folder when missing. False when any step fails; the old file then stays
// as it was and no temporary file is left behind. An existing file keeps its mode (a new
// one is its owner's only); a symbolic link stays a link to the replaced file. Where the
// file system allows it the contents are written into an unnamed file (O_TMPFILE), which
// gets a name, "<target>.XXXXXX", only for the rename: a process killed while it writes
// leaves nothing behind.
bool replaceFileDurably(const std::filesystem::path& target, std::string_view contents);

// Removes what replacements of target cut short left beside it: regular files named as
// their temporaries are, target's name, a dot and six letters or digits. Only safe under
// a lock that every replacement of target holds while its temporary exists.
void removeStaleTemporaries(const std::filesystem::path& target);

}  // namespace platform
