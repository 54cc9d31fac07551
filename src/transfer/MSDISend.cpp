/*
 * Runs on its own thread: it resets the abort flag and the answer, sets the busy flag, hands each
 * planned piece to the main thread and suspends until the driver resumes it. After a piece marked
 * askNext it asks whether to go on, and an abort or a stop answer ends the loop. A planned key map
 * goes out last unless the transfer was aborted.
 */
#include "transfer/MSDISend.h"

#include "analysis/Document.h"
#include "transfer/TransferState.h"

namespace transfer {

void TSMDISend::execute() {
  TransferAborted = false;
  doc::Busy = true;
  Answer = 0;
  for (const PlannedPiece& piece : plan_.pieces) {
    if (!sendAndWait(piece)) break;
    if (piece.askNext && !goOn()) break;
  }
  if (!plan_.mapping || abortedNow()) return;
  synchronize([this] { steps_.sendMapping(*plan_.mapping); });
  // The type 3 map is complete when the call returns; the others end by resuming us.
  if (plan_.mapping->waitsForResume) suspend();
}

bool TSMDISend::abortedNow() {
  // The shared flag is read first, so the main thread is asked about the driver's own abort only
  // when it is clear.
  if (TransferAborted) return true;
  bool aborted = true;
  synchronize([&] { aborted = steps_.aborted(); });
  return aborted;
}

bool TSMDISend::sendAndWait(const PlannedPiece& piece) {
  bool sent = false;
  synchronize([&] {
    if (TransferAborted || steps_.aborted()) return;
    steps_.sendCurrent(piece);
    sent = true;
  });
  if (!sent) return false;
  // A resume that came while we were still on the main thread is remembered.
  suspend();
  return true;
}

bool TSMDISend::goOn() {
  if (abortedNow()) return false;
  synchronize([this] { Answer = steps_.askNext(); });
  const bool stop = Answer == 1;
  // Reset so the next question starts as pending.
  Answer = 0;
  return !stop;
}

SampleSend sampleSendFor(const PlannedPiece& piece, const analysis::WaveFormat& format,
                         bool linked, bool regionOnly) {
  SampleSend send;
  send.Name = piece.name;
  send.Number = piece.number;
  send.Start = piece.start;
  send.Length = piece.length;
  send.Channels = uint8_t(format.channels);
  send.Rate = format.rate;
  send.Bits = uint8_t(format.bits);
  send.Linked = linked;
  send.RegionOnly = regionOnly;
  send.OutChannels = piece.channelStep;
  send.Index = piece.index;
  send.RootKey = piece.rootKey;
  send.LowKey = piece.lowKey;
  send.HighKey = piece.highKey;
  return send;
}

}  // namespace transfer
