#pragma once
// Everything a sound bank save needs, taken on the main thread before its thread
// starts: the save job's snapshot of the region (points in use with sentinels, locators,
// format, channel layout), the channel passes made from it with each pass's segments and
// file name, the smoothing level, the keymap settings, which writer, the preset name,
// and the clock and GUID source (tests replace both). The thread reads nothing else.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "analysis/Utils.h"
#include "export/ChannelPass.h"
#include "export/KeymapModel.h"
#include "export/SaveJob.h"
#include "export/SegmentPlan.h"

namespace exporting {

struct BankDate {
  int year = 2000;
  int month = 1;  // 1 .. 12
  int day = 1;
};
using BankClock = std::function<BankDate()>;
using GuidSource = std::function<bool(analysis::Guid&)>;

// Today in local time.
BankDate today();

struct BankPass {
  ChannelPass pass;
  std::vector<PlannedFile> segments;  // as the segment files of the pass would be
  std::string name;                   // the file the pass writes
  int width = 1;                      // digits of the pass's SegmentCount + 1
};

struct BankJob {
  SaveJob save;
  std::vector<BankPass> passes;
  uint8_t smoothPercent = 0;
  KeymapSnapshot keymap;
  bool isDls = false;  // BankIsDls
  bool isGig = false;  // BankIsGig
  std::string presetName;  // the stem of CurrentFile
  BankClock clock = today;
  GuidSource guid = analysis::NewGuid;
};

// Both channels of a frame in every wave: linked stereo saved as one pass.
bool linkedPass(const BankJob& job, const BankPass& pass);

// One channel's or both channels' audio of a segment as the smoother reads it.
struct WaveSource {
  int64_t start = 0;
  int stride = 1;
  int outChannels = 1;
  int64_t length = 0;  // bytes out, before smoothing
};
// The segment as one wave: both channels for a linked pass.
WaveSource waveOf(const BankJob& job, const BankPass& pass, const PlannedFile& segment);
// The segment's channel `channel` (0 left, 1 right) of linked stereo, one channel out.
WaveSource channelOf(const PlannedFile& segment, int channel);

// Fills job.passes from job.save: every channel pass with its segments and name (the
// chosen name, or folder + stem + "L"/"R" + the chosen extension for a channel apart).
// With splitLinked, linked stereo is saved as two channels, every point in each.
void planBankPasses(BankJob& job, bool splitLinked);

// The job of the bank command from the document now, `chosen` as its name.
BankJob makeBankJob(const std::string& chosen, const KeymapSnapshot& keymap, uint8_t level,
                    bool isDls, bool isGig, bool splitLinked);

}  // namespace exporting
