#pragma once
// Opening a file or an address the way the desktop does, in place of the shell's "open"
// verb. The program installs the desktop's implementation; tests install fakes.

#include <string>
#include <vector>

namespace platform {

class Shell {
 public:
  virtual ~Shell() = default;
  // A missing path fails. A program starts with no arguments; any other file opens in
  // the application the desktop chooses for it. False when nothing could be started.
  virtual bool openPath(const std::string& path) = 0;
  // Starts the program with exactly these arguments: no shell and no quoting between.
  // False when it could not be started.
  virtual bool startProgram(const std::string& /*program*/,
                            const std::vector<std::string>& /*arguments*/) {
    return false;
  }
  // An address such as the home page, in the desktop's browser.
  virtual bool openUrl(const std::string& address) = 0;
};

// The program of that name as a shell finds it: the first executable regular file of
// that name in a folder of $PATH. Empty when there is none; a name with a "/" in it, or
// none at all, is no program name.
std::string findProgram(const std::string& name);

// The service stays owned by the caller; nullptr uninstalls it. Without one, every
// request fails.
void installShell(Shell* shell);
Shell& shell();

}  // namespace platform
