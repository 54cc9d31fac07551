/*
 * Plans the job's files and writes each one in order through a FileWriter, counting successes and
 * failures and recording each segment file's smoothed length and number in the per-pass tables.
 * The default form writes through WriteWaveFile and keeps the first failure's reason.
 */
#include "export/SaveBody.h"

#include "export/SegmentPlan.h"

namespace exporting {

namespace {

// A writer that throws counts as a failed file instead of ending the run.
bool writeChecked(const FileWriter& write, const PlannedFile& file, const SaveJob& job) {
  try {
    return write(file.name, file.start, file.length, file.mode, job.format, job.level);
  } catch (...) {
    return false;
  }
}

// Files of pass 1 or 2 are recorded even when their write fails. For example, pass 2, number 3
// stores its smoothed length at lengths[1][2] and sets counts[1] to 3, so counts ends at the last
// file's number.
void recordSegment(const PlannedFile& file, const SaveJob& job, SaveResult& result) {
  if (file.pass < 1 || file.pass > 2) return;
  const size_t pass = size_t(file.pass - 1);
  if (file.number >= 1 && file.number <= kSegmentFilesPerPass)
    result.lengths[pass][size_t(file.number - 1)] =
        int32_t(analysis::SmoothedLength(file.length, job.level));
  result.counts[pass] = file.number;
}

}  // namespace

SaveResult runSave(const SaveJob& job) {
  std::string firstReason;
  SaveResult result = runSave(job, [&firstReason](const std::string& name, int64_t start,
                                                  int64_t length, int mode,
                                                  const analysis::WaveFormat& format,
                                                  uint8_t level) {
    std::string reason;
    const bool written =
        analysis::WriteWaveFile(name, start, length, mode, format, level, &reason);
    // Only the first failure's reason is kept, and later ones are dropped.
    if (!written && firstReason.empty()) firstReason = reason;
    return written;
  });
  result.reason = firstReason;
  return result;
}

SaveResult runSave(const SaveJob& job, const FileWriter& write) {
  SaveResult result;
  for (const PlannedFile& file : planSave(job)) {
    recordSegment(file, job, result);
    if (writeChecked(write, file, job)) {
      ++result.filesWritten;
      continue;
    }
    ++result.filesFailed;
    result.failedNames.push_back(file.name);
  }
  return result;
}

}  // namespace exporting
