#pragma once
// MIDI ports of the system through RtMidi: ALSA's sequencer, or JACK. Without a sequencer
// (no /dev/snd/seq) or a JACK server there are no devices, and nothing of RtMidi's errors
// leaves this backend but MidiOpenError and MidiSendError texts.

#include "platform/MidiBackend.h"

namespace platform::midi {

// One per API for the program's life.
Backend& rtMidiBackend(bool jack);

}  // namespace platform::midi
