#pragma once
// The load thread. It does no work of its own: each of its five steps runs on the main
// thread through synchronize(), so the document is replaced there while the window is
// disabled.

#include "platform/Thread.h"

namespace analysis {

class ttload final : public platform::Thread {
 protected:
  void execute() override;

 private:
  void PrepareLoad();
  void ResetDocument();
  void ReadFile();
  void ShowFileInfo();
  void EnableEditor();

  // The read failed and the document is closed; the last two steps are left out.
  bool readFailed_ = false;
};

}  // namespace analysis
