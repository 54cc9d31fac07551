#pragma once
// The MIDI Sample Dump Standard: a send runs on TMidiSend, which builds the header and
// the packets and waits for each handshake; a receive is stored by the input handler on
// the main thread while TMidiReceive follows its progress and ends it. The handshakes
// reach the threads through SdsSignals; everything the threads show goes through the
// main thread. One transfer at a time; no device stays open between transfers.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/Thread.h"
#include "platform/Timers.h"
#include "transfer/SamplerDriver.h"
#include "transfer/SdsCodec.h"

namespace transfer {

extern const char kSdsNumberOutOfRange[];
extern const char kSdsRateOutOfRange[];
extern const char kSdsTooLong[];
extern const char kSdsBadChannel[];
extern const char kSdsOpenError[];
extern const char kSdsBadFormat[];
extern const char kSdsBadHeader[];
extern const char kSdsDamaged[];

// "The message in flight is answered" and "aborted", from the main thread to a transfer
// thread, which sleeps on them.
class SdsSignals {
 public:
  void reset();
  void setDone();
  void clearDone();
  void abort();
  void clearAbort();
  bool aborted() const { return aborted_; }
  // Until done or aborted; done is cleared again. False when aborted.
  bool waitDone();
  // A thread sleeps in waitDone with nothing to wake it: the exchange waits on the wire.
  // Going to sleep there notifies the main loop (platform::mainloop::notify).
  bool parked() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::atomic<bool> done_{false};
  std::atomic<bool> aborted_{false};
  std::atomic<bool> waiting_{false};
};

class TSDSDriver;

class TMidiSend final : public platform::Thread {
 public:
  explicit TMidiSend(TSDSDriver& driver) : driver_(driver) {}

 protected:
  void execute() override;

 private:
  void sendAndWait(const SdsMessage& message);
  TSDSDriver& driver_;
};

class TMidiReceive final : public platform::Thread {
 public:
  explicit TMidiReceive(TSDSDriver& driver) : driver_(driver) {}
  std::string StatusText;
  void ShowStatus();

 protected:
  void execute() override;

 private:
  TSDSDriver& driver_;
};

class TSDSDriver final : public StoringDriver {
 public:
  TSDSDriver() = default;
  // A transfer still running is aborted and waited for.
  ~TSDSDriver() override;
  TSDSDriver(const TSDSDriver&) = delete;
  TSDSDriver& operator=(const TSDSDriver&) = delete;

  void SetMidiPorts(platform::MidiInput* Input, platform::MidiOutput* Output) override {
    midiIn_ = Input;
    midiOut_ = Output;
  }
  void Abort() override;
  void ClearAbort() override;
  bool IsAborted() const override { return signals_.aborted(); }
  // A MIDI sampler holds no key map this protocol could set.
  void SendKeymap(const std::string&, const std::string&, uint8_t, uint8_t, bool, int32_t,
                  int32_t, TransferProc) override {}
  void CopySampleTable(SampleTable Dest) override { directory_.copyTo(Dest); }
  void Identify(TransferProc Done) override;
  // Refusals come before any device opens; a device that cannot be opened raises
  // platform::MidiOpenError out of here, with nothing sent and no thread made.
  void SendSample(const SampleSend& Send) override;
  void ReceiveSample(int32_t Number, ReceiveDoneProc Done) override;

  // Main thread: the port handlers and the threads' end handlers.
  void SdsMidiInput();
  void SdsMidiOutputDone();
  void SdsSendDone();
  void SdsReceiveDone();

  SampleDirectory& directory() { return directory_; }
  // A transfer thread runs (or its end has not been handled yet).
  bool transferRunning() const { return running_; }
  // No thread, or the thread sleeps until a handshake, an output or an abort wakes it.
  bool quiet() const { return !running_ || signals_.parked(); }

  // Between the end of a send and the resume of the window's send thread.
  static constexpr int64_t kResumeDelayMs = 1500;
  // Open loop: from the header's output to the first packet.
  static constexpr int64_t kHeaderPauseMs = 2000;

 private:
  friend class TMidiSend;
  friend class TMidiReceive;

  // ---- Send ----
  struct Send {
    uint8_t channel = 0;
    uint32_t number = 0;
    uint32_t rate = 0;
    uint32_t words = 0;
    uint8_t lanes = 1;  // samples a block holds; the first one is sent
    int32_t index = 1;
    bool regionOnly = false;
    bool openLoop = false;
    std::atomic<uint32_t> packetsSent{0};
    int outputsDone = 0;
  };
  // ---- Receive ----
  struct Receive {
    uint8_t channel = 0;
    uint32_t number = 0;
    bool request = false;
    bool openLoop = false;
    bool outputOpen = false;
    ReceiveDoneProc done;
    std::atomic<bool> awaitHeader{true};
    std::atomic<bool> failed{false};
    std::atomic<uint32_t> words{0};
    std::atomic<uint32_t> position{0};  // bytes stored
    std::atomic<uint8_t> lastPacket{0};
    uint32_t rate = 0;
    bool anyStored = false;
    uint8_t expected = 0;  // the packet number that comes next
    uint32_t damaged = 0;
  };

  // The refusal of a send before anything opens: its box, the abort flag, its end.
  void refuseSend(const std::string& text);
  std::optional<std::string> sendRefusal(const SampleSend& send) const;
  void prepareSmoother(const SampleSend& send);
  void openSendPorts();
  void closePorts();
  void releaseSmoother();
  void sendProgress();
  void handleWhileSending(const std::vector<uint8_t>& sysex, bool* stop);
  void handleWhileReceiving(const std::vector<uint8_t>& sysex, bool* stop);
  void takeHeader(const std::vector<uint8_t>& sysex);
  void takePacket(const std::vector<uint8_t>& sysex, bool* stop);
  void storeWords(const std::vector<int16_t>& samples);
  void answer(uint8_t kind, uint8_t packet);
  void failReceive(const std::string& box);
  void finishReceive(bool ok);
  // Sends a whole block, kept as the one to send again on NAK.
  void sendKept(const SdsMessage& message);
  // Boxes asked from a port handler come after it.
  static void postBox(platform::BoxIcon icon, const std::string& text);
  void setLast(const SdsMessage& message);
  SdsMessage last() const;

  SdsSignals signals_;
  std::atomic<bool> receiving_{false};
  bool running_ = false;
  bool holdsSmoother_ = false;
  Send send_;
  Receive receive_;
  mutable std::mutex lastMutex_;
  SdsMessage lastMessage_;
  platform::ThreadRef thread_;
  std::optional<platform::Timers::Id> timer_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace transfer
