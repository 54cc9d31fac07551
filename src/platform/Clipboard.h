#pragma once
// The system clipboard's wave audio, as the copy and paste commands see it: a RIFF WAVE
// image in and out. The program installs the desktop's clipboard; tests install a fake.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace platform {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual bool hasWave() const = 0;
  // The image as the clipboard holds it, or nothing without wave audio.
  virtual std::optional<std::vector<uint8_t>> readWave() = 0;
  // Replaces what the clipboard holds; false when it did not take the image.
  virtual bool writeWave(std::vector<uint8_t> image) = 0;
  // Called on the main thread whenever the clipboard's contents change; {} stops it.
  virtual void watch(std::function<void()> changed) = 0;
};

// The service stays owned by the caller; nullptr uninstalls it. Without one the
// clipboard holds nothing and takes nothing.
void installClipboard(Clipboard* clipboard);
Clipboard& clipboard();

}  // namespace platform
