/*
 * Records sample entries in a fixed table of byte records, and brackets each send. beginSend
 * claims the driver's one exchange or refuses the send at once. finishSend releases it a single
 * time and hands the outcome to endOf, which calls the batch's callbacks or resumes the batch
 * thread.
 */
#include "transfer/SamplerDriver.h"

#include <algorithm>

#include "analysis/DocumentHost.h"
#include "analysis/NumberText.h"
#include "platform/Bytes.h"
#include "platform/Dialogs.h"

namespace transfer {

StatusSink mainStatusPanel() {
  return [](const std::string& text) { analysis::documentHost().setStatusText(1, text); };
}

// A number outside the table writes nothing and gives false. Each record holds the length and the
// rate as little-endian 32-bit values, then bits, channels and two zero bytes.
bool SampleDirectory::record(int number, const SampleDirectoryEntry& entry) {
  if (number < 0 || number >= kDirectoryEntries) return false;
  uint8_t* at = &bytes_[size_t(number) * kDirectoryEntryBytes];
  platform::writeLE32(at, uint32_t(entry.Length));
  platform::writeLE32(at + 4, uint32_t(entry.Rate));
  at[8] = entry.Bits;
  at[9] = entry.Channels;
  at[10] = 0;
  at[11] = 0;
  return true;
}

// A number outside the table gives a default entry.
SampleDirectoryEntry SampleDirectory::entry(int number) const {
  if (number < 0 || number >= kDirectoryEntries) return {};
  const uint8_t* at = &bytes_[size_t(number) * kDirectoryEntryBytes];
  return {int32_t(platform::readLE32(at)), int32_t(platform::readLE32(at + 4)), at[8], at[9]};
}

// dest must hold at least the whole table.
void SampleDirectory::copyTo(SampleTable dest) const {
  std::copy(bytes_.begin(), bytes_.end(), dest.begin());
}

void SampleDirectory::clear() { bytes_.fill(0); }

bool StoringDriver::beginSend(const SampleSend& send) {
  // The send's ends are kept before the check, so a refused send still reaches its own callbacks.
  const SendEnd end{send.Batch, send.Next, send.Failed};
  if (exchangeRunning_) {
    endOf(end, SendOutcome::Refused);
    return false;
  }
  exchangeRunning_ = true;
  sendEnd_ = end;
  sendOpen_ = true;
  return true;
}

void StoringDriver::finishSend(SendOutcome outcome) {
  // A late second end (a driver callback after the first) finds nothing to end.
  if (!sendOpen_) return;
  sendOpen_ = false;
  exchangeRunning_ = false;
  // The member is cleared before the call, so a callback that begins another send finds it empty.
  const SendEnd end = std::move(sendEnd_);
  sendEnd_ = {};
  endOf(end, outcome);
}

void StoringDriver::endOf(const SendEnd& end, SendOutcome outcome) {
  if (end.batch) {
    // In a batch only Stored leads to next; every other outcome calls failed.
    const TransferProc& call = outcome == SendOutcome::Stored ? end.next : end.failed;
    if (call) call();
    return;
  }
  if (platform::Thread* thread = batchThread_.get()) thread->resume();
}

void StoringDriver::failSend(const std::string& text) {
  aborted_ = true;
  platform::messageBox(platform::BoxIcon::Error, text);
  finishSend(SendOutcome::Failed);
}

// No send is opened here, so finishSend cannot end this exchange.
bool StoringDriver::beginExchange() {
  if (exchangeRunning_) return false;
  exchangeRunning_ = true;
  return true;
}

std::string percentText(const std::string& prefix, double percent) {
  return prefix + analysis::fixedTwo(percent, 0) + "%";
}

}  // namespace transfer
