#pragma once
// The channel pass shared by every writer of segment-based files (segment files, the
// MIDI timing template, the sound banks): one pass per channel for stereo edited apart,
// each with that channel's points, sentinels and locators; one pass with the points as
// they are for mono and linked stereo. Passes are built from the job's snapshot, so the
// document's points and locators are never touched.

#include <cstdint>
#include <vector>

#include "export/SaveJob.h"

namespace exporting {

struct ChannelPass {
  int channel = 1;  // 1 left (or the only pass), 2 right
  uint8_t tag = 1;  // the points' Channel tag of the pass: 2 left, 1 right; 1 for one pass
  bool split = false;  // one channel of stereo
  // Records 0 .. count + 1: start sentinel, the pass's points, end sentinel.
  std::vector<doc::TPointRecord> points;
  int32_t count = 0;
  int64_t leftLocator = 0;
  int64_t rightLocator = 0;
  // The locators as they were before the pass.
  int64_t savedLeft = 0;
  int64_t savedRight = 0;
};

struct ChannelPassOptions {
  // The bank writers save linked stereo with an unticked channel item as two channels:
  // every point goes into each pass, tagged for it, 2 bytes on in the right pass.
  bool splitLinked = false;
};

// Passes FirstChannel .. LastChannel for stereo edited apart (none when Last < First).
std::vector<ChannelPass> channelPasses(const SaveJob& job, ChannelPassOptions options = {});

}  // namespace exporting
