#pragma once
// Which files a save writes: name, start byte, length before smoothing and writer mode
// of each, as pure functions of the job.

#include <cstdint>
#include <string>
#include <vector>

#include "export/SaveJob.h"

namespace exporting {

struct PlannedFile {
  std::string name;
  int64_t start = 0;
  int64_t length = 0;  // PCM bytes before smoothing
  int mode = 1;        // 3 both channels, 1 one channel
  int pass = 0;        // 1 or 2 for a segment file (its table), 0 for a single file
  int number = 0;      // k of a segment file
};

// The whole sample: from byte 0, mode 3 for stereo (StereoLinked is never forced).
PlannedFile sampleFile(const SaveJob& job);
// The locator region; stereo in whole frames.
PlannedFile regionFile(const SaveJob& job);
// SelectedStart .. SelectedEnd of the selected channel.
PlannedFile selectedSegmentFile(const SaveJob& job);
// The segment under the pointer's x.
PlannedFile segmentAtFile(const SaveJob& job);
// Every segment between the locators, pass by pass.
std::vector<PlannedFile> segmentFiles(const SaveJob& job);
// The segments of one channel pass, as segmentFiles writes them: the last one ends at
// the right locator from before the pass, in whole frames for stereo.
struct ChannelPass;
std::vector<PlannedFile> passSegmentFiles(const SaveJob& job, const ChannelPass& pass);

// The files of the job's kind, in the order they are written.
std::vector<PlannedFile> planSave(const SaveJob& job);

}  // namespace exporting
