#pragma once
// A clipboard of the test's own: it holds one image or nothing, counts the reads, and
// tells the watcher of every change as the desktop's would. Installed while it lives.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Clipboard.h"

namespace testing_support {

class FakeClipboard final : public platform::Clipboard {
 public:
  FakeClipboard() { platform::installClipboard(this); }
  ~FakeClipboard() override { platform::installClipboard(nullptr); }

  bool hasWave() const override { return image_.has_value(); }
  std::optional<platform::LentBytes> readWave() override {
    ++reads;
    if (!image_) return std::nullopt;
    auto lent = std::make_shared<const std::vector<uint8_t>>(*image_);
    return platform::LentBytes{lent->data(), lent->size(), lent};
  }
  bool writeWave(size_t size, const std::function<void(uint8_t*)>& write) override {
    image_.emplace(size);
    write(image_->data());
    ++writes;
    if (changed_) changed_();
    return true;
  }
  void watch(std::function<void()> changed) override { changed_ = std::move(changed); }

  // Another program puts an image there, or empties the clipboard.
  void hold(std::vector<uint8_t> image) {
    image_ = std::move(image);
    if (changed_) changed_();
  }
  void empty() {
    image_.reset();
    if (changed_) changed_();
  }
  const std::optional<std::vector<uint8_t>>& image() const { return image_; }

  int reads = 0;
  int writes = 0;

 private:
  std::optional<std::vector<uint8_t>> image_;
  std::function<void()> changed_;
};

}  // namespace testing_support
