#pragma once
// The hit finder's thread: the analysis off the main thread, with the status text and the
// stereo merge done on the main thread.

#include <string>

#include "platform/Thread.h"

namespace analysis {

class tpseek final : public platform::Thread {
 protected:
  void execute() override;

 private:
  void ShowCutting();
  void RestoreStatus();
  void ApplyStereoLink();
  void analyse();

  std::string keptStatus_;
};

}  // namespace analysis
