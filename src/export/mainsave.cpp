/*
 * Plans the whole-sample save as one file named from the job, sampleSize long, in mode 3 for
 * stereo and mode 1 for mono.
 */
#include "export/mainsave.h"

#include "export/SaveNames.h"
#include "export/SegmentPlan.h"

namespace exporting {

tmainsave::tmainsave(SaveJob job) : SaveThread(std::move(job)) {}

PlannedFile sampleFile(const SaveJob& job) {
  PlannedFile file;
  file.name = singleFileName(job.name);
  file.length = job.sampleSize;
  file.mode = job.stereo() ? 3 : 1;
  return file;
}

}  // namespace exporting
