/*
 * Holds the installed Shell, with a fallback whose requests all return false, and looks programs
 * up along $PATH the way a shell does.
 */
#include "platform/Shell.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace platform {

namespace {

class NoShell final : public Shell {
 public:
  bool openPath(const std::string&) override { return false; }
  bool openUrl(const std::string&) override { return false; }
};

Shell* installed = nullptr;

}  // namespace

std::string findProgram(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return {};
  const char* path = std::getenv("PATH");
  std::string_view folders = path ? path : "";
  while (!folders.empty()) {
    // When no colon is left, find gives npos and the min makes it the whole rest, so the
    // remove_prefix below empties folders and ends the loop; "/bin::/usr/bin" yields "/bin", "",
    // "/usr/bin".
    const size_t end = std::min(folders.find(':'), folders.size());
    const std::string_view folder = folders.substr(0, end);
    folders.remove_prefix(std::min(end + 1, folders.size()));
    // An empty entry would mean the current folder: never a place to take a program from.
    if (folder.empty()) continue;
    const std::string candidate = std::string(folder) + "/" + name;
    struct stat st {};
    // A folder can pass access X_OK, so stat must also show a regular file.
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return {};
}

void installShell(Shell* shell) { installed = shell; }

Shell& shell() {
  static NoShell none;
  return installed ? *installed : none;
}

}  // namespace platform
