#pragma once
// The MIDI Sample Dump Standard. Its exchanges come with the MIDI layer; for now it
// stores what it is given, and any device answers Identify.

#include "transfer/SamplerDriver.h"

namespace transfer {

class TSDSDriver final : public StoringDriver {
 public:
  void SetMidiPorts(platform::MidiInput* Input, platform::MidiOutput* Output) override {
    midiIn_ = Input;
    midiOut_ = Output;
  }
  void ClearAbort() override { aborted_ = false; }
  // A MIDI sampler holds no key map this protocol could set.
  void SendKeymap(const std::string&, const std::string&, uint8_t, uint8_t, bool, int32_t,
                  int32_t, TransferProc) override {}
  void CopySampleTable(SampleTable Dest) override { directory_.copyTo(Dest); }
  void Identify(TransferProc Done) override;
  SampleDirectory& directory() { return directory_; }
};

}  // namespace transfer
