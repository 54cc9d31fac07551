#pragma once
// The program's help document in place of WinHelp: its contents, or the page of a topic.
// The program installs the desktop's implementation; tests install fakes.

namespace platform {

class Help {
 public:
  virtual ~Help() = default;
  virtual void showContents() = 0;
  virtual void showTopic(int topic) = 0;
};

// The service stays owned by the caller; nullptr uninstalls it. Without one, help
// requests do nothing.
void installHelp(Help* help);
Help& help();

}  // namespace platform
