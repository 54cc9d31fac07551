// The Yamaha key maps of the SMDI driver, sent on the MIDI output after the samples went
// over SCSI. The EX's one message is built and sent at once; the A3000 first reads the
// sampler's names with the listing's header requests, so its sample messages use the
// sampler's own spelling, and sends from the step that ends that walk.

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "platform/Dialogs.h"
#include "platform/Midi.h"
#include "transfer/KeySequence.h"
#include "transfer/SMIDIDriver.h"

namespace transfer {

using namespace smdi;

const char kKeymapTransferError[] = "Error transferring keymap information!\r\nTry closing other midi programs...";

namespace {

void errorBox(const char* text) { platform::messageBox(platform::BoxIcon::Error, text); }

// The profile's output, open for the blocks of one key map and closed after them.
class KeymapOutput {
 public:
  KeymapOutput(platform::MidiOutput* output, uint8_t device) : output_(output) {
    if (!output_) throw platform::MidiOpenError("No MIDI output was given");
    output_->DeviceID = device;
    output_->open();
  }
  ~KeymapOutput() { output_->close(); }
  KeymapOutput(const KeymapOutput&) = delete;
  KeymapOutput& operator=(const KeymapOutput&) = delete;

  void send(const std::vector<yamaha::Block>& blocks) {
    // A builder that refused gives no block; nothing half made goes out.
    if (blocks.empty() || std::any_of(blocks.begin(), blocks.end(), [](const auto& b) { return b.empty(); }))
      throw std::logic_error("A key map the builder refused");
    for (const yamaha::Block& block : blocks) output_->sendSysex(block);
  }

 private:
  platform::MidiOutput* output_;
};

}  // namespace

void TSMIDIDriver::SendKeymap(const std::string& BankName, const std::string& SampleName, uint8_t BaseNote,
                              uint8_t Interval, bool WhiteKeysOnly, int32_t Count, int32_t FirstNumber,
                              TransferProc Done) {
  if (Done) done_ = std::move(Done);
  if (profile_.SamplerType != YamahaEx && profile_.SamplerType != YamahaA3000) return;
  aborted_ = false;
  keymap_ = {BankName, SampleName, BaseNote, Interval, WhiteKeysOnly, int(uint16_t(Count)), FirstNumber};
  if (profile_.SamplerType == YamahaEx) return sendExKeymap();
  startA3000Keymap();
}

// ---- EX ----

void TSMIDIDriver::sendExKeymap() {
  const KeymapRequest& r = keymap_;
  if (r.count > 0) {
    if (!sequenceFits(r.baseNote, r.interval, r.whiteKeysOnly, r.count, yamaha::kExMostSamples)) {
      errorBox(kSamplesExceedNotes);
    } else {
      try {
        KeymapOutput(midiOut_, profile_.MidiOutDevice).send({yamaha::exVoiceMessage(r)});
      } catch (const std::exception&) {
        errorBox(kKeymapTransferError);
      }
    }
  }
  // The send thread does not wait for this map; a batch learns of its end.
  aborted_ = false;
  if (lastBatch_ && done_) done_();
}

// ---- A3000 ----

void TSMIDIDriver::startA3000Keymap() {
  if (refuseWhileBusy()) {
    // The running exchange keeps its own state; this map only ends.
    return endOf({lastBatch_, done_, done_}, SendOutcome::Refused);
  }
  op_ = Operation::Keymap;
  samplerNames_.clear();
  KeymapRequest& r = keymap_;
  if (lastBatch_ && nameSource_) r.count = int(std::min<size_t>(nameSource_->size(), 0xFFFF));
  if (r.count == 0) return endA3000Keymap();
  if (!sequenceFits(r.baseNote, r.interval, r.whiteKeysOnly, r.count, yamaha::kA3000MostSamples)) {
    errorBox(kSamplesExceedNotes);
    return endA3000Keymap();
  }
  if (!scsi_) return mapWalkedNames();
  number_ = 0;
  requestHeader(number_);
}

void TSMIDIDriver::mapWalkedNames() {
  op_ = Operation::None;
  if (!handshaking()) step_ = Step::Idle;
  try {
    KeymapOutput output(midiOut_, profile_.MidiOutDevice);
    showStatus("Mapping samples...");
    output.send(yamaha::a3000Keymap(keymap_, yamaha::sysexIdOf(profile_.SysexId),
                                    lastBatch_ ? nameSource_ : nullptr, samplerNames_));
  } catch (const std::exception&) {
    errorBox(kKeymapTransferError);
  }
  endA3000Keymap();
}

void TSMIDIDriver::endA3000Keymap() {
  op_ = Operation::None;
  if (!handshaking()) step_ = Step::Idle;
  endExchange();
  if (!lastBatch_) {
    if (platform::Thread* thread = batchThread_.get()) thread->resume();
  }
  showStatus("Inactive");
  aborted_ = false;
  std::vector<std::string>().swap(samplerNames_);
  if (lastBatch_ && done_) done_();
}

}  // namespace transfer
