#pragma once
// The sampler drivers and MIDI ports the main window holds, as the transfer windows
// reach them.

#include "platform/Midi.h"
#include "transfer/AkaiS2000Driver.h"
#include "transfer/SDSDriver.h"
#include "transfer/SMIDIDriver.h"

namespace transfer {

struct SamplerComponents {
  TSMIDIDriver& SMIDIT;
  TSDSDriver& SDST;
  TAkaiS2000Driver& AkaiSTwoDrv;
  platform::MidiInput& MidiInput1;
  platform::MidiOutput& MidiOutput1;
};

}  // namespace transfer
