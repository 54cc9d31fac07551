/*
 * Drives a sampler over SCSI with SMDI messages as one chain of asynchronous commands. submit
 * fills the SRB and records the step that its completion should run; onCompletion dispatches on
 * step_ to a method that checks the result and submits the next command, so only one command is in
 * flight at a time. op_ says which operation the chain serves, and fail or the end methods close
 * it. A busy target is polled with TEST UNIT READY on a timer and the last command is then
 * repeated, as is a WAIT reply. An abort sends its own message, whose handshake steps go on after
 * the operation has ended.
 */
#include "transfer/SMIDIDriver.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "analysis/WaveSmoother.h"
#include "platform/Dialogs.h"
#include "transfer/ScsiSense.h"

namespace transfer {

namespace aspi = platform::aspi;
using namespace smdi;

const char kNotSmdiCompliant[] = "Device is not SMIDI compliant!";
const char kNoSamplerAtId[] = "No sampler found at SCSI ID ";
const char kSamplerCommunicationError[] = "Error communicating with sampler";
const char kSampleOutOfRange[] = "Error communicating with sampler\r\n\r\nSample out of range?";
const char kOperationAborted[] = "Operation aborted!";
const char kNoSamplesAvailable[] = "No samples available for retrieval";

namespace {

// Standard SCSI status bytes: CHECK CONDITION and BUSY.
constexpr uint8_t kStatusCheckCondition = 0x02;
constexpr uint8_t kStatusBusy = 0x08;
// The INQUIRY device type of a processor device, the type a sampler must report.
constexpr uint8_t kProcessorDevice = 3;
// A packet is received into at least this many bytes after the head, whatever length the sampler
// agreed to.
constexpr uint32_t kReceivePacketRoom = 32768;

void errorBox(const std::string& text) { platform::messageBox(platform::BoxIcon::Error, text); }

}  // namespace

TSMIDIDriver::TSMIDIDriver() : packet_(kPacketHead + kMaxPacket, 0) {}

TSMIDIDriver::~TSMIDIDriver() {
  *alive_ = false;
  if (waitTimer_) platform::timers().cancel(*waitTimer_);
  // A step other than Idle means a command may be in flight, so the SCSI device is closed.
  if (step_ != Step::Idle && scsi_) scsi_->close();
}

// ---- Commands ----

void TSMIDIDriver::submit(uint8_t* buffer, uint32_t length, uint8_t flags, uint8_t opcode,
                          Step next) {
  // Kept so that repeatLast and waitTick can send the same command again.
  last_ = {buffer, length, flags, opcode, next};
  // Input buffers are zeroed, so bytes a command did not write are never stale.
  if (buffer && (flags & aspi::SRB_DIR_IN)) std::fill_n(buffer, length, 0);
  srb_ = {};
  srb_.HaId = profile_.HostAdapter;
  srb_.Target = profile_.TargetId;
  srb_.Lun = 0;
  srb_.Flags = flags;
  srb_.BufLen = length;
  srb_.BufPointer = buffer;
  srb_.SenseLen = 14;
  srb_.CDBLen = 6;
  const auto cdb = BuildScsiCommand(opcode, length);
  std::copy(cdb.begin(), cdb.end(), srb_.CDBByte.begin());
  const std::weak_ptr<bool> alive = alive_;
  // The completion checks the alive flag, so it cannot reach a destroyed driver.
  srb_.PostProc = [this, alive] {
    if (const auto living = alive.lock(); living && *living) onCompletion();
  };
  // Set before execute, so a completion on any thread finds the step it belongs to.
  step_ = next;
  if (scsi_ && scsi_->execute(srb_) == aspi::SS_PENDING) return;
  // Refused: the step sees a command that did not complete.
  if (srb_.Status == aspi::SS_PENDING || srb_.Status == aspi::SS_COMP) srb_.Status = aspi::SS_ERR;
  srb_.TargStat = 0;
  onCompletion();
}

void TSMIDIDriver::sendMessage(uint8_t* buffer, size_t length, Step next) {
  submit(buffer, uint32_t(length), kFlagsOut, kSend, next);
}

void TSMIDIDriver::receiveInto(uint8_t* buffer, size_t length, Step next) {
  submit(buffer, uint32_t(length), kFlagsIn, kReceive, next);
}

void TSMIDIDriver::onCompletion() {
  // An exception thrown by a step ends the operation as a communication error instead of leaving
  // the chain stalled.
  const Step step = step_;
  try {
    runStep(step);
  } catch (const std::exception&) {
    fail(kSamplerCommunicationError);
  }
}

void TSMIDIDriver::runStep(Step step) {
  switch (step) {
    case Step::Idle:
      return;
    case Step::Inquiry:
      return identifyInquiryDone();
    case Step::IdentifySent:
      return identifySent();
    case Step::IdentifyReply:
      return identifyReplied();
    case Step::HeaderSent:
      // Each step for an outgoing message first checks that it was accepted, then reads the
      // sampler's reply into the buffer its next step parses.
      if (commandDone()) receiveInto(begin_.data(), begin_.size(), Step::HeaderAck);
      return;
    case Step::HeaderAck:
      return headerAcknowledged();
    case Step::BeginSent:
    case Step::PacketSent:
      if (commandDone()) receiveInto(request_.data(), request_.size(), Step::SendReply);
      return;
    case Step::SendReply:
      return sendReplied();
    case Step::RequestSent:
      if (commandDone()) receiveInto(header_.data(), kHeaderBytes, Step::HeaderIn);
      return;
    case Step::HeaderIn:
      return headerRead();
    case Step::ReceiveBeginSent:
      if (commandDone()) receiveInto(begin_.data(), begin_.size(), Step::ReceiveBeginAck);
      return;
    case Step::ReceiveBeginAck:
      return receiveBeginAcknowledged();
    case Step::PacketRequested:
      if (!commandDone()) return;
      // packets_ counts the requests that were accepted, so packetArrived expects reply number
      // packets_ - 1.
      ++packets_;
      receiveInto(packet_.data(), kPacketHead + std::max(kReceivePacketRoom, packetLength_),
                  Step::PacketIn);
      return;
    case Step::PacketIn:
      return packetArrived();
    case Step::WaitTest:
      return waitTested();
    case Step::HandshakeSent:
      // The abort's reply is read whatever the send's status was; the handshake only runs to its
      // end.
      receiveInto(short_.data(), short_.size(), Step::HandshakeReply);
      return;
    case Step::HandshakeReply:
      step_ = Step::Idle;
      showStatus("Inactive");
      return;
    case Step::AcknowledgeSent:
      step_ = Step::Idle;
      return;
  }
}

std::span<const uint8_t> TSMIDIDriver::received() const {
  // Only the bytes actually transferred, capped at the buffer length; empty when the command had
  // no buffer.
  if (!srb_.BufPointer) return {};
  return {srb_.BufPointer, std::min(srb_.Transferred, srb_.BufLen)};
}

// BUSY, or CHECK CONDITION saying the target is not ready yet.
bool TSMIDIDriver::targetBusy() const {
  if (srb_.TargStat == kStatusBusy) return true;
  if (srb_.TargStat != kStatusCheckCondition) return false;
  const std::optional<SenseData> sense = senseOf(srb_);
  // The sense keys for a target that is not ready yet or has just been reset mean "try again", not
  // failure.
  return sense && (sense->key == kSenseNotReady || sense->key == kSenseUnitAttention);
}

// True when the command completed, which also resets the wait clock. A busy target starts the
// timed wait; anything else fails the operation. In both cases the caller must stop.
bool TSMIDIDriver::commandDone() {
  if (srb_.Status == aspi::SS_COMP) {
    waitSince_.reset();
    return true;
  }
  if (targetBusy())
    startWait();
  else
    fail(kSamplerCommunicationError);
  return false;
}

// A completed reply is parsed. WAIT repeats the same RECEIVE until a real reply, an abort, or
// kWaitLimitMs counted from the first WAIT. An unparsable reply fails. A command that did not
// complete goes to commandDone, which waits or fails.
std::optional<Reply> TSMIDIDriver::takeReply() {
  if (srb_.Status == aspi::SS_COMP) {
    const std::optional<Reply> reply = parseReply(received());
    if (!reply) {
      fail(kSamplerCommunicationError);
      return std::nullopt;
    }
    if (reply->id != kWait) {
      waitSince_.reset();
      return reply;
    }
    // The sampler asks for patience: its reply comes with the same RECEIVE again.
    if (op_ == Operation::Receive) showStatus("Waiting...");
    if (!waitSince_) waitSince_ = platform::timers().now();
    if (aborted_) {
      abortExchange(false);
    } else if (platform::timers().now() - *waitSince_ >= kWaitLimitMs) {
      fail(kSamplerCommunicationError);
    } else {
      repeatLast();
    }
    return std::nullopt;
  }
  commandDone();
  return std::nullopt;
}

// ---- Busy wait and abort ----

void TSMIDIDriver::startWait() {
  showStatus("Waiting...");
  const int64_t now = platform::timers().now();
  // The clock keeps its first start, so the limit covers the whole wait rather than each tick.
  if (!waitSince_) waitSince_ = now;
  // With step_ on WaitTest, nothing else is dispatched until the timer's test comes back.
  step_ = Step::WaitTest;  // nothing in flight; the tick goes on
  const std::weak_ptr<bool> alive = alive_;
  waitTimer_ = platform::timers().after(kWaitTickMs, [this, alive] {
    if (const auto living = alive.lock(); living && *living) waitTick();
  });
}

void TSMIDIDriver::waitTick() {
  waitTimer_.reset();
  if (aborted_) return abortExchange(false);
  // waitSince_ is always set when a tick runs, since startWait sets it before arming the timer.
  if (platform::timers().now() - *waitSince_ >= kWaitLimitMs) return fail(kSamplerCommunicationError);
  const LastCommand repeat = last_;
  submit(nullptr, 0, kFlagsOut, kTestUnitReady, Step::WaitTest);
  // submit overwrote last_ with the test; it is restored so repeatLast sends the command that was
  // busy.
  last_ = repeat;  // the command the wait came from
}

void TSMIDIDriver::waitTested() {
  // Still busy: another tick. Ready: the original command goes out again, unless an abort came
  // meanwhile.
  if (targetBusy()) return startWait();
  if (srb_.Status != aspi::SS_COMP) return fail(kSamplerCommunicationError);
  if (aborted_) return abortExchange(false);
  repeatLast();
}

void TSMIDIDriver::repeatLast() {
  const LastCommand command = last_;
  submit(command.buffer, command.length, command.flags, command.opcode, command.next);
}

// op_ is cleared before the abort message is sent, then the operation ends its own way. A send
// also sets aborted_ and frees the smoother, an abort from the sampler shows a warning, and a key
// map maps the names walked so far. step_ stays on the handshake, since the end methods keep it.
void TSMIDIDriver::abortExchange(bool bySampler) {
  const Operation op = op_;
  op_ = Operation::None;
  const auto message = BuildSmdiHeader(kAbort, 0);
  std::copy(message.begin(), message.end(), short_.begin());
  sendMessage(short_.data(), short_.size(), Step::HandshakeSent);
  if (op == Operation::Send) {
    aborted_ = true;
    releaseSmoother();
  }
  if (bySampler) platform::messageBox(platform::BoxIcon::Warning, kOperationAborted);
  if (op == Operation::Send) return finishSend(SendOutcome::Aborted);
  if (op == Operation::Receive) return endReceive(false);
  if (op == Operation::List) return endList();
  if (op == Operation::Keymap) mapWalkedNames();
}

// ---- Ends ----

void TSMIDIDriver::fail(const std::string& text) {
  // Closes whatever operation was running: the step, the wait timer and the wait clock are cleared
  // first. With no operation, nothing is reported.
  const Operation op = op_;
  op_ = Operation::None;
  step_ = Step::Idle;
  if (waitTimer_) platform::timers().cancel(*waitTimer_);
  waitTimer_.reset();
  waitSince_.reset();
  switch (op) {
    case Operation::None:
      return;
    case Operation::Identify:
      endExchange();
      return errorBox(text);
    case Operation::Send:
      releaseSmoother();
      return failSend(text);
    case Operation::Receive:
      errorBox(text);
      return endReceive(false);
    case Operation::List:
      return endList(text);
    case Operation::Keymap:
      // The names read so far serve; the map goes on the MIDI output all the same.
      return mapWalkedNames();
  }
}

void TSMIDIDriver::endIdentify() {
  op_ = Operation::None;
  step_ = Step::Idle;
  endExchange();
  if (done_) done_();
}

void TSMIDIDriver::endSend(SendOutcome outcome) {
  op_ = Operation::None;
  step_ = Step::Idle;
  releaseSmoother();
  finishSend(outcome);
}

// The step is left alone while an abort's handshake is still running. On completion, received_ is
// swapped into stream_, so the document's stream receives the bytes only now. Done gets channels,
// rate and bytes, for example 2, 44100 and 4000 for 1000 stereo words; on failure it gets (0, 0,
// 0).
void TSMIDIDriver::endReceive(bool complete) {
  op_ = Operation::None;
  if (!handshaking()) step_ = Step::Idle;
  aborted_ = false;
  endExchange();
  // Moved out, so Done runs at most once.
  const ReceiveDoneProc done = std::move(receiveDone_);
  receiveDone_ = nullptr;
  if (complete && stream_) {
    stream_->swap(received_);
    received_.clear();
    if (done) done(channels_, rate_, int32_t(total_));
    return;
  }
  received_.clear();
  if (done) done(0, 0, 0);
}

void TSMIDIDriver::endList(const std::string& box) {
  op_ = Operation::None;
  if (!handshaking()) step_ = Step::Idle;
  aborted_ = false;
  list_ = nullptr;
  // An empty box text ends the list silently.
  if (!box.empty()) errorBox(box);
  endExchange();
  if (done_) done_();
}

// The closing messages of an abort go on after the operation has ended.
bool TSMIDIDriver::handshaking() const {
  return step_ == Step::HandshakeSent || step_ == Step::HandshakeReply || step_ == Step::AcknowledgeSent;
}

void TSMIDIDriver::releaseSmoother() {
  if (holdsSmoother_ && smoother_) smoother_->Busy = false;
  holdsSmoother_ = false;
}

// A command of an earlier exchange (an abort handshake) may still be in flight.
bool TSMIDIDriver::refuseWhileBusy() { return step_ != Step::Idle || !beginExchange(); }

// ---- Identify ----

void TSMIDIDriver::Identify(TransferProc Done) {
  if (refuseWhileBusy()) return;
  if (Done) done_ = std::move(Done);
  op_ = Operation::Identify;
  // INQUIRY comes first; only a processor device is then asked with the SMDI identify message.
  submit(inquiry_.data(), uint32_t(inquiry_.size()), kFlagsIn, kInquiry, Step::Inquiry);
}

void TSMIDIDriver::identifyInquiryDone() {
  // An access problem reported by ASPI is shown first. A selection timeout means no device
  // answered at that ID. Any other answer, including a device type other than 3, is not SMDI.
  if (srb_.Status != aspi::SS_COMP || srb_.Transferred < 1 || inquiry_[0] != kProcessorDevice) {
    const std::string access = aspi::accessProblemText(srb_);
    if (!access.empty()) return fail(access);
    // Selection timed out: no device at all at that ID, which is not a device refused.
    if (srb_.Status != aspi::SS_COMP && srb_.HaStat == aspi::HASTAT_SEL_TO)
      return fail(kNoSamplerAtId + std::to_string(profile_.TargetId));
    return fail(kNotSmdiCompliant);
  }
  const auto message = BuildSmdiHeader(kIdentify, 0);
  std::copy(message.begin(), message.end(), short_.begin());
  sendMessage(short_.data(), short_.size(), Step::IdentifySent);
}

void TSMIDIDriver::identifySent() {
  if (srb_.Status != aspi::SS_COMP) return fail(kNotSmdiCompliant);
  receiveInto(short_.data(), short_.size(), Step::IdentifyReply);
}

void TSMIDIDriver::identifyReplied() {
  const std::span<const uint8_t> bytes = received();
  if (srb_.Status != aspi::SS_COMP || bytes.size() < kMessageHead) return fail(kSamplerCommunicationError);
  const std::optional<Reply> reply = parseReply(bytes);
  // Identify with sub 1 is the only accepted answer. A reply that starts like SMDI but says
  // something else is a communication error; anything else is not SMDI.
  if (reply && reply->id == kIdentify && reply->sub == 1) return endIdentify();
  fail(startsWithSmdi(bytes) ? kSamplerCommunicationError : kNotSmdiCompliant);
}

// ---- Send ----

void TSMIDIDriver::SendSample(const SampleSend& Send) {
  // Kept even for a send that is refused below.
  lastBatch_ = Send.Batch;
  // A step still pending, even an abort's handshake, refuses the send through endOf without
  // disturbing it.
  if (step_ != Step::Idle) return endOf({Send.Batch, Send.Next, Send.Failed}, SendOutcome::Refused);
  if (!beginSend(Send)) return;
  op_ = Operation::Send;
  send_ = Send;
  aborted_ = false;
  try {
    startSend();
  } catch (const std::exception&) {
    fail(kSamplerCommunicationError);
  }
}

void TSMIDIDriver::startSend() {
  // Sample numbers run from 0 to kMaxNumber, and the rate's period must fall between 1 and
  // kMaxNumber.
  if (send_.Number < 0 || uint32_t(send_.Number) > kMaxNumber) return fail(kSampleOutOfRange);
  const uint32_t period = periodFromRate(send_.Rate);
  if (period < 1 || period > kMaxNumber) return fail(kSampleOutOfRange);
  const platform::SampleSource* source = send_.Batch ? altStream_ : stream_;
  if (!scsi_ || !smoother_ || !source) return fail(kSamplerCommunicationError);
  // exchange claims the smoother atomically; it is released only when holdsSmoother_ says this
  // driver claimed it.
  if (smoother_->Busy.exchange(true)) return fail(kSamplerCommunicationError);
  holdsSmoother_ = true;

  analysis::TWaveSmoother& s = *smoother_;
  s.BigEndian = 1;
  s.SourceBigEndian = send_.SourceBigEndian;
  // Two bytes until the sampler agrees on a packet length, which then becomes the block size.
  s.BlockSize = 2;
  s.SourceStream = stream_;
  s.AltStream = altStream_;
  s.UseAltStream = send_.Batch;
  s.StartOffset = send_.Start;
  const bool whole = send_.Channels == 1 || send_.Linked;
  s.OutChannels = whole ? send_.Channels : 1;
  s.SourceStride = whole ? 1 : 2;
  s.Length = send_.Length;
  s.Prepare();
  // Frames for two channels, else samples; the length read after Prepare is this pass's.
  const int lanes = s.OutChannels == 2 && s.SourceStride == 1 ? 2 : 1;
  // words_ counts frames, total_ counts bytes: 8000 linked-stereo output bytes give lanes 2, 2000
  // words and 8000 bytes; 8001 mono bytes give 4000 words and 8000 bytes, dropping the odd byte.
  words_ = uint32_t(s.OutputLength() / (2 * lanes));
  total_ = int64_t(words_) * 2 * lanes;

  SampleHeaderOut header;
  header.number = uint32_t(send_.Number);
  // A batch send states its own bits and channel count; otherwise the header says 16 bits, and one
  // channel for an unlinked stereo source.
  header.bits = send_.Batch ? send_.Bits : 16;
  header.channels = send_.Batch || whole ? send_.Channels : 1;
  header.period = period;
  header.words = words_;
  header.name = latin1Name(send_.Name);
  // The key range goes into the header only for EmuEsiEos with a root key above 0.
  header.keyRange = profile_.SamplerType == EmuEsiEos && send_.RootKey > 0;
  header.rootKey = send_.RootKey;
  header.lowKey = send_.LowKey;
  header.highKey = send_.HighKey;
  const std::vector<uint8_t> message = buildSampleHeader(header);
  std::copy(message.begin(), message.end(), header_.begin());
  sendMessage(header_.data(), message.size(), Step::HeaderSent);
}

void TSMIDIDriver::headerAcknowledged() {
  const std::optional<Reply> reply = takeReply();
  if (!reply) return;
  const std::optional<BeginTransferAck> ack = parseBeginTransferAck(*reply);
  if (!ack) return fail(kSamplerCommunicationError);
  // EmuEsiEos always uses kEmuPacket, whatever length the sampler offered.
  const uint32_t length = profile_.SamplerType == EmuEsiEos ? kEmuPacket : ack->packetLength;
  // Nothing of the sample has gone out yet, so a length that cannot work ends it here.
  if (!usablePacketLength(length)) return fail(kSamplerCommunicationError);
  packetLength_ = length;
  // Each NextBlock then yields exactly one packet's bytes.
  smoother_->BlockSize = int32_t(length);
  smoother_->OutBlockSize = int32_t(length);
  packets_ = 0;
  moved_ = 0;
  const auto message = BuildBeginTransfer(uint32_t(send_.Number), length);
  std::copy(message.begin(), message.end(), begin_.begin());
  sendMessage(begin_.data(), begin_.size(), Step::BeginSent);
}

void TSMIDIDriver::sendReplied() {
  const std::optional<Reply> reply = takeReply();
  if (!reply) return;
  // A local abort wins over any reply, so the sampler is told through the abort handshake.
  if (aborted_) return abortExchange(false);
  switch (reply->id) {
    case kAbort:
      return abortExchange(true);
    case kSendNextPacket: {
      const std::optional<uint32_t> number = packetNumberOf(*reply);
      if (!number) return fail(kSamplerCommunicationError);
      return sendPacket(*number);
    }
    case kEndOfProcedure:
      return endSend(SendOutcome::Stored);
    case kReject:
      aborted_ = true;
      // A rejected sample reports as aborted, not as a failure with a box.
      return endSend(SendOutcome::Aborted);
    default:
      return fail(kSamplerCommunicationError);
  }
}

void TSMIDIDriver::sendPacket(uint32_t number) {
  // The packet just sent, asked for again, goes out again as it was.
  if (packets_ > 0 && number == packets_ - 1)
    return sendMessage(packet_.data(), lastPacketBytes_, Step::PacketSent);
  const int64_t count = std::min<int64_t>(packetLength_, total_ - moved_);
  // Only the next packet in order is served, and never after all the bytes have gone out.
  if (number != packets_ || count <= 0) return fail(kSamplerCommunicationError);

  const bool plain = send_.RegionOnly && !send_.Batch;
  // Progress is shown on full packets only. With 10000 bytes in 4096-byte packets, full is 2, so
  // the full packets show 0% and 50%, and the 1808-byte last packet shows "Sending: 100%" only for
  // a plain send.
  if (count == packetLength_) {
    const int64_t full = total_ / packetLength_;
    const std::string prefix = plain ? "Sending: " : "Sending # " + std::to_string(send_.Index) + ": ";
    showStatus(percentText(prefix, double(packets_) / double(full) * 100.0));
  } else if (plain) {
    showStatus("Sending: 100%");
  }
  smoother_->NextBlock();
  if (smoother_->OutputBuffer.size() < size_t(count)) return fail(kSamplerCommunicationError);
  const auto head = buildPacketHead(number, uint32_t(count));
  std::copy(head.begin(), head.end(), packet_.begin());
  std::copy_n(smoother_->OutputBuffer.begin(), count, packet_.begin() + kPacketHead);
  moved_ += count;
  lastPacketBytes_ = uint32_t(kPacketHead + count);
  ++packets_;
  sendMessage(packet_.data(), lastPacketBytes_, Step::PacketSent);
}

// ---- Receive ----

void TSMIDIDriver::ReceiveSample(int32_t Number, ReceiveDoneProc Done) {
  // While busy, Done receives the failure triple at once and the running exchange is left alone.
  if (refuseWhileBusy()) {
    if (Done) Done(0, 0, 0);
    return;
  }
  op_ = Operation::Receive;
  // Stored before the checks, so a failure below reaches Done through endReceive as (0, 0, 0).
  receiveDone_ = std::move(Done);
  aborted_ = false;
  if (Number < 0 || uint32_t(Number) > kMaxNumber) return fail(kSampleOutOfRange);
  if (!scsi_ || !stream_) return fail(kSamplerCommunicationError);
  number_ = uint32_t(Number);
  requestHeader(number_);
}

void TSMIDIDriver::requestHeader(uint32_t number) {
  request_ = BuildSmdiRequest(number, kHeaderRequest);
  sendMessage(request_.data(), request_.size(), Step::RequestSent);
}

void TSMIDIDriver::headerRead() {
  const std::optional<Reply> reply = takeReply();
  if (!reply) return;
  // The header step is shared; listing and key-map walks take their own path.
  if (op_ == Operation::List || op_ == Operation::Keymap) return listHeaderRead(*reply);
  const std::optional<SampleHeaderIn> header = parseSampleHeader(*reply);
  if (!header) return fail(kSampleOutOfRange);
  receiveHeaderRead(*header);
}

void TSMIDIDriver::receiveHeaderRead(const SampleHeaderIn& header) {
  // The name is kept even when the header is refused below.
  sampleName_ = utf8FromLatin1(header.name);
  // Bytes for every channel: 1000 stereo words give 4000 bytes, which must stay within
  // kMostReceiveBytes.
  const int64_t total = int64_t(header.words) * header.channels * 2;
  if ((header.channels != 1 && header.channels != 2) || header.bits != 16 || header.words < 1 ||
      header.period < 1 || total > kMostReceiveBytes)
    return fail(kSampleOutOfRange);
  rate_ = rateFromPeriod(header.period);
  channels_ = header.channels;
  total_ = total;
  directory_.record(int(number_), {int32_t(header.words * header.channels), int32_t(rate_),
                                   header.bits, header.channels});
  // The document stays as it is until the last packet is in; the bytes grow as they
  // arrive, so a header that overstates the sample costs nothing.
  received_.clear();
  // kReceivePacket is only asked for; the length the sampler acknowledges is the one used.
  const auto message = BuildBeginTransfer(number_, kReceivePacket);
  std::copy(message.begin(), message.end(), begin_.begin());
  sendMessage(begin_.data(), begin_.size(), Step::ReceiveBeginSent);
}

void TSMIDIDriver::receiveBeginAcknowledged() {
  const std::optional<Reply> reply = takeReply();
  if (!reply) return;
  if (aborted_) return abortExchange(false);
  if (reply->id == kAbort) return abortExchange(true);
  const std::optional<BeginTransferAck> ack = parseBeginTransferAck(*reply);
  if (!ack || !usablePacketLength(ack->packetLength)) return fail(kSamplerCommunicationError);
  packetLength_ = ack->packetLength;
  packets_ = 0;
  moved_ = 0;
  requestPacket(0);
}

void TSMIDIDriver::requestPacket(uint32_t number) {
  request_ = BuildSmdiRequest(number, kSendNextPacket);
  sendMessage(request_.data(), request_.size(), Step::PacketRequested);
}

void TSMIDIDriver::packetArrived() {
  // A sampler's abort is answered with an ACKNOWLEDGE whose step outlives the receive, and the
  // receive ends as failed.
  const std::optional<Reply> reply = takeReply();
  if (!reply) return;
  if (aborted_) return abortExchange(false);
  if (reply->id == kAbort) {
    short_ = BuildSmdiHeader(kAcknowledge, 0);
    sendMessage(short_.data(), short_.size(), Step::AcknowledgeSent);
    return endReceive(false);
  }
  const std::optional<uint32_t> number = packetNumberOf(*reply);
  const int64_t due = std::min<int64_t>(packetLength_, total_ - moved_);
  // The reply must be a data packet for the last number requested (packets_ - 1), with a body
  // three bytes longer than the bytes still due.
  if (reply->id != kDataPacket || !number || *number + 1 != packets_ ||
      int64_t(reply->body.size()) - 3 != due)
    return fail(kSamplerCommunicationError);
  // Big-endian words in, little-endian out, swapped where they arrived.
  uint8_t* words = packet_.data() + kPacketHead;
  // The bytes are swapped in place in pairs before they are written at moved_.
  for (int64_t i = 0; i + 1 < due; i += 2) std::swap(words[i], words[i + 1]);
  received_.writeAt(moved_, words, due);
  moved_ += due;
  if (moved_ == total_) return endReceive(true);
  // total_ / packetLength_ counts the full packets; packets_ is already past the one just stored.
  const int64_t full = total_ / packetLength_;
  showStatus(percentText("Receiving: ", double(packets_) / double(full) * 100.0));
  // packets_ was raised when the last request was accepted, so it is the next number.
  requestPacket(packets_);
}

// ---- Listing ----

void TSMIDIDriver::ListSamples(TransferProc Done, SampleList* List) {
  if (refuseWhileBusy()) {
    // The running exchange keeps its own completion.
    if (Done) Done();
    return;
  }
  if (Done) done_ = std::move(Done);
  op_ = Operation::List;
  list_ = List;
  aborted_ = false;
  if (!scsi_) return fail(kSamplerCommunicationError);
  // EmuEsiEos numbers its samples from 1; others from 0.
  number_ = profile_.SamplerType == EmuEsiEos ? 1 : 0;
  requestHeader(number_);
}

// The key map's walk of the names takes the same steps, keeping each name instead of a row.
void TSMIDIDriver::listHeaderRead(const Reply& reply) {
  const std::optional<SampleHeaderIn> header = parseSampleHeader(reply);
  const bool names = op_ == Operation::Keymap;
  // A key map that is aborted, or that reaches a header it cannot parse, maps the names collected
  // so far.
  if ((aborted_ || !header) && names) return mapWalkedNames();
  if (aborted_ || !header) {
    const bool empty = !list_ || list_->rowCount() == 0;
    // A header that claims to be a sample header but cannot be parsed is an error. A reject before
    // any row means there is nothing to list; after rows it ends the list quietly.
    if (!aborted_ && reply.id == kSampleHeader) return fail(kSamplerCommunicationError);
    return endList(!aborted_ && reply.id == kReject && empty ? kNoSamplesAvailable : "");
  }
  if (!names) showStatus("Retrieving info #" + std::to_string(number_));
  directory_.record(int(number_), {int32_t(header->words), int32_t(rateFromPeriod(header->period)),
                                   header->bits, header->channels});
  sampleName_ = utf8FromLatin1(header->name);
  // Under 1024 words the size is in bytes (words * 2); above that it is (words / 1024) * 2 kb, so
  // 5000 words show 8kb.
  const std::string size = header->words < 1024
                               ? std::to_string(uint64_t(header->words) * 2) + " bytes"
                               : std::to_string(uint64_t(header->words / 1024) * 2) + "kb";
  if (names)
    samplerNames_.push_back(header->name);
  else if (list_)
    list_->addRow({std::to_string(number_), sampleName_, size, std::to_string(header->bits),
                   header->channels == 1 ? "mono" : "stereo"});
  // The walk stops after kMaxNumber, otherwise it asks for the next number's header.
  if (number_ >= kMaxNumber) return names ? mapWalkedNames() : endList();
  requestHeader(++number_);
}

}  // namespace transfer
