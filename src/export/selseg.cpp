#include "export/selseg.h"

#include "export/SaveNames.h"
#include "export/SegmentPlan.h"

namespace exporting {

tsaveselseg::tsaveselseg(SaveJob job) : SaveThread(std::move(job)) {}

namespace {

// The job's points with the sentinels of the selected channel. With the channels apart
// both sentinels stand for whole frames (the end one at the sample's end), so a last
// segment of the right channel keeps its last sample.
std::vector<doc::TPointRecord> pointsWithSentinels(const SaveJob& job) {
  std::vector<doc::TPointRecord> points = job.points;
  doc::TPointRecord& first = points.front();
  doc::TPointRecord& last = points.back();
  first.Channel = last.Channel = job.selectedChannel;
  first.Position = job.channelsApart() ? uint32_t((2 - job.selectedChannel) * 2) : 0;
  last.Position = doc::toPosition(job.sampleSize);
  return points;
}

double clickPosition(const SaveJob& job) {
  if (job.click.width <= 0) return double(job.viewStart);
  return double(job.click.x) / double(job.click.width) * double(job.viewLength) +
         double(job.viewStart);
}

}  // namespace

PlannedFile segmentAtFile(const SaveJob& job) {
  const std::vector<doc::TPointRecord> points = pointsWithSentinels(job);
  const double x = clickPosition(job);
  const int32_t count = job.segmentCount;
  // Down from the last point (never the end sentinel); the start sentinel ends it.
  int32_t i = count;
  while (i > 0 && (points[size_t(i)].Channel != job.selectedChannel ||
                   double(points[size_t(i)].Position) > x))
    --i;
  int32_t e = i + 1;
  while (e < count + 1 && points[size_t(e)].Channel != points[size_t(i)].Channel) ++e;

  PlannedFile file;
  file.name = singleFileName(job.name);
  file.start = points[size_t(i)].Position;
  const int64_t end = points[size_t(e)].Position;
  if (job.channelsApart()) {
    file.length = (clearLowBits(end) - clearLowBits(file.start)) / 2;
    return file;
  }
  file.length = end - file.start;
  file.mode = job.stereo() ? 3 : 1;
  return file;
}

}  // namespace exporting
