#pragma once
// The frame every processing thread shares: the sample copied whole into the work
// stream, then read back in 32768-byte blocks through the command's kernel and written
// into the sample from offset 0. It works from one job taken before the thread starts
// and writes no format variable: the completion handler applies the result. Any failure
// past the copy puts the sample's old size and bytes back from the work copy, so a
// command either completes or leaves the sample as it was.

#include <cstdint>
#include <optional>

#include "platform/MemoryStream.h"
#include "processing/SampleKernels.h"

namespace platform {
class FileStream;
}

namespace processing {

constexpr int64_t kBlockBytes = 32768;

// Where the unprocessed copy goes: the undo file or a temporary work file.
class WorkStore {
 public:
  virtual ~WorkStore() = default;
  virtual bool truncate(int64_t size) = 0;
  virtual bool readAt(int64_t offset, void* dst, int64_t n) = 0;
  virtual bool writeAt(int64_t offset, const void* src, int64_t n) = 0;
};

class FileWorkStore final : public WorkStore {
 public:
  explicit FileWorkStore(platform::FileStream& file) : file_(file) {}
  bool truncate(int64_t size) override;
  bool readAt(int64_t offset, void* dst, int64_t n) override;
  bool writeAt(int64_t offset, const void* src, int64_t n) override;

 private:
  platform::FileStream& file_;
};

enum class ProcessKind : uint8_t { Normalise, Quantise, Invert, Convert };

struct ProcessJob {
  ProcessKind kind = ProcessKind::Invert;
  ChannelSelection selection = ChannelSelection::Whole;
  int64_t percent = 100;  // Normalise
  bool centre = false;    // Normalise: D.C. centre first
  int choice = 0;         // Quantise: level 0..8; Convert: list index
  int64_t sampleSize = 0;
  uint16_t channels = 1;
  uint16_t bits = 16;
  uint32_t rate = 44100;
};

// The format after a channel conversion.
struct ConvertedFormat {
  int64_t sampleSize = 0;
  uint16_t channels = 1;
  uint32_t byteRate = 0;
};

struct ProcessResult {
  bool copyComplete = false;  // the work stream holds the whole unprocessed sample
  bool passFailed = false;    // a read, write or resize failed after the copy
  bool zeroPeak = false;      // Normalise found nothing to scale: nothing written
  std::optional<ConvertedFormat> converted;
  bool succeeded() const { return copyComplete && !passFailed && !zeroPeak; }
};

// Bytes from .. from + size of the sample into the work copy from its offset 0, in
// blocks; the copy is emptied first. False when a write failed.
bool copyToWork(const platform::MemoryStream& sample, int64_t from, int64_t size, WorkStore& work);

// Runs the job over `sample` with `work` as the copy. Never throws.
ProcessResult runProcess(const ProcessJob& job, platform::MemoryStream& sample, WorkStore& work);

}  // namespace processing
