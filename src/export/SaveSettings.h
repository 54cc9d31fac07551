#pragma once
// What the MIDI template and bank commands leave for each other (main thread only).

#include <cstdint>

namespace exporting {

extern uint8_t MidiFormat;        // 0 or 1: the MIDI dialog's filter index − 1
extern uint8_t ChainSoundBank;    // a bank save follows the MIDI template save
extern uint8_t SkipKeymapDialog;  // the MIDI template save does not show the keymap settings

}  // namespace exporting
