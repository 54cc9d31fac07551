/*
 * Turns a job's kind into its list of planned files. Only Segments plans more than one, and a kind
 * outside the enum plans none.
 */
#include "export/SegmentPlan.h"

namespace exporting {

std::vector<PlannedFile> planSave(const SaveJob& job) {
  switch (job.kind) {
    case SaveKind::Sample:
      return {sampleFile(job)};
    case SaveKind::Region:
      return {regionFile(job)};
    case SaveKind::SelectedSegment:
      return {selectedSegmentFile(job)};
    case SaveKind::SegmentAt:
      return {segmentAtFile(job)};
    case SaveKind::Segments:
      return segmentFiles(job);
  }
  return {};
}

}  // namespace exporting
