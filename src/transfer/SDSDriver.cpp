#include "transfer/SDSDriver.h"

namespace transfer {

// The protocol has no identify message: Done at once.
void TSDSDriver::Identify(TransferProc Done) {
  if (Done) done_ = std::move(Done);
  if (done_) done_();
}

}  // namespace transfer
