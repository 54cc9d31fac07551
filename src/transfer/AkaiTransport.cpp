/*
 * Wraps the sampler's SCSI vendor commands, running one command at a time. Each submit fills the
 * shared srb_ and stores one pending step. The layer's posting callback, or an immediate refusal,
 * then runs completed, which checks the abort flag and status for checked steps before handing
 * over. A system-exclusive reply is gathered by polling the waiting-byte count and reading pieces
 * until the count reads zero with something gathered. Raw transfers poll the count only until it
 * is nonzero. Empty polls are retried on a timer until the silence limit. alive_ keeps posting and
 * timer callbacks from touching a destroyed transport.
 */
#include "transfer/AkaiTransport.h"

#include <algorithm>

namespace transfer {

namespace aspi = platform::aspi;

namespace {

constexpr uint8_t kFlagsIn = aspi::SRB_POSTING | aspi::SRB_DIR_IN;     // 0x09
constexpr uint8_t kFlagsOut = aspi::SRB_POSTING | aspi::SRB_DIR_OUT;   // 0x11
constexpr uint8_t kMidiMode = 0x09;
constexpr uint8_t kSendBytes = 0x0C;
constexpr uint8_t kBytesWaiting = 0x0D;
constexpr uint8_t kReadBytes = 0x0E;

}  // namespace

AkaiTransport::AkaiTransport() = default;

// A pending posting or timer callback sees alive_ false and does nothing. A command still in
// flight makes the layer close.
AkaiTransport::~AkaiTransport() {
  *alive_ = false;
  if (timer_) platform::timers().cancel(*timer_);
  if (inFlight_ && layer_) layer_->close();
}

std::array<uint8_t, 6> AkaiTransport::cdb(uint8_t opcode, uint32_t length, uint8_t ctl) {
  // The length goes big-endian into bytes 2-4: 392 becomes 00 01 88.
  return {opcode, 0x00, uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length), ctl};
}

void AkaiTransport::submit(uint8_t* buffer, uint32_t length, uint8_t flags,
                           const std::array<uint8_t, 6>& bytes, Step next, bool checked) {
  // Input buffers are zeroed, so bytes the device does not fill read as 0.
  if (buffer && (flags & aspi::SRB_DIR_IN)) std::fill_n(buffer, length, 0);
  srb_ = {};
  srb_.HaId = hostAdapter_;
  srb_.Target = target_;
  srb_.Flags = flags;
  srb_.BufLen = length;
  srb_.BufPointer = buffer;
  srb_.SenseLen = 14;
  srb_.CDBLen = 6;
  std::copy(bytes.begin(), bytes.end(), srb_.CDBByte.begin());
  const std::weak_ptr<bool> alive = alive_;
  srb_.PostProc = [this, alive] {
    if (const auto living = alive.lock(); living && *living) completed();
  };
  next_ = std::move(next);
  checked_ = checked;
  inFlight_ = true;
  // A pending command waits for PostProc. Otherwise the step runs now, and a status still reading
  // pending or complete is turned into SS_ERR so the check fails.
  if (layer_ && layer_->execute(srb_) == aspi::SS_PENDING) return;
  // Refused: the step sees a command that did not complete.
  if (srb_.Status == aspi::SS_PENDING || srb_.Status == aspi::SS_COMP) srb_.Status = aspi::SS_ERR;
  completed();
}

void AkaiTransport::completed() {
  inFlight_ = false;
  if (!next_) return;  // stopped meanwhile
  if (checked_ && !checkStep()) return;
  // Moved out first, because the step usually submits again and sets next_.
  const Step next = std::move(next_);
  next_ = nullptr;
  next();
}

bool AkaiTransport::checkStep() {
  // An abort wins over the command's status.
  if (aborted_ && *aborted_) {
    fail(Failure::Aborted);
    return false;
  }
  if (srb_.Status != aspi::SS_COMP || srb_.TargStat != 0) {
    fail(Failure::Command);
    return false;
  }
  return true;
}

void AkaiTransport::fail(Failure failure) {
  // Everything pending is dropped before the callback, so the callback can start new work.
  stop();
  if (failure_) failure_(failure);
}

void AkaiTransport::stop() {
  if (timer_) platform::timers().cancel(*timer_);
  timer_.reset();
  next_ = nullptr;
  replyStep_ = nullptr;
  rawStep_ = nullptr;
  reply_.clear();
}

std::span<const uint8_t> AkaiTransport::inquiryData() const {
  // Limited to the bytes the device actually transferred.
  return {inquiry_.data(), std::min<size_t>(srb_.Transferred, inquiry_.size())};
}

void AkaiTransport::inquiry(Step next) {
  submit(inquiry_.data(), uint32_t(inquiry_.size()), kFlagsIn, {0x12, 0, 0, 0, 0x0A, 0}, std::move(next),
         false);
}

void AkaiTransport::testUnitReady(Step next) {
  submit(nullptr, 0, kFlagsOut, {0, 0, 0, 0, 0, 0}, std::move(next), false);
}

void AkaiTransport::midiModeOn(Step next) {
  // Differs from the off command only in bytes 2 and 3.
  submit(nullptr, 0, kFlagsOut, {kMidiMode, 0, 1, 1, 0, 0}, std::move(next), true);
}

void AkaiTransport::midiModeOff() {
  if (!layer_) return;
  // A separate block, without posting or a step, so it does not disturb srb_ or a pending step;
  // its result is never read.
  offSrb_ = {};
  offSrb_.HaId = hostAdapter_;
  offSrb_.Target = target_;
  offSrb_.Flags = aspi::SRB_DIR_OUT;
  offSrb_.CDBByte[0] = kMidiMode;
  layer_->execute(offSrb_);
}

void AkaiTransport::midiModeOffThen(Step next) {
  submit(nullptr, 0, kFlagsOut, {kMidiMode, 0, 0, 0, 0, 0}, std::move(next), true);
}

void AkaiTransport::sendBytes(std::vector<uint8_t> bytes, Step next) {
  out_ = std::move(bytes);
  submit(out_.data(), uint32_t(out_.size()), kFlagsOut, cdb(kSendBytes, uint32_t(out_.size()), kSysEx),
         std::move(next), true);
}

void AkaiTransport::sendMessage(std::vector<uint8_t> message, size_t first, BytesStep reply) {
  out_ = std::move(message);
  replyStep_ = std::move(reply);
  const size_t size = out_.size();
  const auto rest = [this, first, size] {
    submit(out_.data() + first, uint32_t(size - first), kFlagsOut,
           cdb(kSendBytes, uint32_t(size - first), kSysEx), [this] { askReply(std::move(replyStep_)); }, true);
  };
  // One piece when no split is asked for or the split lies at or past the end; otherwise 392 bytes
  // with split 200 go out as 200, then 192, and the reply is asked only after the last piece.
  if (first == 0 || first >= size) {
    submit(out_.data(), uint32_t(size), kFlagsOut, cdb(kSendBytes, uint32_t(size), kSysEx),
           [this] { askReply(std::move(replyStep_)); }, true);
    return;
  }
  submit(out_.data(), uint32_t(first), kFlagsOut, cdb(kSendBytes, uint32_t(first), kSysEx), rest, true);
}

void AkaiTransport::askReply(BytesStep reply) {
  replyStep_ = std::move(reply);
  // askedSince_ is reset only here and in askRaw, so the silence limit spans a whole reply,
  // including the pauses between its pieces.
  reply_.clear();
  askedSince_ = platform::timers().now();
  askCount(kSysEx);
}

void AkaiTransport::askCount(uint8_t ctl) {
  submit(countBuffer_.data(), uint32_t(countBuffer_.size()), kFlagsIn, cdb(kBytesWaiting, 0, ctl),
         [this, ctl] { countRead(ctl); }, true);
}

void AkaiTransport::countRead(uint8_t ctl) {
  // Fewer than three count bytes end the exchange as a command failure.
  if (srb_.Transferred < 3) return fail(Failure::Command);
  // All three bytes: 65536 waiting is not 0.
  const uint32_t count = uint32_t(countBuffer_[0]) << 16 | uint32_t(countBuffer_[1]) << 8 | countBuffer_[2];
  if (ctl == kRaw) {
    if (count == 0) return askLater(ctl);
    const CountStep step = std::move(rawStep_);
    rawStep_ = nullptr;
    return step(count);
  }
  if (count == 0) {
    // Zero waiting with nothing gathered means no reply yet; zero after pieces means the reply is
    // whole.
    if (reply_.empty()) return askLater(ctl);
    const std::vector<uint8_t> whole = std::move(reply_);
    reply_.clear();
    const BytesStep step = std::move(replyStep_);
    replyStep_ = nullptr;
    return step(whole);
  }
  const uint32_t asked = std::min(count, kMostRead);
  // Each read is capped at kMostRead, and the gathered reply at kMostReply.
  if (reply_.size() + asked > kMostReply) return fail(Failure::TooLong);
  in_.assign(asked, 0);
  submit(in_.data(), asked, kFlagsIn, cdb(kReadBytes, asked, kSysEx), [this, asked] { replyPieceRead(asked); },
         true);
}

void AkaiTransport::replyPieceRead(uint32_t asked) {
  // A short piece fails rather than leaving a gap in the reply.
  if (srb_.Transferred != asked) return fail(Failure::Command);
  reply_.insert(reply_.end(), in_.begin(), in_.begin() + asked);
  askCount(kSysEx);
}

void AkaiTransport::askLater(uint8_t ctl) {
  // The limit holds for the ask about to be made, not for the one just answered.
  if (platform::timers().now() + kAskAgainMs - askedSince_ > kSilenceLimitMs) return fail(Failure::Silence);
  const std::weak_ptr<bool> alive = alive_;
  timer_ = platform::timers().after(kAskAgainMs, [this, alive, ctl] {
    const auto living = alive.lock();
    if (!living || !*living) return;
    // Cleared before askCount, so stop does not cancel a timer that has already fired.
    timer_.reset();
    askCount(ctl);
  });
}

void AkaiTransport::sendRaw(const uint8_t* bytes, uint32_t length, Step next) {
  // Copied, so the caller's buffer may change while the command runs.
  out_.assign(bytes, bytes + length);
  submit(out_.data(), length, kFlagsOut, cdb(kSendBytes, length, kRaw), std::move(next), true);
}

void AkaiTransport::askRaw(CountStep next) {
  rawStep_ = std::move(next);
  askedSince_ = platform::timers().now();
  askCount(kRaw);
}

void AkaiTransport::readRaw(uint32_t length, BytesStep next) {
  in_.assign(length, 0);
  submit(in_.data(), length, kFlagsIn, cdb(kReadBytes, length, kRaw),
         [this, length, next = std::move(next)] {
           // A short raw read fails the exchange, so the next step always gets exactly length
           // bytes.
           if (srb_.Transferred != length) return fail(Failure::Command);
           next(std::span<const uint8_t>(in_.data(), length));
         },
         true);
}

}  // namespace transfer
