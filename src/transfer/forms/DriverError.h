#pragma once
// What a transfer window shows when a driver call throws: a MIDI device that would not
// open, or any other failure of the exchange.

#include <exception>

#include "platform/Midi.h"
#include "transfer/ReceiveCommit.h"
#include "transfer/forms/backscsi.h"

inline const char* driverErrorText(const std::exception& error) {
  return dynamic_cast<const platform::MidiOpenError*>(&error) ? kMidiOpenErrorText
                                                               : transfer::kReceiveRefusedText;
}
