#pragma once
// What Save Segments In Loop asks of the keymap settings window: shown modally, its
// answer and the "Smooth sample end points" box with its level. The program installs
// the window; until then a stand-in answers.

#include <cstdint>

namespace exporting {

struct KeymapAnswer {
  bool ok = false;
  bool smooth = false;
  uint8_t level = 0;
};

class KeymapSettings {
 public:
  virtual ~KeymapSettings() = default;
  virtual KeymapAnswer showModal() = 0;
};

// Answers OK with the window's start values: box ticked, level 30; it sets the writer's
// SmoothEndPoints to the box.
class KeymapStandIn final : public KeymapSettings {
 public:
  KeymapAnswer showModal() override;
};

// The installed settings window, the stand-in when none is.
KeymapSettings& keymapSettings();
// nullptr puts the stand-in back. The caller keeps ownership.
void installKeymapSettings(KeymapSettings* settings);

// The level the files are written at: the answer's level when its box is ticked.
uint8_t smoothingLevel(const KeymapAnswer& answer);

}  // namespace exporting
