#pragma once
// A file opened for reading by byte offset, for previews played from disk. Other
// programs may read and write it meanwhile.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/SampleSource.h"

namespace playback {

class PreviewFile final : public platform::SampleSource {
 public:
  // nullptr when the file cannot be opened.
  static std::unique_ptr<PreviewFile> open(const std::string& path);
  ~PreviewFile() override;
  PreviewFile(const PreviewFile&) = delete;
  PreviewFile& operator=(const PreviewFile&) = delete;

  int64_t readAt(int64_t offset, void* dst, int64_t n) const override;
  int64_t size() const override;

 private:
  explicit PreviewFile(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace playback
