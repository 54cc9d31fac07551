#include "export/saveseg.h"

#include "export/SaveNames.h"
#include "export/SegmentPlan.h"

namespace exporting {

ttseg::ttseg(SaveJob job) : SaveThread(std::move(job)) {}

PlannedFile selectedSegmentFile(const SaveJob& job) {
  PlannedFile file;
  file.name = singleFileName(job.name);
  if (!job.channelsApart()) {
    file.start = job.selectedStart;
    file.length = job.selectedEnd - job.selectedStart;
    file.mode = job.stereo() ? 3 : 1;
    return file;
  }
  // c = 2 is the left channel, whose samples start the frame.
  const int c = job.soloLeft && job.fileLoaded ? 2 : 1;
  const int64_t frameStart = clearLowBits(job.selectedStart);
  file.start = frameStart + (2 - c) * 2;
  // Whole frames from the first to the last: an odd frame count keeps its last sample.
  file.length = (clearLowBits(job.selectedEnd) - frameStart) / 2;
  return file;
}

}  // namespace exporting
