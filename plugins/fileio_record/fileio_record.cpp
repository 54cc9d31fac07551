// A FileIO for the tests: each call appends "call <path> <size of the file now>" to the
// log BL_FILEIO_LOG names, and the unload appends "unload".
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

namespace {

void note(const char* line, const char* path, long long size) {
  const char* log = std::getenv("BL_FILEIO_LOG");
  if (!log) return;
  if (FILE* f = std::fopen(log, "a")) {
    if (path)
      std::fprintf(f, "%s %s %lld\n", line, path, size);
    else
      std::fprintf(f, "%s\n", line);
    std::fclose(f);
  }
}

__attribute__((destructor)) void unloaded() { note("unload", nullptr, 0); }

}  // namespace

extern "C" void NotifyGSAppOfNewInstrument(const char* path) {
  struct stat st {};
  const long long size = path && ::stat(path, &st) == 0 ? (long long)st.st_size : -1;
  note("call", path ? path : "(null)", size);
}
