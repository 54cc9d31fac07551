#include "export/regionsave.h"

#include "export/SaveNames.h"
#include "export/SegmentPlan.h"

namespace exporting {

ttsregion::ttsregion(SaveJob job) : SaveThread(std::move(job)) {}

// Stereo in whole frames, also with the channels apart; mono to the sample, so a region
// at an odd sample keeps its first and last sample.
PlannedFile regionFile(const SaveJob& job) {
  PlannedFile file;
  file.name = singleFileName(job.name);
  if (!job.stereo()) {
    file.start = job.leftLocator;
    file.length = job.rightLocator - job.leftLocator;
    return file;
  }
  file.start = clearLowBits(job.leftLocator);
  file.length = clearLowBits(job.rightLocator) - file.start;
  file.mode = 3;
  return file;
}

}  // namespace exporting
