#pragma once
// What the MIDI template and bank commands leave for each other (main thread only).

#include <cstdint>

namespace exporting {

extern uint8_t MidiFormat;        // 0 or 1: the MIDI dialog's filter index − 1
extern uint8_t ChainSoundBank;    // a bank save follows the MIDI template save
extern uint8_t SkipKeymapDialog;  // the MIDI template save does not show the keymap settings
// Which writer the bank thread runs: 0/0 SoundFont 2, 1/0 DLS level 1, 1/1 GigaSampler.
extern uint8_t BankIsDls;
extern uint8_t BankIsGig;

}  // namespace exporting
