/*
 * Storage for the flags shared by the MIDI and bank commands, each zero until a command sets it.
 */
#include "export/SaveSettings.h"

namespace exporting {

uint8_t MidiFormat = 0;
uint8_t ChainSoundBank = 0;
uint8_t SkipKeymapDialog = 0;
uint8_t BankIsDls = 0;
uint8_t BankIsGig = 0;

}  // namespace exporting
