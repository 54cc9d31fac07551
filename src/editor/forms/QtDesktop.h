#pragma once
// The desktop's side of the shell and help services.

#include <string>

#include "platform/Help.h"
#include "platform/Shell.h"

class QtShell final : public platform::Shell {
 public:
  bool openPath(const std::string& path) override;
  bool startProgram(const std::string& program,
                    const std::vector<std::string>& arguments) override;
  bool openUrl(const std::string& address) override;
};

// The help document is "Bracken.hlp" beside the program; none ships, so without it
// every request shows "Unable to open help file " and its path.
class QtHelp final : public platform::Help {
 public:
  void showContents() override;
  // A document the desktop opens has no topics to jump to: it opens at its start.
  void showTopic(int topic) override;
};
