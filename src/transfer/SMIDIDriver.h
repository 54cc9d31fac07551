#pragma once
// SMDI over SCSI (generic, Yamaha A3000 and EX, E-mu). Its exchanges come with the SMDI
// transport; for now it stores what it is given.

#include "transfer/SamplerDriver.h"

namespace transfer {

class TSMIDIDriver final : public StoringDriver {
 public:
  void SetNameSource(const std::vector<std::string>* Names) override { nameSource_ = Names; }
  void SetScsiSend(std::shared_ptr<platform::aspi::Layer> Send) override { scsi_ = std::move(Send); }
  // The output serves the Yamaha key maps; the input is kept and never read.
  void SetMidiPorts(platform::MidiInput* Input, platform::MidiOutput* Output) override {
    midiIn_ = Input;
    midiOut_ = Output;
  }
  void ClearAbort() override { aborted_ = false; }
  void CopySampleTable(SampleTable Dest) override { directory_.copyTo(Dest); }
  SampleDirectory& directory() { return directory_; }
};

}  // namespace transfer
