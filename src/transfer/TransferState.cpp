/*
 * Defines the shared transfer globals with their starting values. wrapSampleNameLetter resets
 * SampleNameLetter to "a" when it is empty or its first character is above 'z', and returns a
 * reference the caller can advance.
 */
#include "transfer/TransferState.h"

namespace transfer {

std::atomic<bool> TransferAborted{false};
int32_t TransferSampleNumber = 0;
bool SendRegionOnly = false;
int32_t SendStart = 0;
int32_t SendLength = 0;
uint8_t SendChannelStep = 1;
std::string SendSampleName;
std::string SendBaseName;
int32_t SendSegmentCount = 0;
bool ReceivedNewDocument = false;
bool ReceivedSample = false;
std::string SampleNameLetter = "a";
std::vector<std::string> SentSampleNames;
platform::MemoryStream ReceiveBuffer;

std::string& wrapSampleNameLetter() {
  if (SampleNameLetter.empty() || SampleNameLetter[0] > 'z') SampleNameLetter.assign(1, 'a');
  return SampleNameLetter;
}

}  // namespace transfer
