/*
 * Splits a save job's snapshot into channel passes. channelPasses returns either one whole pass or
 * one split pass per channel, for FirstChannel .. LastChannel clamped to 1 .. 2. splitPass
 * surrounds the channel's points with sentinels and moves the locators onto that channel's
 * samples.
 */
#include "export/ChannelPass.h"

#include <algorithm>

namespace exporting {

namespace {

ChannelPass wholePass(const SaveJob& job) {
  ChannelPass pass;
  pass.points = job.points;
  pass.count = job.segmentCount;
  pass.leftLocator = pass.savedLeft = job.leftLocator;
  pass.rightLocator = pass.savedRight = job.rightLocator;
  return pass;
}

doc::TPointRecord sentinel(int64_t position, uint8_t tag) {
  doc::TPointRecord record;
  record.Position = doc::toPosition(position);
  record.Channel = tag;
  return record;
}

// The pass's own points in their order; with `retag` every point, tagged for the pass
// and moved onto the right channel's samples in the right pass.
void takePoints(const SaveJob& job, ChannelPass& pass, bool retag) {
  // Only indexes 1 .. segmentCount are read; the pass adds its own sentinels.
  for (int32_t i = 1; i <= job.segmentCount; ++i) {
    doc::TPointRecord point = job.points[size_t(i)];
    if (retag) {
      point.Channel = pass.tag;
      if (pass.channel == 2) point.Position = doc::toPosition(int64_t(point.Position) + 2);
    } else if (point.Channel != pass.tag) {
      continue;
    }
    pass.points.push_back(point);
  }
}

ChannelPass splitPass(const SaveJob& job, int channel, bool retag) {
  ChannelPass pass;
  pass.channel = channel;
  // The left channel (1) gets tag 2 and the right channel (2) gets tag 1.
  pass.tag = uint8_t(3 - channel);
  pass.split = true;
  // Right-channel positions run 2 bytes on: with sampleSize 4000, the left pass spans 0 .. 3996
  // and the right pass 2 .. 4000.
  pass.points.push_back(sentinel(channel == 1 ? 0 : 2, pass.tag));
  takePoints(job, pass, retag);
  // count leaves out both sentinels: it is taken before the end sentinel is pushed, minus the
  // start sentinel.
  pass.count = int32_t(pass.points.size()) - 1;
  pass.points.push_back(
      sentinel(channel == 1 ? job.sampleSize - 2 : job.sampleSize, pass.tag));
  pass.savedLeft = job.leftLocator;
  pass.savedRight = job.rightLocator;
  const int64_t left = clearLowBits(job.leftLocator);
  const int64_t right = clearLowBits(job.rightLocator);
  // In the left pass the right locator moves 2 bytes back; in the right pass the left locator
  // moves 2 bytes on.
  pass.leftLocator = channel == 1 ? left : left + 2;
  pass.rightLocator = channel == 1 ? right - 2 : right;
  return pass;
}

}  // namespace

std::vector<ChannelPass> channelPasses(const SaveJob& job, ChannelPassOptions options) {
  // Retagging applies only to linked stereo with splitLinked set. Any other job whose channels are
  // not edited apart becomes one whole pass.
  const bool retag = options.splitLinked && job.stereo() && job.stereoLinked;
  if (!job.channelsApart() && !retag) return {wholePass(job)};
  std::vector<ChannelPass> passes;
  const int first = std::max<int>(job.firstChannel, 1);
  const int last = std::min<int>(job.lastChannel, 2);
  for (int channel = first; channel <= last; ++channel)
    passes.push_back(splitPass(job, channel, retag));
  return passes;
}

}  // namespace exporting
