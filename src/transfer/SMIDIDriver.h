#pragma once
// SMDI over SCSI (generic, Yamaha A3000 and EX, E-mu): SMDI messages carried by SEND and
// RECEIVE. Every operation is a chain of commands, one in flight at a time on the
// driver's one request block; each completion runs the next step on the main thread,
// and every operation ends in one place: the send through finishSend, a receive and a
// listing through their Done, Identify in Done or its box, a Yamaha key map (on the MIDI
// output, SMIDIKeymap.cpp) in its ending.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Aspi.h"
#include "platform/MemoryStream.h"
#include "platform/Timers.h"
#include "transfer/SamplerDriver.h"
#include "transfer/SmdiMessages.h"
#include "transfer/YamahaKeymaps.h"

namespace transfer {

extern const char kNotSmdiCompliant[];
// Followed by the target ID.
extern const char kNoSamplerAtId[];
extern const char kSamplerCommunicationError[];
extern const char kSampleOutOfRange[];
extern const char kOperationAborted[];
extern const char kNoSamplesAvailable[];
extern const char kKeymapTransferError[];

class TSMIDIDriver final : public StoringDriver {
 public:
  TSMIDIDriver();
  // A command still in flight is dropped with the layer, which then runs no posting
  // routine into the freed driver.
  ~TSMIDIDriver() override;
  TSMIDIDriver(const TSMIDIDriver&) = delete;
  TSMIDIDriver& operator=(const TSMIDIDriver&) = delete;

  void SetNameSource(const std::vector<std::string>* Names) override { nameSource_ = Names; }
  void SetScsiSend(std::shared_ptr<platform::aspi::Layer> Send) override { scsi_ = std::move(Send); }
  // The output serves the Yamaha key maps, opened on the profile's MIDI output for each
  // map and closed after it; the input is kept and never read.
  void SetMidiPorts(platform::MidiInput* Input, platform::MidiOutput* Output) override {
    midiIn_ = Input;
    midiOut_ = Output;
  }
  void ClearAbort() override { aborted_ = false; }
  void CopySampleTable(SampleTable Dest) override { directory_.copyTo(Dest); }
  void Identify(TransferProc Done) override;
  void SendSample(const SampleSend& Send) override;
  void ReceiveSample(int32_t Number, ReceiveDoneProc Done) override;
  void ListSamples(TransferProc Done, SampleList* List) override;
  void GetSampleName(std::string& Name) override { Name = sampleName_; }
  // Type 3 (EX): the voice message at once; in batch mode Done afterwards. Type 2 (A3000):
  // the sampler's names read with the listing's header requests, then four messages per
  // sample and the program; outside batch mode the send thread is resumed, in batch mode
  // Done is called, after "Inactive". A Count (its 16 bits; in a batch the names sent)
  // beyond the keys is refused with kSamplesExceedNotes, a failing output with
  // kKeymapTransferError; neither throws. Types 1 and 4: nothing. "Batch mode" is that
  // of the last SendSample.
  void SendKeymap(const std::string& BankName, const std::string& SampleName, uint8_t BaseNote,
                  uint8_t Interval, bool WhiteKeysOnly, int32_t Count, int32_t FirstNumber,
                  TransferProc Done) override;

  SampleDirectory& directory() { return directory_; }
  // No command in flight and no operation under way.
  bool idle() const { return step_ == Step::Idle && !exchangeRunning_; }

  // The busy wait: the target is tested again after each tick, and given up after the limit.
  static constexpr int64_t kWaitTickMs = 501;
  static constexpr int64_t kWaitLimitMs = 60000;
  // The most a receive takes in (words × channels × 2).
  static constexpr int64_t kMostReceiveBytes = int64_t(1) << 30;

 private:
  enum class Operation { None, Identify, Send, Receive, List, Keymap };
  enum class Step {
    Idle,
    Inquiry,
    IdentifySent,
    IdentifyReply,
    HeaderSent,          // send: the sample header went out
    HeaderAck,           // send: its begin-transfer acknowledge
    BeginSent,           // send: begin-transfer went out
    SendReply,           // send: the sampler's 14-byte answer
    PacketSent,          // send: a data packet went out
    RequestSent,         // receive, listing, A3000 names: the header request went out
    HeaderIn,            // receive, listing, A3000 names: the sample header read
    ReceiveBeginSent,    // receive: begin-transfer went out
    ReceiveBeginAck,     // receive: its acknowledge
    PacketRequested,     // receive: 0x0103 went out
    PacketIn,            // receive: a data packet read
    WaitTest,            // TEST UNIT READY of the busy wait
    HandshakeSent,       // abort handshake: 0x0105 went out
    HandshakeReply,      // abort handshake: the answer read
    AcknowledgeSent,     // 0x0100 after the sampler aborted a receive
  };
  // The last command, to be issued again once a wait is over.
  struct LastCommand {
    uint8_t* buffer = nullptr;
    uint32_t length = 0;
    uint8_t flags = 0;
    uint8_t opcode = 0;
    Step next = Step::Idle;
  };

  // ---- Commands ----
  void submit(uint8_t* buffer, uint32_t length, uint8_t flags, uint8_t opcode, Step next);
  void sendMessage(uint8_t* buffer, size_t length, Step next);
  void receiveInto(uint8_t* buffer, size_t length, Step next);
  void onCompletion();
  void runStep(Step step);
  std::span<const uint8_t> received() const;
  bool targetBusy() const;
  // True when the command completed; otherwise the wait or the failure has taken over.
  bool commandDone();
  // The reply of a completed RECEIVE; nothing when a wait or the failure took over.
  std::optional<smdi::Reply> takeReply();

  // ---- Busy wait and abort ----
  void startWait();
  void waitTick();
  void waitTested();
  void repeatLast();
  void abortExchange(bool bySampler);

  // ---- Ends ----
  void fail(const std::string& text);
  void endIdentify();
  void endSend(SendOutcome outcome);
  void endReceive(bool received);
  void endList(const std::string& box = {});
  void releaseSmoother();
  bool handshaking() const;
  bool refuseWhileBusy();

  // ---- Steps ----
  void identifyInquiryDone();
  void identifySent();
  void identifyReplied();
  void startSend();
  void headerAcknowledged();
  void sendReplied();
  void sendPacket(uint32_t number);
  void headerRead();
  void receiveHeaderRead(const smdi::SampleHeaderIn& header);
  void listHeaderRead(const smdi::Reply& reply);
  void requestHeader(uint32_t number);
  void receiveBeginAcknowledged();
  void requestPacket(uint32_t number);
  void packetArrived();

  // ---- Key maps ----
  void sendExKeymap();
  void startA3000Keymap();
  // The walk of the names is over (or could not go on): the A3000 map goes out.
  void mapWalkedNames();
  void endA3000Keymap();

  platform::aspi::ExecSrb srb_;
  Operation op_ = Operation::None;
  Step step_ = Step::Idle;
  LastCommand last_;
  std::optional<int64_t> waitSince_;
  std::optional<platform::Timers::Id> waitTimer_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  // The message buffers, each reused for a message out and the reply read into it.
  std::array<uint8_t, smdi::kMessageHead> short_{};
  std::array<uint8_t, smdi::kRequestBytes> request_{};
  std::array<uint8_t, smdi::kEmuHeaderBytes> header_{};
  std::array<uint8_t, smdi::kBeginTransferBytes> begin_{};
  std::vector<uint8_t> packet_;
  std::array<uint8_t, smdi::kInquiryBytes> inquiry_{};

  // The transfer under way.
  SampleSend send_;
  bool holdsSmoother_ = false;
  int64_t total_ = 0;        // bytes of the whole transfer
  int64_t moved_ = 0;        // bytes sent or received so far
  uint32_t words_ = 0;       // per channel
  uint32_t packetLength_ = 0;
  uint32_t packets_ = 0;     // packets sent, or asked for
  uint32_t lastPacketBytes_ = 0;
  uint32_t number_ = 0;
  uint32_t rate_ = 0;
  uint8_t channels_ = 0;
  ReceiveDoneProc receiveDone_;
  platform::MemoryStream received_;
  SampleList* list_ = nullptr;
  bool lastBatch_ = false;  // the last SendSample's

  // The key map under way, and the names the sampler holds (raw header bytes).
  KeymapRequest keymap_;
  std::vector<std::string> samplerNames_;

  std::string sampleName_;
};

}  // namespace transfer
