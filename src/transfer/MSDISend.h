#pragma once
// The send thread of the Sampler Transfer window: it walks a plan made before it starts,
// hands each piece to the driver on the main thread and then waits until the driver
// resumes it, so one piece is in flight at a time. It reads nothing shared but its plan
// and the abort flag; everything else happens in its steps on the main thread.

#include <atomic>
#include <cstdint>

#include "platform/Thread.h"
#include "transfer/SamplerDriver.h"
#include "transfer/TransferPlan.h"

namespace transfer {

// The thread's steps, run on the main thread; the window implements them.
class SendSteps {
 public:
  virtual ~SendSteps() = default;
  // TransferAborted or the driver's own abort.
  virtual bool aborted() = 0;
  // SendSample for the piece. Its end resumes the thread.
  virtual void sendCurrent(const PlannedPiece& piece) = 0;
  // The question between segments: 2 to go on, 1 to stop (the abort is already made).
  virtual uint8_t askNext() = 0;
  virtual void sendMapping(const PlannedMapping& mapping) = 0;
};

class TSMDISend final : public platform::Thread {
 public:
  // Both stay owned by the caller and must outlive the thread.
  TSMDISend(const TransferPlan& plan, SendSteps& steps) : plan_(plan), steps_(steps) {}

  // 0 pending, 1 stop, 2 go on: written on the main thread, read here.
  std::atomic<uint8_t> Answer{0};

 protected:
  void execute() override;

 private:
  bool abortedNow();
  // False when the transfer was aborted before the piece went out.
  bool sendAndWait(const PlannedPiece& piece);
  bool goOn();

  const TransferPlan& plan_;
  SendSteps& steps_;
};

// SendSample's arguments for a piece of a sample of this format.
SampleSend sampleSendFor(const PlannedPiece& piece, const analysis::WaveFormat& format,
                         bool linked, bool regionOnly);

}  // namespace transfer
