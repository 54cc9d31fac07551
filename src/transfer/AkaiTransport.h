#pragma once
// The Akai sampler's SCSI commands: MIDI mode on and off, bytes out (0C), bytes waiting
// (0D) and bytes in (0E), for system-exclusive traffic (ctl 0) and raw sample data
// (ctl 0x80). One command in flight at a time; each completion is checked (status,
// target status, the abort flag, a read that moved less than asked) before the next
// step runs on the main thread, and any failure goes to the one failure handler.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/Aspi.h"
#include "platform/Timers.h"

namespace transfer {

class AkaiTransport {
 public:
  enum class Failure { Command, Silence, TooLong, Aborted };
  using Step = std::function<void()>;
  using BytesStep = std::function<void(std::span<const uint8_t> bytes)>;
  using CountStep = std::function<void(uint32_t count)>;

  // A reply is asked for again this often while nothing waits, up to the limit.
  static constexpr int64_t kAskAgainMs = 20;
  static constexpr int64_t kSilenceLimitMs = 5000;
  static constexpr uint32_t kMostRead = 8194;
  static constexpr size_t kMostReply = 256 * 1024;
  static constexpr uint8_t kSysEx = 0x00;
  static constexpr uint8_t kRaw = 0x80;

  AkaiTransport();
  // A command still in flight is dropped with the layer, which then runs no step into
  // the freed transport.
  ~AkaiTransport();
  AkaiTransport(const AkaiTransport&) = delete;
  AkaiTransport& operator=(const AkaiTransport&) = delete;

  void setLayer(std::shared_ptr<platform::aspi::Layer> layer) { layer_ = std::move(layer); }
  void setTarget(uint8_t hostAdapter, uint8_t target) {
    hostAdapter_ = hostAdapter;
    target_ = target;
  }
  // What the step check reads as the abort flag.
  void setAbortFlag(const bool* aborted) { aborted_ = aborted; }
  void onFailure(std::function<void(Failure)> handler) { failure_ = std::move(handler); }

  // ---- Commands whose completion the caller judges itself ----
  // INQUIRY into a 96-byte buffer, allocation length 10.
  void inquiry(Step next);
  void testUnitReady(Step next);
  const platform::aspi::ExecSrb& srb() const { return srb_; }
  std::span<const uint8_t> inquiryData() const;

  // ---- Checked steps ----
  void midiModeOn(Step next);
  // Without posting, not awaited; the layer keeps it in order with what follows.
  void midiModeOff();
  // Posted: the end of a send.
  void midiModeOffThen(Step next);
  // Bytes out with ctl 0, no reply expected.
  void sendBytes(std::vector<uint8_t> bytes, Step next);
  // A message in pieces (the first `first` bytes, then the rest; all of it when 0),
  // then its reply read whole.
  void sendMessage(std::vector<uint8_t> message, size_t first, BytesStep reply);
  // The reply read again (after the sampler asked to wait).
  void askReply(BytesStep reply);
  // Raw data out.
  void sendRaw(const uint8_t* bytes, uint32_t length, Step next);
  // The raw bytes waiting; asked again while none wait, up to the limit.
  void askRaw(CountStep next);
  // Exactly `length` raw bytes in.
  void readRaw(uint32_t length, BytesStep next);

  // Forgets the steps and the wait; a command in flight completes into nothing.
  void stop();
  bool idle() const { return !inFlight_ && !timer_; }

 private:
  void submit(uint8_t* buffer, uint32_t length, uint8_t flags, const std::array<uint8_t, 6>& cdb,
              Step next, bool checked);
  void completed();
  bool checkStep();
  void fail(Failure failure);
  void askCount(uint8_t ctl);
  void countRead(uint8_t ctl);
  void replyPieceRead(uint32_t asked);
  void askLater(uint8_t ctl);
  static std::array<uint8_t, 6> cdb(uint8_t opcode, uint32_t length, uint8_t ctl);

  std::shared_ptr<platform::aspi::Layer> layer_;
  uint8_t hostAdapter_ = 0;
  uint8_t target_ = 0;
  const bool* aborted_ = nullptr;
  std::function<void(Failure)> failure_;

  platform::aspi::ExecSrb srb_;
  platform::aspi::ExecSrb offSrb_;  // MIDI mode off without posting
  bool inFlight_ = false;
  bool checked_ = true;
  Step next_;
  std::optional<platform::Timers::Id> timer_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  std::vector<uint8_t> out_;
  std::vector<uint8_t> in_;
  std::array<uint8_t, 6> countBuffer_{};
  std::array<uint8_t, 96> inquiry_{};
  // The reply being gathered and what to do with it.
  std::vector<uint8_t> reply_;
  BytesStep replyStep_;
  CountStep rawStep_;
  int64_t askedSince_ = 0;
};

}  // namespace transfer
