/*
 * Copies the document's state into a SaveJob so a thread can work from that copy alone. It also
 * decides whether a job would write no audio.
 */
#include "export/SaveJob.h"

#include <algorithm>

#include "export/SegmentPlan.h"

namespace exporting {

SaveJob makeSaveJob(SaveKind kind, const std::string& name, uint8_t level, ViewClick click) {
  SaveJob job;
  job.kind = kind;
  job.name = name;
  job.level = level;
  job.click = click;
  job.format = {doc::SampleRate, doc::SampleBits, doc::SampleChannels};
  job.sampleSize = doc::SampleSize;
  job.stereoLinked = doc::StereoLinked;
  job.fileLoaded = doc::FileLoaded;
  job.firstChannel = doc::FirstChannel;
  job.lastChannel = doc::LastChannel;
  job.leftLocator = doc::LeftLocator;
  job.rightLocator = doc::RightLocator;
  // Clamping keeps the copy of points 0 through segmentCount + 1, both sentinels included, inside
  // 0..kMaxPoints + 1.
  job.segmentCount = std::clamp(doc::SegmentCount, 0, doc::kMaxPoints);
  job.points.assign(doc::SegmentPoints.begin(),
                    doc::SegmentPoints.begin() + job.segmentCount + 2);
  job.selectedStart = doc::SelectedStart;
  job.selectedEnd = doc::SelectedEnd;
  job.selectedChannel = doc::SelectedChannel;
  job.soloLeft = doc::SoloLeft;
  job.viewStart = doc::ViewStart;
  job.viewLength = doc::ViewLength;
  return job;
}

bool rangeIsEmpty(const SaveJob& job) {
  // A frame is 2 bytes per channel, so with stereo locators at 100 and 103 the 3 bytes between
  // them are less than 4, and the range is empty.
  const int64_t frame = 2 * int64_t(job.format.channels);
  switch (job.kind) {
    case SaveKind::Sample:
      return false;
    case SaveKind::Region:
    case SaveKind::Segments:
      return job.rightLocator - job.leftLocator < frame;
    case SaveKind::SelectedSegment:
    case SaveKind::SegmentAt:
      break;
  }
  const PlannedFile file = job.kind == SaveKind::SegmentAt ? segmentAtFile(job)
                                                           : selectedSegmentFile(job);
  // A single segment is empty below one frame: 4 bytes when both channels are written (mode 3),
  // and 2 bytes otherwise.
  return file.length < (file.mode == 3 ? 4 : 2);
}

}  // namespace exporting
