#pragma once
// A sampler driver that records every call the transfer window makes, and completes,
// refuses or throws on command. Completions come from the event loop, as a real driver's
// do, never inside the call, or wait until the test releases them.

#include <QTimer>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Midi.h"
#include "transfer/SamplerDriver.h"
#include "transfer/TransferPlan.h"

namespace testing_support {

class RecordingSampler final : public transfer::StoringDriver {
 public:
  enum class Throw { Nothing, Error, MidiOpen };

  void Abort() override {
    calls.push_back("Abort");
    StoringDriver::Abort();
  }
  void ClearAbort() override {
    calls.push_back("ClearAbort");
    aborted_ = false;
  }
  void Identify(transfer::TransferProc Done) override {
    calls.push_back("Identify");
    raise("Identify");
    complete(holdIdentify, heldIdentify, [Done] { Done(); });
  }
  // The rows of `listing` from the event loop, each after its "Retrieving info #"
  // status, then Done.
  void ListSamples(transfer::TransferProc Done, transfer::SampleList* List) override {
    calls.push_back("ListSamples");
    raise("ListSamples");
    later([this, List] {
      for (const std::vector<std::string>& row : listing) {
        showStatus("Retrieving info #" + row.at(0));
        if (List) List->addRow(row);
      }
    });
    complete(holdListing, heldListing, [Done] {
      if (Done) Done();
    });
  }
  void CopySampleTable(transfer::SampleTable Dest) override {
    calls.push_back("CopySampleTable");
    table.copyTo(Dest);
  }
  void SendSample(const transfer::SampleSend& Send) override {
    calls.push_back("SendSample " + Send.Name + " keys " + std::to_string(Send.RootKey) + "/" +
                    std::to_string(Send.LowKey) + "/" + std::to_string(Send.HighKey));
    sends.push_back(Send);
    raise("SendSample");
    if (endInside) {
      // A careless driver: its ends come inside the call, and twice.
      reentered = reentered || inside_;
      inside_ = true;
      for (int i = 0; i < 2; ++i)
        if (Send.Next) Send.Next();
      inside_ = false;
      return;
    }
    if (!beginSend(Send)) return;
    later([this] { finishSend(transfer::SendOutcome::Stored); });
  }
  void SendKeymap(const std::string& BankName, const std::string& SampleName, uint8_t BaseNote,
                  uint8_t Interval, bool WhiteKeysOnly, int32_t Count, int32_t FirstNumber,
                  transfer::TransferProc Done) override {
    calls.push_back("SendKeymap " + SampleName + " " + std::to_string(Count) + " from " +
                    std::to_string(FirstNumber));
    keymaps.push_back(
        {{BankName, SampleName, BaseNote, Interval, WhiteKeysOnly, Count, FirstNumber}, names});
    raise("SendKeymap");
    // Types 2 and 5 end their map by resuming the send thread; a batch by its Done.
    later([this, Done] {
      if (Done) Done();
      if (platform::Thread* thread = batchThread_.get()) thread->resume();
    });
  }
  void SetNameSource(const std::vector<std::string>* Names) override {
    calls.push_back("SetNameSource");
    names = Names ? *Names : std::vector<std::string>{};
  }
  void SetAltStream(const platform::SampleSource* Stream) override {
    StoringDriver::SetAltStream(Stream);
    if (Stream) ++altStreamsSet;
  }
  const platform::SampleSource* altStream() const { return altStream_; }
  void ReceiveSample(int32_t Number, transfer::ReceiveDoneProc Done) override {
    calls.push_back("ReceiveSample " + std::to_string(Number));
    raise("ReceiveSample");
    later([Done] { Done(0, 0, 0); });
  }

  // Runs a completion held back, once.
  static void release(std::function<void()>& held) {
    const std::function<void()> completion = std::move(held);
    held = nullptr;
    if (completion) completion();
  }

  struct Keymap {
    transfer::PlannedMapping args;   // sampleName and count as given
    std::vector<std::string> names;  // the name source when the map was asked for
  };

  // The call that throws, and how.
  std::string throwIn;
  Throw throwing = Throw::Nothing;
  std::vector<std::string> calls;
  std::vector<std::vector<std::string>> listing;
  transfer::SampleDirectory table;
  // Completions kept until the test releases them, in place of the event loop's.
  bool holdIdentify = false;
  bool holdListing = false;
  std::function<void()> heldIdentify;
  std::function<void()> heldListing;
  std::vector<transfer::SampleSend> sends;
  std::vector<Keymap> keymaps;
  std::vector<std::string> names;
  int altStreamsSet = 0;
  bool endInside = false;
  bool reentered = false;  // a SendSample came inside another

 private:
  void raise(const std::string& call) {
    if (call != throwIn) return;
    if (throwing == Throw::MidiOpen) throw platform::MidiOpenError("device busy");
    if (throwing == Throw::Error) throw std::runtime_error("out of memory");
  }
  static void later(std::function<void()> fn) { QTimer::singleShot(0, std::move(fn)); }
  static void complete(bool hold, std::function<void()>& held, std::function<void()> fn) {
    if (hold)
      held = std::move(fn);
    else
      later(std::move(fn));
  }
  bool inside_ = false;
};

}  // namespace testing_support
