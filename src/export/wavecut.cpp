/*
 * Plans Save Segments In Loop. For each channel pass it makes one numbered file per segment
 * between the locators, cut at that pass's points. The files of all passes are joined in pass
 * order. The last segment of each pass always runs to the pass's saved right locator, so the files
 * together cover the region.
 */
#include "export/wavecut.h"

#include <algorithm>

#include "export/ChannelPass.h"
#include "export/SaveNames.h"
#include "export/SegmentPlan.h"

namespace exporting {

TCutWave::TCutWave(SaveJob job) : SaveThread(std::move(job)) {}

std::vector<PlannedFile> passSegmentFiles(const SaveJob& job, const ChannelPass& pass) {
  std::vector<PlannedFile> files;
  // Linked stereo keeps whole frames (mode 3, divisor 1). A split pass divides the span by the
  // channel count: a span of 1000 in a split stereo pass gives a length of 500.
  const bool linked = job.stereo() && !pass.split;
  const int64_t divisor = linked ? 1 : job.format.channels;
  const std::string suffix = !pass.split ? "" : pass.channel == 1 ? "L" : "R";
  const int64_t left = linked ? clearLowBits(pass.leftLocator) : pass.leftLocator;
  const int64_t right = linked ? clearLowBits(pass.rightLocator) : pass.rightLocator;
  // count cut points give at most count + 1 files, so the number width is sized for that.
  const int width = numberWidth(pass.count + 1);
  const auto& points = pass.points;

  // k numbers the files from 1 and grows with each cut point, so the names in a pass run 1 to n.
  int k = 1;
  int64_t pos = left;
  const auto add = [&](int64_t span) {
    PlannedFile file;
    file.name = segmentFileName(job.name, k, width, suffix);
    file.start = pos;
    // A negative span becomes an empty file rather than a negative length.
    file.length = std::max<int64_t>(span, 0) / divisor;
    file.mode = linked ? 3 : 1;
    file.pass = pass.channel;
    file.number = k;
    files.push_back(std::move(file));
  };

  // Finds the first point past the left locator whose Channel is this pass's tag.
  int32_t j = 1;
  while (j <= pass.count &&
         (points[size_t(j)].Position <= left || points[size_t(j)].Channel != pass.tag))
    ++j;
  for (; j <= pass.count && points[size_t(j)].Position < right; ++j, ++k) {
    const int64_t next = points[size_t(j)].Position;
    add(next - pos);
    pos = next;
  }
  // The last segment runs to the right locator as it was before the pass, in whole
  // frames for stereo: the files then add up to the region.
  add(job.stereo() ? clearLowBits(pass.savedRight) - clearLowBits(pos) : pass.savedRight - pos);
  return files;
}

std::vector<PlannedFile> segmentFiles(const SaveJob& job) {
  std::vector<PlannedFile> files;
  for (const ChannelPass& pass : channelPasses(job, {job.splitLinked})) {
    std::vector<PlannedFile> passFiles = passSegmentFiles(job, pass);
    files.insert(files.end(), passFiles.begin(), passFiles.end());
  }
  return files;
}

}  // namespace exporting
