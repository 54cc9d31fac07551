/*
 * Writes each pass of a bank job in order, as DLS or GigaSampler when isDls is set and as
 * SoundFont otherwise. Each pass's name goes to written or to failed, and each failed name has its
 * reason at the same index. A failure shows its error box and the loop moves on to the next pass.
 */
#include "export/fontsave.h"

#include "export/DlsBank.h"
#include "export/FileIONotifier.h"
#include "export/Sf2Bank.h"
#include "platform/Dialogs.h"

namespace exporting {

BankSaveResult runBankSave(const BankJob& job) {
  BankSaveResult result;
  for (const BankPass& pass : job.passes) {
    const platform::SaveStatus status =
        job.isDls ? WriteDlsBank(job, pass) : WriteSf2Bank(job, pass);
    if (!status.saved) {
      result.failed.push_back(pass.name);
      result.reasons.push_back(status.reason);
      if (job.isDls)
        platform::messageBox(platform::BoxIcon::Error,
                             platform::withReason(kBankWriteErrorText, status.reason));
      else
        ShowSf2SaveError(status.reason);
      continue;
    }
    result.written.push_back(pass.name);
    // Only a GigaSampler pass that was written is announced.
    if (job.isGig) notifyNewInstrument(pass.name);
  }
  return result;
}

platform::Thread* startFontSaveThread(std::unique_ptr<tfontsave> thread,
                                      std::function<void(const tfontsave&)> done) {
  return startWorkerThreadOf(std::move(thread), std::move(done));
}

}  // namespace exporting
