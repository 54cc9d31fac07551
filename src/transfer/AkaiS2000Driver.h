#pragma once
// Akai S2000 / S3000XL / S3200XL over SCSI: Akai system-exclusive messages carried by the
// sampler's vendor commands. Every operation is a chain of transport steps on the main
// thread and ends in one place: a send and a key map through finishSend, a receive
// through its Done, a listing through Done, Identify in Done or its box. Its operations
// clear their own abort flag when they start, and it keeps no sample table to copy out.

#include <cstdint>
#include <string>
#include <vector>

#include "transfer/AkaiCodec.h"
#include "transfer/AkaiTransport.h"
#include "transfer/SamplerDriver.h"

namespace transfer {

extern const char kAkaiStereo[];
extern const char kAkaiMemory[];
extern const char kAkaiHeaderRefused[];
extern const char kAkaiRateUnsupported[];
extern const char kAkaiProgramRefused[];
extern const char kAkaiKeygroupRefused[];
extern const char kNothingToSend[];

class TAkaiS2000Driver final : public StoringDriver {
 public:
  TAkaiS2000Driver();
  TAkaiS2000Driver(const TAkaiS2000Driver&) = delete;
  TAkaiS2000Driver& operator=(const TAkaiS2000Driver&) = delete;

  void SetNameSource(const std::vector<std::string>* Names) override { nameSource_ = Names; }
  void SetScsiSend(std::shared_ptr<platform::aspi::Layer> Send) override;
  void SetProfile(const TSamplerProfile& Profile) override;
  void Identify(TransferProc Done) override;
  void SendSample(const SampleSend& Send) override;
  void ReceiveSample(int32_t Number, ReceiveDoneProc Done) override;
  void ListSamples(TransferProc Done, SampleList* List) override;
  void SendKeymap(const std::string& BankName, const std::string& SampleName, uint8_t BaseNote,
                  uint8_t Interval, bool WhiteKeysOnly, int32_t Count, int32_t FirstNumber,
                  TransferProc Done) override;
  void GetSampleName(std::string& Name) override { Name = sampleName_; }

  // No command in flight, no wait and no operation under way.
  bool idle() const { return op_ == Operation::None && transport_.idle() && !exchangeRunning_; }

  static constexpr size_t kChunk = 0x400;

 private:
  enum class Operation { None, Identify, Send, Receive, List, Keymap };

  // ---- Ends ----
  void transportFailed(AkaiTransport::Failure failure);
  // MIDI mode off, the abort flag, the box, then the operation's end.
  void fail(const std::string& text, bool warning = false);
  void end(SendOutcome outcome);
  void releaseSmoother();
  void startMidi(AkaiTransport::Step next);
  void endWithMidiOff(SendOutcome outcome);
  bool busy() const { return op_ != Operation::None || !transport_.idle(); }

  // ---- Steps ----
  void identifyInquired();
  void identifyTested();
  bool prepareSend();
  void sendStatusAsked();
  void sendStatusRead(std::span<const uint8_t> reply);
  void sendListRead(std::span<const uint8_t> reply);
  void sendHandshake(std::span<const uint8_t> reply);
  void sendChunk();
  void receiveHeaderRead(std::span<const uint8_t> reply);
  void receiveChunk(uint32_t waiting);
  void receiveChunkRead(uint32_t waiting, uint32_t chunk, std::span<const uint8_t> bytes);
  void listCountRead(std::span<const uint8_t> reply);
  void listHeaderRead(std::span<const uint8_t> reply);
  void keymapProgramsRead(std::span<const uint8_t> reply);
  void keymapAnswered(std::span<const uint8_t> reply);
  void sendKeygroup();

  AkaiTransport transport_;
  Operation op_ = Operation::None;
  bool midiOn_ = false;  // switched on by this operation, to be switched off at its end

  // The operation under way.
  SampleSend send_;
  bool holdsSmoother_ = false;
  bool lastBatch_ = false;
  int64_t output_ = 0;  // bytes of the sample
  int64_t moved_ = 0;   // bytes sent or received so far
  uint32_t number_ = 0;
  uint32_t words_ = 0;
  uint32_t rate_ = 0;
  ReceiveDoneProc receiveDone_;
  SampleList* list_ = nullptr;
  uint32_t listCount_ = 0;
  std::string sampleName_;

  struct Keymap : KeymapRequest {
    int k = 0;  // the keygroup being written; 0 for the program
    bool batch = false;
  };
  Keymap keymap_;
};

}  // namespace transfer
