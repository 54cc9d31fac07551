#pragma once
// The randomise thread: the region copied into the work stream, its segments read back
// from there in random order into a buffer of its own. It never writes the sample, so a
// playing loop reads it unchanged meanwhile; the completion handler puts the buffer in
// place on the main thread.

#include <cstdint>
#include <functional>
#include <vector>

#include "analysis/Document.h"
#include "platform/MemoryStream.h"
#include "platform/RawBytes.h"
#include "processing/ProcessFrame.h"
#include "processing/ProcessThreads.h"
#include "processing/Randomise.h"

namespace processing {

extern const char* const kRandomiseFailedText;

// The bytes the region snapshot and the thread cover: from LeftLocator rounded down to a
// frame (A) up to RightLocator, inside the sample.
struct RegionCopy {
  int64_t start = 0;
  int64_t size = 0;
};
RegionCopy currentRegionCopy();

// Everything the thread reads, taken on the main thread before it starts.
struct RandomiseJob {
  int64_t regionStart = 0;  // A: LeftLocator rounded down to a frame
  int64_t regionSize = 0;   // RightLocator - A
  std::vector<RandomisePass> passes;
  std::vector<doc::TPointRecord> points;  // the points in use, records 1 .. SegmentCount
  uint32_t seed = 0;                      // the time of day in ms
};

// The job for the document as it stands, seeded from the installed time of day.
RandomiseJob currentRandomiseJob();

struct RandomiseResult {
  bool ok = false;
  platform::RawBytes region;  // the new bytes of A .. RightLocator
  bool succeeded() const { return ok; }
};

// The work alone, as the thread runs it. Never throws.
RandomiseResult runRandomise(const RandomiseJob& job, const platform::MemoryStream& sample,
                             WorkStore& work);

class trandom final : public CommandThread<RandomiseJob, RandomiseResult,
                                           const platform::MemoryStream, runRandomise> {
 public:
  using CommandThread::CommandThread;

 protected:
  const char* failureText() const override { return kRandomiseFailedText; }
  void afterWork() override;
};

// Runs in the thread once the shuffle is done, before it ends: a test holds it there.
std::function<void()>& randomiseShuffledHook();

}  // namespace processing
