#pragma once
// The state the Sampler Transfer window and its send thread share, process-wide as the
// document is, in one place. The thread reads only its plan and the atomics below; the
// rest is written on the main thread.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/MemoryStream.h"

namespace transfer {

// The user aborted (Abort dump, Esc, No to the question); cleared at the start and the
// end of every send.
extern std::atomic<bool> TransferAborted;
// The sampler's number of the piece being sent: Position + the profile's offset, plus
// one per segment sent.
extern int32_t TransferSampleNumber;
extern bool SendRegionOnly;
// The piece being sent: byte offset, bytes per channel, channel step.
extern int32_t SendStart;
extern int32_t SendLength;
extern uint8_t SendChannelStep;
extern std::string SendSampleName;
extern std::string SendBaseName;
extern int32_t SendSegmentCount;
// A sample arrived while no file was loaded, or into the loaded document.
extern bool ReceivedNewDocument;
extern bool ReceivedSample;
// The letter the next key map's names take, "a" to "z".
extern std::string SampleNameLetter;
// Back to "a" when the letter is missing or has gone past "z"; gives the letter.
std::string& wrapSampleNameLetter();
// Filled by the batch window; lives as long as the program.
extern std::vector<std::string> SentSampleNames;
// Where a receive lands; swapped into the document only when it is complete.
extern platform::MemoryStream ReceiveBuffer;

}  // namespace transfer
