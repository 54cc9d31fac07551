#pragma once
// A processing command's work file in $TMPDIR ("BLRND…"), as a work store, removed when
// the benchmark is done with it.

#include <memory>
#include <optional>

#include "platform/FileStream.h"
#include "platform/TempFiles.h"
#include "processing/ProcessFrame.h"

namespace bench_support {

class WorkFile {
 public:
  WorkFile() : file_(platform::createTempFile("BLRND")) {
    if (!file_) return;
    stream_ = std::make_unique<platform::FileStream>(*file_);
    store_ = std::make_unique<processing::FileWorkStore>(*stream_);
  }
  ~WorkFile() {
    if (file_) file_->remove();
  }
  WorkFile(const WorkFile&) = delete;
  WorkFile& operator=(const WorkFile&) = delete;
  // Null when no file could be made.
  processing::WorkStore* store() { return store_.get(); }

 private:
  std::optional<platform::TempFile> file_;
  std::unique_ptr<platform::FileStream> stream_;
  std::unique_ptr<processing::FileWorkStore> store_;
};

}  // namespace bench_support
