#pragma once
// The DLS, GigaSampler and SoundFont save: one bank per channel pass, each built from the
// job alone and written through the atomic writer. A pass that cannot be written says so
// in its writer's box (shown on the main thread while the thread waits) and the next
// pass runs. A complete GigaSampler file is announced through FileIO.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "export/BankJob.h"
#include "export/SaveThread.h"
#include "platform/Thread.h"

namespace exporting {

struct BankSaveResult {
  std::vector<std::string> written;
  std::vector<std::string> failed;  // each with its reason in `reasons`
  std::vector<std::string> reasons;
};

// The passes' work, on whatever thread runs it.
BankSaveResult runBankSave(const BankJob& job);

class tfontsave final : public JobThread<BankJob, BankSaveResult, runBankSave> {
 public:
  using JobThread::JobThread;
};

// Started as every save thread is; `done` runs on the main thread with the finished
// thread.
platform::Thread* startFontSaveThread(std::unique_ptr<tfontsave> thread,
                                      std::function<void(const tfontsave&)> done);

}  // namespace exporting
