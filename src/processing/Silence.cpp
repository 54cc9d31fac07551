/*
 * Runs a strip-silence job on the thread side and commits its result on the main thread.
 * runSilence copies the sample into the work store, scans it for quiet runs and rebuilds the
 * sample without them; any failure comes back as a result whose ok stays false. applyStripResult
 * then writes the new sample, point table, analysis flags and a whole-sample view into the
 * document globals.
 */
#include "processing/Silence.h"

#include <algorithm>
#include <new>

#include "analysis/Document.h"

namespace processing {

const char* const kStripFailedText = "Cannot create file to perform task;\r\nNot enough disk space?";

SilenceResult runSilence(const SilenceJob& job, const platform::MemoryStream& sample,
                         WorkStore& work) {
  SilenceResult result;
  try {
    if (!copyToWork(sample, 0, job.sampleSize, work)) return result;
    const BlockReader read = [&work](int64_t at, uint8_t* into, int64_t n) {
      return work.readAt(at, into, n);
    };
    const std::optional<std::vector<SilentRun>> runs =
        findSilentRuns(read, job.sampleSize, job.scan);
    if (!runs) return result;
    if (!runs->empty()) {
      result.rebuilt = rebuildWithoutRuns(read, job.sampleSize, *runs, job.rebuild);
      if (!result.rebuilt) return result;
    }
  } catch (const std::bad_alloc&) {
    // A fresh result drops any partly built sample, so a failed allocation reads as a plain
    // failure.
    return SilenceResult();
  }
  const StripPoints mode = job.rebuild.mode;
  result.analysisPending =
      mode == StripPoints::Recut || (mode == StripPoints::SetBetween && job.smooth);
  result.refineOnly = mode == StripPoints::SetBetween && job.smooth;
  result.ok = true;
  return result;
}

namespace {

doc::TPointRecord sentinel(int64_t at) {
  doc::TPointRecord point;
  point.Position = doc::toPosition(at);
  point.Channel = 1;
  return point;
}

void applyRebuilt(Rebuilt& rebuilt) {
  doc::SampleSize = int64_t(rebuilt.sample.size());
  doc::SampleStream.assign(std::move(rebuilt.sample));
  // The table holds a start sentinel, then the points, then an end sentinel: three points go to
  // slots 1..3, with sentinels at 0 and 4.
  const int32_t count = int32_t(std::min<size_t>(rebuilt.points.size(), doc::kMaxPoints));
  doc::FoundPoints[0] = sentinel(0);
  std::copy_n(rebuilt.points.begin(), count, doc::FoundPoints.begin() + 1);
  doc::FoundPoints[size_t(count) + 1] = sentinel(doc::SampleSize);
  doc::FoundCount = count;
  if (rebuilt.overflow)
    doc::raiseFoundOverflow();
  else
    doc::clearFoundOverflow();
}

}  // namespace

void applyStripResult(SilenceResult& result) {
  if (result.rebuilt) applyRebuilt(*result.rebuilt);
  doc::AnalysisPending = result.analysisPending;
  doc::RefineOnly = result.refineOnly;
  doc::ZoomFactor = 1.0;
  doc::ViewStart = 0;
  doc::ViewEnd = doc::ViewLength = doc::SampleSize;
  doc::LeftLocator = 0;
  doc::RightLocator = doc::SampleSize;
}

}  // namespace processing
