/*
 * Keeps a pointer to the installed clipboard. With none installed it returns a built-in one that
 * reports no wave, reads nothing, refuses writes and ignores watchers.
 */
#include "platform/Clipboard.h"

namespace platform {

namespace {

class NoClipboard final : public Clipboard {
 public:
  bool hasWave() const override { return false; }
  std::optional<LentBytes> readWave() override { return std::nullopt; }
  bool writeWave(size_t, const std::function<void(uint8_t*)>&) override { return false; }
  void watch(std::function<void()>) override {}
};

Clipboard* installed = nullptr;

}  // namespace

void installClipboard(Clipboard* clipboard) { installed = clipboard; }

Clipboard& clipboard() {
  static NoClipboard none;
  return installed ? *installed : none;
}

}  // namespace platform
