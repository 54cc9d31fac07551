/*
 * Runs a command over the sample through its work copy: runProcess copies the sample out with
 * copyToWork, then runPasses picks the command's passes, each built from eachBlock over
 * forEachBlock with one reused read buffer. Out of memory is caught around both stages, and a
 * failed pass puts the stream's old size and bytes back from the copy. FileWorkStore only forwards
 * each call to its file.
 */
#include "processing/ProcessFrame.h"

#include <algorithm>
#include <new>
#include <vector>

#include "platform/FileStream.h"

namespace processing {

bool FileWorkStore::truncate(int64_t size) { return file_.truncate(size); }
bool FileWorkStore::readAt(int64_t offset, void* dst, int64_t n) {
  return file_.readAt(offset, dst, n);
}
bool FileWorkStore::writeAt(int64_t offset, const void* src, int64_t n) {
  return file_.writeAt(offset, src, n);
}

namespace {

using Block = std::vector<uint8_t>;

// fn(pos, length) for each block of `size` bytes, in order; false as soon as fn fails.
template <typename Fn>
bool forEachBlock(int64_t size, Fn fn) {
  // Whole 32768-byte blocks and a shorter last one: size 70000 gives (0, 32768), (32768, 32768),
  // (65536, 4464). A size of 0 or less never calls fn and returns true.
  for (int64_t pos = 0; pos < size; pos += kBlockBytes)
    if (!fn(pos, std::min(kBlockBytes, size - pos))) return false;
  return true;
}

// One pass over the work copy: fn(pos, block, length) for each block; false when a read
// or fn failed.
template <typename Fn>
bool eachBlock(WorkStore& work, int64_t size, Fn fn) {
  Block block(static_cast<size_t>(kBlockBytes));
  return forEachBlock(size, [&](int64_t pos, int64_t n) {
    // A failed read stops the pass before fn sees that block.
    return work.readAt(pos, block.data(), n) && fn(pos, block.data(), n);
  });
}

// The stream's old size and the sample's bytes from the work copy; false when even that
// failed.
bool restore(platform::MemoryStream& sample, WorkStore& work, int64_t streamSize, int64_t size) {
  try {
    // The size is set first because a conversion may have resized the stream; out of memory here
    // returns before any byte is written back.
    sample.setSize(streamSize);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return eachBlock(work, size, [&](int64_t pos, const uint8_t* in, int64_t n) {
    sample.writeAt(pos, in, n);
    return true;
  });
}

// A pass writing kernel(in, out, n) at the same offsets.
template <typename Kernel>
bool mapPass(platform::MemoryStream& sample, WorkStore& work, int64_t size, Kernel kernel) {
  // A separate output buffer keeps the kernel from overwriting the block it is reading.
  Block out(static_cast<size_t>(kBlockBytes));
  return eachBlock(work, size, [&](int64_t pos, const uint8_t* in, int64_t n) {
    kernel(in, out.data(), n);
    sample.writeAt(pos, out.data(), n);
    return true;
  });
}

bool normalise(const ProcessJob& job, platform::MemoryStream& sample, WorkStore& work,
               ProcessResult& result) {
  const int64_t size = job.sampleSize;
  DcSum dc;
  // With centre set, a first pass sums the D.C. of the selection; the peak and gain passes then
  // share its mean, so the copy is read up to three times.
  if (job.centre &&
      !eachBlock(work, size, [&](int64_t, const uint8_t* in, int64_t n) {
        addDcSum(in, n, job.selection, dc);
        return true;
      }))
    return false;
  const double mean = dc.mean();
  double peak = -1000000.0;
  if (!eachBlock(work, size, [&](int64_t, const uint8_t* in, int64_t n) {
        peak = blockPeak(in, n, job.selection, mean, peak);
        return true;
      }))
    return false;
  // 32767 / 0 would be infinite and its product undefined as an integer.
  if (peak <= 0) {
    // Returning true keeps runProcess from restoring, since nothing was written; zeroPeak alone
    // makes the result count as not succeeded.
    result.zeroPeak = true;
    return true;
  }
  const double gain = normaliseGain(job.percent, peak);
  return mapPass(sample, work, size, [&](const uint8_t* in, uint8_t* out, int64_t n) {
    normaliseBlock(in, out, n, job.selection, mean, gain);
  });
}

bool convert(const ProcessJob& job, platform::MemoryStream& sample, WorkStore& work,
             ProcessResult& result) {
  const int64_t size = job.sampleSize;
  const uint32_t bytesPerSample = job.bits / 8u;
  if (job.channels == 1) {
    // Each block of n bytes at pos becomes 2n bytes at 2 * pos, so the input must come from the
    // copy and not from the sample being rewritten.
    sample.setSize(2 * size);
    Block out(static_cast<size_t>(2 * kBlockBytes));
    if (!eachBlock(work, size, [&](int64_t pos, const uint8_t* in, int64_t n) {
          monoToStereoBlock(in, out.data(), n);
          sample.writeAt(2 * pos, out.data(), 2 * n);
          return true;
        }))
      return false;
    // For example, 16-bit mono at 44100 gives a byte rate of 2 * 2 * 44100 = 176400.
    result.converted = ConvertedFormat{2 * size, 2, 2 * bytesPerSample * job.rate};
    return true;
  }
  // A block of n bytes at pos becomes n / 2 bytes at pos / 2; 16-bit stereo at 44100 ends with a
  // byte rate of 2 * 44100 = 88200.
  sample.setSize(size / 2);
  const MonoChoice choice = monoChoiceFromIndex(job.choice);
  Block out(static_cast<size_t>(kBlockBytes / 2));
  if (!eachBlock(work, size, [&](int64_t pos, const uint8_t* in, int64_t n) {
        stereoToMonoBlock(in, out.data(), n, choice);
        sample.writeAt(pos / 2, out.data(), n / 2);
        return true;
      }))
    return false;
  result.converted = ConvertedFormat{size / 2, 1, bytesPerSample * job.rate};
  return true;
}

bool runPasses(const ProcessJob& job, platform::MemoryStream& sample, WorkStore& work,
               ProcessResult& result) {
  const int64_t size = job.sampleSize;
  switch (job.kind) {
    case ProcessKind::Normalise:
      return normalise(job, sample, work, result);
    case ProcessKind::Quantise:
      return mapPass(sample, work, size, [&](const uint8_t* in, uint8_t* out, int64_t n) {
        quantiseBlock(in, out, n, job.selection, job.choice);
      });
    case ProcessKind::Invert:
      return mapPass(sample, work, size, [&](const uint8_t* in, uint8_t* out, int64_t n) {
        invertBlock(in, out, n, job.selection);
      });
    case ProcessKind::Convert:
      return convert(job, sample, work, result);
  }
  return false;
}

}  // namespace

bool copyToWork(const platform::MemoryStream& sample, int64_t from, int64_t size, WorkStore& work) {
  // The copy is emptied first, so a size of 0 or less leaves it empty and counts as success.
  if (!work.truncate(0)) return false;
  if (size <= 0) return true;
  if (from < 0 || from + size > sample.size()) return false;
  // Straight from the sample's own bytes, in one write.
  return work.writeAt(0, sample.data() + from, size);
}

ProcessResult runProcess(const ProcessJob& job, platform::MemoryStream& sample, WorkStore& work) {
  ProcessResult result;
  // This is read before any pass resizes the stream, so that restore can put the old size back.
  const int64_t streamSize = sample.size();
  try {
    result.copyComplete = copyToWork(sample, 0, job.sampleSize, work);
  } catch (const std::bad_alloc&) {
    result.copyComplete = false;
  }
  // Only the copy failed: the sample was just read, so nothing needs restoring.
  if (!result.copyComplete) return result;
  bool ok = false;
  try {
    ok = runPasses(job, sample, work, result);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (!ok) {
    result.passFailed = true;
    // A failed conversion leaves no new format for the completion handler to apply.
    result.converted.reset();
    restore(sample, work, streamSize, job.sampleSize);
  }
  return result;
}

}  // namespace processing
