/*
 * Prepares and runs the randomise command. On the main thread, currentRandomiseJob snapshots the
 * region bounds, channel passes, segment points and a seed. On the worker, runRandomise copies the
 * region into the work store and shuffles each pass's segments from that copy into a new buffer,
 * which it returns. Failure at any step, allocation failure included, gives a result with ok false
 * and an empty region.
 */
#include "processing/trandom.h"

#include <algorithm>
#include <new>

#include "platform/TimeOfDay.h"

namespace processing {

const char* const kRandomiseFailedText =
    "Cannot create file to perform randomise;\r\nNot enough disk space?";

std::function<void()>& randomiseShuffledHook() {
  static std::function<void()> hook;
  return hook;
}

// The end is capped by both the declared size and the stream's size; the start is clamped and then
// rounded down to a multiple of 4. E.g. LeftLocator 1003, RightLocator 5000, size 4000 gives start
// 1000 and size 3000.
RegionCopy currentRegionCopy() {
  const int64_t size = std::min<int64_t>(doc::SampleSize, doc::SampleStream.size());
  const int64_t start = std::clamp<int64_t>(doc::LeftLocator, 0, size) & ~int64_t(3);
  const int64_t end = std::clamp<int64_t>(doc::RightLocator, start, size);
  return {start, end - start};
}

RandomiseJob currentRandomiseJob() {
  RandomiseJob job;
  const RegionCopy copy = currentRegionCopy();
  job.regionStart = copy.start;
  job.regionSize = copy.size;
  const int64_t right = copy.start + copy.size;
  // LeftLocator is clamped into the copied region again so the passes get bounds inside it.
  const int64_t left = std::clamp<int64_t>(doc::LeftLocator, copy.start, right);
  job.passes = randomisePasses(doc::SampleChannels, doc::StereoLinked, doc::FirstChannel,
                               doc::LastChannel, left, right);
  // A negative count becomes 0, giving no points; record 0 is never copied, since the range starts
  // at index 1.
  const int32_t count = std::clamp<int32_t>(doc::SegmentCount, 0, doc::kMaxPoints);
  job.points.assign(doc::SegmentPoints.begin() + 1, doc::SegmentPoints.begin() + 1 + count);
  job.seed = platform::timeOfDay().msSinceMidnight();
  return job;
}

RandomiseResult runRandomise(const RandomiseJob& job, const platform::MemoryStream& sample,
                             WorkStore& work) {
  RandomiseResult result;
  try {
    if (!copyToWork(sample, job.regionStart, job.regionSize, work)) return result;
    // Filled from the work copy at once: no need to clear it first.
    platform::RawBytes out(size_t(job.regionSize));
    if (!work.readAt(0, out.data(), job.regionSize)) return result;
    const RegionReader read = [&work](int64_t at, uint8_t* into, int64_t n) {
      return work.readAt(at, into, n);
    };
    // One generator for the whole command: the right pass goes on from the left one.
    Lcg random(job.seed);
    for (const RandomisePass& pass : job.passes)
      if (!shufflePass(pass, segmentTable(pass, job.points), random, job.regionStart, read, out))
        return result;
    result.region = std::move(out);
    result.ok = true;
  } catch (const std::bad_alloc&) {
    // Any allocation failure returns the default result: ok false and an empty region.
    result = RandomiseResult();
  }
  return result;
}

void trandom::afterWork() {
  // An unset hook is empty, so nothing runs.
  if (const std::function<void()>& hook = randomiseShuffledHook()) hook();
}

}  // namespace processing
