/*
 * Stamps a path with stat()'s modification time and size, and keeps the open file's stamp current.
 */
#include "analysis/LoadFileDate.h"

#include <sys/stat.h>

#include "analysis/DocumentResets.h"

namespace analysis {

doc::FileStamp fileStamp(const std::string& path) {
  struct stat info {};
  // An empty path, or a path stat() cannot reach, gives the default stamp.
  if (path.empty() || ::stat(path.c_str(), &info) != 0) return {};
  doc::FileStamp stamp;
  stamp.exists = true;
  stamp.seconds = int64_t(info.st_mtim.tv_sec);
  stamp.nanoseconds = int64_t(info.st_mtim.tv_nsec);
  stamp.size = int64_t(info.st_size);
  return stamp;
}

bool fileExists(const std::string& path) { return fileStamp(path).exists; }

void RefreshFileDate() {
  // With no file open, FileDate is left as it was.
  if (HasFile()) doc::FileDate = fileStamp(doc::CurrentFile);
}

}  // namespace analysis
