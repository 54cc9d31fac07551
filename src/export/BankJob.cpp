/*
 * Builds a bank save's job on the main thread and gives the bank writers the byte ranges that each
 * segment's wave reads. makeBankJob takes the save job's snapshot. planBankPasses then turns that
 * snapshot into one BankPass per channel pass, each with its segments, file name and digit width.
 */
#include "export/BankJob.h"

#include <ctime>

#include "analysis/Document.h"
#include "export/SaveNames.h"

namespace exporting {

BankDate today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

bool linkedPass(const BankJob& job, const BankPass& pass) {
  return job.save.stereo() && !pass.pass.split;
}

WaveSource waveOf(const BankJob& job, const BankPass& pass, const PlannedFile& segment) {
  // A linked pass reads both channels interleaved, with the length cut to whole 4-byte frames
  // (1003 → 1000). Any other pass reads one channel, with stride 2 in stereo and the length cut to
  // even (1003 → 1002).
  if (linkedPass(job, pass)) return {segment.start, 1, 2, segment.length - segment.length % 4};
  const int stride = job.save.stereo() ? 2 : 1;
  return {segment.start, stride, 1, segment.length - segment.length % 2};
}

WaveSource channelOf(const PlannedFile& segment, int channel) {
  // Only whole 4-byte frames are read, and channel 1 starts 2 bytes on: a length of 1003 gives 250
  // frames and 500 bytes out.
  const int64_t frames = segment.length / 4;
  return {segment.start + 2 * channel, 2, 1, frames * 2};
}

void planBankPasses(BankJob& job, bool splitLinked) {
  job.passes.clear();
  const std::string extension = splitName(job.save.name).extension;
  for (ChannelPass& pass : channelPasses(job.save, {splitLinked})) {
    BankPass bank;
    bank.segments = passSegmentFiles(job.save, pass);
    bank.name = pass.split ? insertedFileName(job.save.name, pass.channel == 1 ? "L" : "R",
                                              extension)
                           : job.save.name;
    // width and segments are taken from pass before pass is moved into bank.pass.
    bank.width = numberWidth(pass.count + 1);
    bank.pass = std::move(pass);
    job.passes.push_back(std::move(bank));
  }
}

BankJob makeBankJob(const std::string& chosen, const KeymapSnapshot& keymap, uint8_t level,
                    bool isDls, bool isGig, bool splitLinked) {
  BankJob job;
  job.save = makeSaveJob(SaveKind::Segments, chosen, level);
  job.smoothPercent = level;
  job.keymap = keymap;
  job.isDls = isDls;
  job.isGig = isGig;
  job.presetName = splitName(doc::CurrentFile).stem;
  planBankPasses(job, splitLinked);
  return job;
}

}  // namespace exporting
