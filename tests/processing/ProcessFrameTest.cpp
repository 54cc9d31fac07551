// The frame over blocks: sizes on and off the 32768-byte grid, the conversions' new
// sizes, and every failure leaving the sample as it was. Expected samples come from the
// commands' rules worked in the test itself, per sample, not from the kernels.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/FileStream.h"
#include "platform/MemoryStream.h"
#include "platform/TempFiles.h"
#include "processing/ProcessFrame.h"
#include "WorkStores.h"
#include "support/PcmBytes.h"
#include "support/WaveFixtures.h"

namespace {

using processing::ProcessJob;
using processing::ProcessKind;
using Samples = std::vector<int16_t>;

using processing_testing::FailingWork;
using processing_testing::MemoryWork;

// Steps by 7919 modulo 65536, shifted to signed: 0 → -32768, 1 → -24849, 2 → -16930. 7919 is odd,
// so the first 65536 values are all different and the ramp spans the whole 16-bit range.
Samples ramp(size_t count) {
  Samples s;
  for (size_t i = 0; i < count; ++i) s.push_back(int16_t(int(i * 7919 % 65536) - 32768));
  return s;
}

void load(platform::MemoryStream& sample, const Samples& s) {
  sample.assign(fixtures::pcm16(s, fixtures::Order::Little));
}

// Reads the stream from offset 0 to its current size, so any size change the process made shows in
// the result.
Samples contents(const platform::MemoryStream& sample) {
  std::vector<uint8_t> bytes(size_t(sample.size()));
  sample.readAt(0, bytes.data(), sample.size());
  return testing_support::pcmSamples(bytes);
}

// sampleSize counts bytes, not samples; other fields keep ProcessJob's defaults unless a test sets
// them.
ProcessJob jobFor(ProcessKind kind, const platform::MemoryStream& sample, uint16_t channels = 1) {
  ProcessJob job;
  job.kind = kind;
  job.sampleSize = sample.size();
  job.channels = channels;
  return job;
}

TEST(ProcessFrame, InvertAndQuantiseOnAndOffTheBlockGrid) {
  // 32768 * 3 bytes exactly, one byte-pair short, and a single short block.
  for (const size_t count : {size_t(49152), size_t(49151), size_t(3), size_t(16384 + 5)}) {
    // The last count is 32778 bytes: one full block and a 10-byte remainder. Every count runs once
    // per kind.
    for (const ProcessKind kind : {ProcessKind::Invert, ProcessKind::Quantise}) {
      SCOPED_TRACE(std::to_string(count) + (kind == ProcessKind::Invert ? " invert" : " quantise"));
      const Samples in = ramp(count);
      platform::MemoryStream sample;
      load(sample, in);
      MemoryWork work;
      ProcessJob job = jobFor(kind, sample);
      job.choice = 6;  // step 1024
      const processing::ProcessResult result = processing::runProcess(job, sample, work);
      EXPECT_TRUE(result.succeeded());
      // The work store ends holding the original bytes, so the copy is checked as well as the
      // result.
      EXPECT_EQ(work.bytes, fixtures::pcm16(in, fixtures::Order::Little));
      Samples want;
      // Invert is ~x, so 5 → -6 and -32768 → 32767. Quantise divides as integers, truncating
      // toward zero: -1500 → -1024 and 1500 → 1024.
      for (const int x : in) want.push_back(int16_t(kind == ProcessKind::Invert ? ~x : x / 1024 * 1024));
      EXPECT_EQ(contents(sample), want);
    }
  }
}

TEST(ProcessFrame, NormaliseFindsThePeakAcrossBlocks) {
  // The peak sits in the last, short block; the mean covers every block.
  Samples in(40000, 100);
  // 40000 samples are 80000 bytes: two full blocks and 14464 bytes, so the lone 1100 lands in the
  // short third block.
  in.back() = 1100;
  platform::MemoryStream sample;
  load(sample, in);
  MemoryWork work;
  ProcessJob job = jobFor(ProcessKind::Normalise, sample);
  job.centre = true;
  ASSERT_TRUE(processing::runProcess(job, sample, work).succeeded());
  // mean 100.025, peak 999.975 at the last sample: it goes to 32767; the others to
  // -0.025 * 32767 / 999.975 = -0.82..., truncated to 0.
  const Samples out = contents(sample);
  EXPECT_EQ(out.back(), 32767);
  // The first sample stands for the 39999 equal ones, which truncate to 0 rather than round to -1.
  EXPECT_EQ(out.front(), 0);
}

TEST(ProcessFrame, ZeroPeakWritesNothing) {
  struct Row {
    const char* what;
    Samples in;
    bool centre;
  };
  // Each row makes the peak zero a different way: a constant minus its own mean, all zeros, and a
  // sample of zero bytes.
  const std::vector<Row> rows = {
      {"constant, centred", {500, 500, 500}, true},
      {"silence", {0, 0, 0, 0}, false},
      {"no sample at all", {}, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    platform::MemoryStream sample;
    load(sample, r.in);
    MemoryWork work;
    ProcessJob job = jobFor(ProcessKind::Normalise, sample);
    job.centre = r.centre;
    const processing::ProcessResult result = processing::runProcess(job, sample, work);
    // A zero peak is reported by its own flag, not as success, and the bytes stay as they were,
    // even when there are none.
    EXPECT_TRUE(result.zeroPeak);
    EXPECT_FALSE(result.succeeded());
    EXPECT_EQ(contents(sample), r.in);
  }
}

TEST(ProcessFrame, ConversionsGiveTheNewFormat) {
  platform::MemoryStream sample;
  load(sample, {1, -2, 32767});
  MemoryWork work;
  ProcessJob job = jobFor(ProcessKind::Convert, sample);
  // Mono to stereo: 3 samples (6 bytes) become 3 two-sample frames (12 bytes); 176400 is 44100 × 4
  // bytes a frame.
  processing::ProcessResult result = processing::runProcess(job, sample, work);
  ASSERT_TRUE(result.succeeded());
  ASSERT_TRUE(result.converted);
  EXPECT_EQ(result.converted->sampleSize, 12);
  EXPECT_EQ(result.converted->channels, 2);
  EXPECT_EQ(result.converted->byteRate, 176400u);
  EXPECT_EQ(contents(sample), (Samples{1, 1, -2, -2, 32767, 32767}));

  load(sample, {-1, -1, 32767, 32767, -32768, -32768, 3, 0, -3, 0, 1, 1});
  job = jobFor(ProcessKind::Convert, sample, 2);
  // Stereo with choice 2 gives l/2 + r/2, each half truncated: (32767, 32767) → 16383 + 16383 =
  // 32766, (3, 0) → 1, (-3, 0) → -1, (1, 1) → 0. 24 bytes become 12, and 88200 is 44100 × 2.
  job.choice = 2;
  result = processing::runProcess(job, sample, work);
  ASSERT_TRUE(result.succeeded());
  EXPECT_EQ(result.converted->sampleSize, 12);
  EXPECT_EQ(result.converted->channels, 1);
  EXPECT_EQ(result.converted->byteRate, 88200u);
  EXPECT_EQ(contents(sample), (Samples{0, 32766, -32768, 1, -1, 0}));
}

TEST(ProcessFrame, StereoToMonoOnTheBlockGrid) {
  // 65536 bytes: two full blocks and nothing after them.
  const Samples in = ramp(32768);
  for (const int index : {0, 1, 2}) {
    SCOPED_TRACE("index " + std::to_string(index));
    platform::MemoryStream sample;
    load(sample, in);
    MemoryWork work;
    ProcessJob job = jobFor(ProcessKind::Convert, sample, 2);
    job.choice = index;
    ASSERT_TRUE(processing::runProcess(job, sample, work).succeeded());
    Samples want;
    // Index 0 keeps the left sample, 1 the right, and 2 the sum of the truncated halves, taken
    // pair by pair from the input.
    for (size_t i = 0; i + 1 < in.size(); i += 2) {
      const int l = in[i], r = in[i + 1];
      want.push_back(int16_t(index == 0 ? l : index == 1 ? r : l / 2 + r / 2));
    }
    EXPECT_EQ(contents(sample), want);
  }
}

// Every failure leaves the sample's size and bytes as they were.
TEST(ProcessFrame, FailuresLeaveTheSampleAsItWas) {
  struct Row {
    const char* what;
    ProcessKind kind;
    uint16_t channels;
    int64_t failWriteAfter;
    int failRead;
    bool copyComplete;
  };
  // -1 disables the failure a row doesn't test. A failed write stops the copy, so copyComplete is
  // false; each failed read comes after a finished copy.
  const std::vector<Row> rows = {
      {"copy fails after 4096 bytes", ProcessKind::Invert, 1, 4096, -1, false},
      // The first read is the pass's first block: it fails before anything is written.
      {"merge, first read fails", ProcessKind::Convert, 2, -1, 1, true},
      // The second read comes after the sample was halved and one block was written.
      {"merge, second read fails", ProcessKind::Convert, 2, -1, 2, true},
      {"mono to stereo, second read fails", ProcessKind::Convert, 1, -1, 2, true},
      {"normalise gain pass fails", ProcessKind::Normalise, 1, -1, 10, true},
      {"quantise, last read fails", ProcessKind::Quantise, 1, -1, 4, true},
  };
  const Samples in = ramp(50000);  // 100000 bytes: three full blocks and 1696 bytes
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    platform::MemoryStream sample;
    load(sample, in);
    MemoryWork memory;
    FailingWork work(&memory);
    work.failWriteAfter = r.failWriteAfter;
    work.failRead = r.failRead;
    ProcessJob job = jobFor(r.kind, sample, r.channels);
    // Choice 2 picks merging in the stereo rows; centre applies to the normalise row.
    job.choice = 2;
    job.centre = true;
    const processing::ProcessResult result = processing::runProcess(job, sample, work);
    EXPECT_FALSE(result.succeeded());
    EXPECT_EQ(result.copyComplete, r.copyComplete);
    // In every row a failure after a finished copy is a pass failure, and a failed copy is not.
    EXPECT_EQ(result.passFailed, r.copyComplete);
    EXPECT_FALSE(result.converted);
    // The size is checked too, because a merge halves 100000 bytes to 50000 and each conversion
    // changes the size.
    EXPECT_EQ(sample.size(), 100000);
    EXPECT_EQ(contents(sample), in);
  }
}

TEST(ProcessFrame, WorksOnARealFile) {
  // The BLRND prefix is the one workFiles in ProcessWindow.h looks for.
  auto file = platform::createTempFile("BLRND");
  ASSERT_TRUE(file);
  platform::FileStream stream(*file);
  processing::FileWorkStore work(stream);
  // 40001 samples make 80002 bytes: an odd count, two full blocks and 14466 bytes.
  const Samples in = ramp(40001);
  platform::MemoryStream sample;
  load(sample, in);
  ASSERT_TRUE(processing::runProcess(jobFor(ProcessKind::Invert, sample), sample, work).succeeded());
  // The work file ends as large as the sample, because it holds the full copy.
  EXPECT_EQ(stream.size(), 80002);
  Samples want;
  for (const int x : in) want.push_back(int16_t(-x - 1));
  EXPECT_EQ(contents(sample), want);
  EXPECT_TRUE(file->remove());
}

}  // namespace
