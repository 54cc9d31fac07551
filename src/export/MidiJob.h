#pragma once
// Everything the MIDI template save needs, taken on the main thread before its thread
// starts: the save job's snapshot of the points in use, the locators and the channel
// layout, the loop's length in bars and beats with its tempo, the file format, the
// filter-enable setting and the keymap settings. The thread reads nothing else.

#include <cstdint>
#include <string>

#include "export/KeymapModel.h"
#include "export/SaveJob.h"

namespace exporting {

struct MidiJob {
  SaveJob save;  // the region's segments; save.name is the chosen name
  uint16_t loopBars = 0;
  uint16_t loopBeats = 0;
  double loopTempo = 0;
  uint8_t midiFormat = 0;  // 0 or 1
  bool saveFilterEnable = false;
  KeymapSnapshot keymap;
};

MidiJob makeMidiJob(const std::string& name, const KeymapSnapshot& keymap, uint8_t midiFormat,
                    bool saveFilterEnable);

}  // namespace exporting
