#pragma once
// The system clipboard's wave audio, as the copy and paste commands see it: a RIFF WAVE
// image in and out. The program installs the desktop's clipboard; tests install a fake.

#include <cstdint>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

namespace platform {

// Bytes the clipboard lends: they stay where they lie while `keeper` lives, so a paste
// reads a sample-sized image without copying it first.
struct LentBytes {
  const uint8_t* data = nullptr;
  size_t size = 0;
  std::shared_ptr<const void> keeper;
};

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual bool hasWave() const = 0;
  // The image as the clipboard holds it, or nothing without wave audio.
  virtual std::optional<LentBytes> readWave() = 0;
  // Replaces what the clipboard holds with an image of `size` bytes, which `write` puts
  // straight into the clipboard's own buffer; false when it did not take the image.
  virtual bool writeWave(size_t size, const std::function<void(uint8_t*)>& write) = 0;
  // Called on the main thread whenever the clipboard's contents change; {} stops it.
  virtual void watch(std::function<void()> changed) = 0;
};

// The service stays owned by the caller; nullptr uninstalls it. Without one the
// clipboard holds nothing and takes nothing.
void installClipboard(Clipboard* clipboard);
Clipboard& clipboard();

}  // namespace platform
