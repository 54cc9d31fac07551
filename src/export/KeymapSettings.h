#pragma once
// What the save commands ask of the keymap settings window: shown modally with a help
// context (3, or 13 for the MIDI save, which also lets "Use base note only" skip the
// range check), its answer with the settings as they stand, and those settings without
// a show. The program installs the window; until then a stand-in answers.

#include <cstdint>

#include "export/KeymapModel.h"

namespace exporting {

inline constexpr int kKeymapHelpContext = 3;
inline constexpr int kMidiKeymapHelpContext = 13;

struct KeymapAnswer {
  bool ok = false;
  bool smooth = false;
  uint8_t level = 0;
  KeymapSnapshot snapshot;
};

class KeymapSettings {
 public:
  virtual ~KeymapSettings() = default;
  virtual KeymapAnswer showModal(int helpContext = kKeymapHelpContext,
                                 bool forMidiSave = false) = 0;
  // The settings as they stand, for a save that does not show the window.
  virtual KeymapSnapshot current() const = 0;
  // For the track export, whose notes number the segments: only the name and smoothing
  // can be changed, and no key range applies.
  virtual KeymapAnswer showForTrack() { return showModal(kKeymapHelpContext, false); }
  // For numbered WAV files, which need no keys: the range warning still shows, but OK
  // stays enabled.
  virtual KeymapAnswer showForSegmentFiles() { return showModal(kKeymapHelpContext, false); }
};

// Answers OK with the window's start values: box ticked, level 30; it sets the writer's
// SmoothEndPoints to the box.
class KeymapStandIn final : public KeymapSettings {
 public:
  KeymapAnswer showModal(int helpContext, bool forMidiSave) override;
  KeymapSnapshot current() const override { return {}; }
};

// The installed settings window, the stand-in when none is.
KeymapSettings& keymapSettings();
// nullptr puts the stand-in back. The caller keeps ownership.
void installKeymapSettings(KeymapSettings* settings);
bool keymapSettingsInstalled();

// The level the files are written at: the answer's level when its box is ticked.
uint8_t smoothingLevel(const KeymapAnswer& answer);

}  // namespace exporting
