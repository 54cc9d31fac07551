/*
 * Runs MIDI Sample Dump transfers over the MIDI ports. A send checks its settings, claims the
 * shared smoother, opens the ports and starts a TMidiSend thread whose end comes back to
 * SdsSendDone; a receive opens the input (and the output when it answers or requests) and starts a
 * TMidiReceive thread that ends in SdsReceiveDone. SdsMidiInput, on the main thread, parses every
 * incoming sysex: during a send it turns the receiver's handshakes into SdsSignals wakes or
 * aborts, and during a receive it stores the header and packets into stream_ and answers them.
 * Open-loop sends are paced by the output's completions instead of handshakes.
 */
#include "transfer/SDSDriver.h"

#include <algorithm>
#include <utility>

#include "analysis/WaveSmoother.h"
#include "platform/MainLoop.h"
#include "platform/MemoryStream.h"
#include "platform/Midi.h"

namespace transfer {

const char kSdsNumberOutOfRange[] = "Sample number out of range for MIDI Sample Dump (0-16383)";
const char kSdsRateOutOfRange[] = "Sample rate out of range for MIDI Sample Dump";
const char kSdsTooLong[] = "Sample too long for MIDI Sample Dump";
const char kSdsBadChannel[] = "Invalid MIDI channel - check settings in preset manager";
const char kSdsOpenError[] = "Error opening midi devices!";
const char kSdsBadFormat[] = "Incorrect sample format (must be 16 bit!)";
const char kSdsBadHeader[] = "Invalid sample dump header!";
const char kSdsDamaged[] = "Sample received with damaged packets: ";

namespace {

// ReceiveSample numbers at or above this mean "wait for the sampler to send unasked": 100005
// listens for sample 5 and sends no request, so no output port is needed.
constexpr int32_t kWaitForSend = 100000;
const char kCommunicationError[] = "Error communicating with sampler";

}  // namespace

// ---- Signals ----

void SdsSignals::reset() {
  // Prepares both flags for a new transfer; waiting_ is left to waitDone, which owns it.
  std::lock_guard lock(mutex_);
  done_ = false;
  aborted_ = false;
}

void SdsSignals::setDone() {
  {
    std::lock_guard lock(mutex_);
    done_ = true;
  }
  // Notified after the lock is released, so a woken thread can take the mutex at once.
  wake_.notify_all();
}

void SdsSignals::clearDone() {
  std::lock_guard lock(mutex_);
  done_ = false;
}

void SdsSignals::abort() {
  {
    std::lock_guard lock(mutex_);
    aborted_ = true;
  }
  wake_.notify_all();
}

void SdsSignals::clearAbort() {
  std::lock_guard lock(mutex_);
  aborted_ = false;
}

// A setDone that arrived before the wait still counts, because the predicate checks done_ first.
// When done and aborted are both set, the result is false. aborted_ stays set for the end handler
// to read.
bool SdsSignals::waitDone() {
  {
    std::lock_guard lock(mutex_);
    waiting_ = true;
  }
  // Whoever serves the main thread until the exchange waits on the wire learns it now,
  // not at its next poll. Outside the lock: the main thread asks parked() under none.
  platform::mainloop::notify();
  std::unique_lock lock(mutex_);
  wake_.wait(lock, [this] { return done_ || aborted_; });
  waiting_ = false;
  done_ = false;
  return !aborted_;
}

// True only while a thread sits inside waitDone and no wake is pending, so the main thread can
// tell a stalled wire from work in progress.
bool SdsSignals::parked() const {
  std::lock_guard lock(mutex_);
  return waiting_ && !done_ && !aborted_;
}

// ---- Driver ----

TSDSDriver::~TSDSDriver() {
  *alive_ = false;
  // alive_ is false before the cancel, so a timer callback that is already queued returns without
  // touching this object.
  if (timer_) platform::timers().cancel(*timer_);
  // Wakes a thread sleeping in waitDone, so that waitFor can return.
  signals_.abort();
  if (platform::Thread* thread = thread_.get()) thread->waitFor();
  // Between transfers no device is open, and the ports may already be gone (the main
  // window's are made after its drivers).
  if (running_) closePorts();
}

void TSDSDriver::Abort() { signals_.abort(); }
void TSDSDriver::ClearAbort() { signals_.clearAbort(); }

// The protocol has no identify message: Done at once.
void TSDSDriver::Identify(TransferProc Done) {
  // A null Done reuses the callback kept from an earlier call.
  if (Done) done_ = std::move(Done);
  if (done_) done_();
}

void TSDSDriver::postBox(platform::BoxIcon icon, const std::string& text) {
  // The text is captured by value and the box is shown from the main loop, after the port handler
  // has returned.
  platform::mainloop::post([icon, text] { platform::messageBox(icon, text); });
}

// lastMutex_ guards the kept message, which sendKept writes and the NAK handler reads.
void TSDSDriver::setLast(const SdsMessage& message) {
  std::lock_guard lock(lastMutex_);
  lastMessage_ = message;
}

SdsMessage TSDSDriver::last() const {
  std::lock_guard lock(lastMutex_);
  return lastMessage_;
}

void TSDSDriver::sendKept(const SdsMessage& message) {
  setLast(message);
  midiOut_->sendSysex(message);
}

// The handlers are cleared after close, so no later callback reaches this driver.
void TSDSDriver::closePorts() {
  if (midiIn_) {
    midiIn_->close();
    midiIn_->OnMidiInput = nullptr;
  }
  if (midiOut_) {
    midiOut_->close();
    midiOut_->Onmidioutput = nullptr;
  }
}

// Busy is cleared only when this driver claimed it, so a smoother held by another user stays held.
void TSDSDriver::releaseSmoother() {
  if (holdsSmoother_ && smoother_) smoother_->Busy = false;
  holdsSmoother_ = false;
}

// ---- Send ----

std::optional<std::string> TSDSDriver::sendRefusal(const SampleSend& send) const {
  // The checks run in order and the first failure gives the text. An open-loop send needs no
  // input, since no handshake is read; a batch send reads altStream_.
  if (!SdsNumberFits(send.Number)) return kSdsNumberOutOfRange;
  if (!SdsPeriodFromRate(send.Rate)) return kSdsRateOutOfRange;
  if (profile_.MidiChannel < 1 || profile_.MidiChannel > 16) return kSdsBadChannel;
  if (!smoother_ || !midiOut_ || (!profile_.OpenLoop && !midiIn_)) return kCommunicationError;
  if (!(send.Batch ? altStream_ : stream_)) return kCommunicationError;
  return std::nullopt;
}

// Sets the abort flag so the send reports as aborted, shows the box at once, and ends the send as
// Refused.
void TSDSDriver::refuseSend(const std::string& text) {
  signals_.abort();
  platform::messageBox(platform::BoxIcon::Error, text);
  finishSend(SendOutcome::Refused);
}

void TSDSDriver::prepareSmoother(const SampleSend& send) {
  analysis::TWaveSmoother& s = *smoother_;
  s.BigEndian = 1;
  s.SourceBigEndian = send.SourceBigEndian;
  s.SourceStream = stream_;
  s.AltStream = altStream_;
  s.UseAltStream = send.Batch;
  s.StartOffset = send.Start;
  s.Length = send.Length;
  // Mono or linked channels go out interleaved as read; one channel of an unlinked stereo source
  // goes out alone, every second sample.
  const bool whole = send.Channels == 1 || send.Linked;
  s.OutChannels = whole ? send.Channels : 1;
  s.SourceStride = whole ? 1 : 2;
  s.BlockSize = 2 * s.OutChannels;
  s.OutBlockSize = s.BlockSize;
  s.Prepare();
  // Read after Prepare: the length of this pass, in whole blocks.
  send_.lanes = s.OutChannels;
  // Output bytes over bytes per frame: 100000 mono bytes give 50000 words. The value is clamped to
  // one above kSdsMaxField so the uint32 cannot wrap.
  const int64_t words = s.OutputLength() / (2 * int64_t(s.OutChannels));
  send_.words = uint32_t(std::min<int64_t>(words, int64_t(kSdsMaxField) + 1));
  // Prepare rounds OutBlockSize down to a shorter output; a block stays one frame.
  s.BlockSize = 2 * s.OutChannels;
  s.OutBlockSize = s.BlockSize;
}

void TSDSDriver::openSendPorts() {
  midiOut_->Onmidioutput = [this] { SdsMidiOutputDone(); };
  midiOut_->DeviceID = profile_.MidiOutDevice;
  midiOut_->open();
  if (send_.openLoop) return;
  midiIn_->OnMidiInput = [this] { SdsMidiInput(); };
  midiIn_->DeviceID = profile_.MidiInDevice;
  midiIn_->open();
  midiIn_->start();
}

void TSDSDriver::SendSample(const SampleSend& Send) {
  // Another transfer is running: this send ends at once as Refused and leaves the running one
  // alone.
  if (running_) return endOf({Send.Batch, Send.Next, Send.Failed}, SendOutcome::Refused);
  if (!beginSend(Send)) return;
  signals_.reset();
  // receiving_ false routes the input to handleWhileSending.
  receiving_ = false;
  if (const auto refusal = sendRefusal(Send)) return refuseSend(*refusal);
  // exchange claims the smoother atomically; if it was already busy, the send is refused without
  // taking it.
  if (smoother_->Busy.exchange(true)) return refuseSend(kCommunicationError);
  holdsSmoother_ = true;

  // The profile's channel runs 1-16; the wire uses 0-15.
  send_.channel = uint8_t(profile_.MidiChannel - 1);
  send_.number = uint32_t(Send.Number);
  send_.rate = Send.Rate;
  send_.index = Send.Index;
  send_.regionOnly = Send.RegionOnly;
  send_.openLoop = profile_.OpenLoop != 0;
  send_.packetsSent = 0;
  send_.outputsDone = 0;
  prepareSmoother(Send);
  if (!SdsLengthFits(send_.words)) {
    // refuseSend does not release the smoother, so it is released first.
    releaseSmoother();
    return refuseSend(kSdsTooLong);
  }

  try {
    openSendPorts();
  } catch (...) {
    // The caller shows the error; nothing was sent and no thread runs.
    closePorts();
    releaseSmoother();
    signals_.abort();
    exchangeRunning_ = false;
    sendEnd_ = {};
    throw;
  }

  // running_ is set only once the ports are open, so the destructor's closePorts matches what is
  // open.
  running_ = true;
  auto* thread = new TMidiSend(*this);
  thread->setPriority(1);
  thread->OnTerminate = [this] { SdsSendDone(); };
  thread->FreeOnTerminate = true;
  thread_ = thread;
  thread->start();
}

void TSDSDriver::sendProgress() {
  // At least 1, so a send shorter than one full packet never divides by zero.
  const uint32_t full = std::max<uint32_t>(1, SdsFullPackets(send_.words));
  const double percent = double(send_.packetsSent) / double(full) * 100.0;
  if (send_.regionOnly)
    showStatus(percentText("Sending: ", percent));
  else
    showStatus(percentText("Sending # " + std::to_string(send_.index) + ": ", percent));
}

// Handles only handshakes on our channel. CANCEL aborts. ACK wakes the thread and ends this round
// of input, with progress shown on every fifth packet. NAK sends the kept message again without
// keeping it anew. WAIT changes nothing.
void TSDSDriver::handleWhileSending(const std::vector<uint8_t>& sysex, bool* stop) {
  const std::optional<SdsHandshakeIn> handshake = ParseSdsHandshake(sysex);
  // Strangers, echoes of our own blocks and short messages: the thread goes on waiting.
  if (!handshake || handshake->channel != send_.channel) return;
  switch (handshake->kind) {
    case kSdsCancel:
      signals_.abort();
      return;
    case kSdsAck:
      if (handshake->packet % 5 == 0) sendProgress();
      signals_.setDone();
      *stop = true;
      return;
    case kSdsNak: {
      const SdsMessage again = last();
      // Empty when nothing has been kept yet, so there is nothing to send again.
      if (again.empty()) return;
      showStatus("Resending packet " + std::to_string(handshake->packet));
      midiOut_->sendSysex(again);
      return;
    }
    default:  // WAIT: held until the next ACK
      return;
  }
}

// Takes the queued events one by one and skips everything that is not sysex. A handler can set
// stop, so the remaining events wait for a later call.
void TSDSDriver::SdsMidiInput() {
  if (!midiIn_) return;
  bool stop = false;
  while (!stop && midiIn_->pendingCount() > 0) {
    const platform::TMyMidiEvent event = midiIn_->takeEvent();
    if (event.MidiMessage != 0xF0) continue;
    try {
      if (receiving_)
        handleWhileReceiving(event.Sysex, &stop);
      else if (running_)
        handleWhileSending(event.Sysex, &stop);
    } catch (const platform::MidiSendError&) {
      // The output went away under the exchange: end it.
      signals_.abort();
      // failed makes SdsReceiveDone report the receive as failed even when the abort flag has been
      // cleared.
      receive_.failed = true;
    }
  }
}

void TSDSDriver::SdsMidiOutputDone() {
  // Only open-loop sends are paced here; a closed-loop send waits for ACKs instead.
  if (receiving_ || !running_ || !send_.openLoop) return;
  ++send_.outputsDone;
  // The first completion is the header; it is followed by a kHeaderPauseMs (2000 ms) pause before
  // the thread may go on.
  if (send_.outputsDone == 1) {
    // The header: a receiver gets time to make room before the data.
    const std::weak_ptr<bool> alive = alive_;
    timer_ = platform::timers().after(kHeaderPauseMs, [this, alive] {
      if (const auto living = alive.lock(); !living || !*living) return;
      timer_.reset();
      signals_.setDone();
    });
    return;
  }
  if (send_.packetsSent % 5 == 0) sendProgress();
  signals_.setDone();
}

// Runs on the main thread after the send thread has ended. It drops the thread, cancels a pending
// header pause, closes the ports and frees the smoother before it reports. A batch send finishes
// at once; a single send reports after kResumeDelayMs (1500 ms).
void TSDSDriver::SdsSendDone() {
  thread_.reset();
  running_ = false;
  if (timer_) platform::timers().cancel(*timer_);
  timer_.reset();
  showStatus("Inactive");
  closePorts();
  releaseSmoother();
  const SendOutcome outcome = signals_.aborted() ? SendOutcome::Aborted : SendOutcome::Stored;
  if (sendEnd_.batch) return finishSend(outcome);
  const std::weak_ptr<bool> alive = alive_;
  timer_ = platform::timers().after(kResumeDelayMs, [this, alive, outcome] {
    if (const auto living = alive.lock(); !living || !*living) return;
    timer_.reset();
    finishSend(outcome);
  });
}

// ---- Receive ----

void TSDSDriver::ReceiveSample(int32_t Number, ReceiveDoneProc Done) {
  // While any transfer runs, Done receives the failure triple (0, 0, 0) at once.
  if (running_ || exchangeRunning_) {
    if (Done) Done(0, 0, 0);
    return;
  }
  const bool request = Number < kWaitForSend;
  const int64_t number = request ? Number : int64_t(Number) - kWaitForSend;
  std::optional<std::string> refusal;
  // Checked in order; a requested receive also needs the output to send its request.
  if (!SdsNumberFits(number)) refusal = kSdsNumberOutOfRange;
  else if (profile_.MidiChannel < 1 || profile_.MidiChannel > 16) refusal = kSdsBadChannel;
  else if (!midiIn_ || !stream_ || (request && !midiOut_)) refusal = kCommunicationError;
  if (refusal) {
    platform::messageBox(platform::BoxIcon::Error, *refusal);
    if (Done) Done(0, 0, 0);
    return;
  }

  // All set before the input starts and the request leaves.
  signals_.reset();
  receiving_ = true;
  receive_.channel = uint8_t(profile_.MidiChannel - 1);
  receive_.number = uint32_t(number);
  receive_.request = request;
  receive_.openLoop = profile_.OpenLoop != 0;
  // The output opens when handshakes are answered (closed loop) or when a request must go out; an
  // open-loop wait only listens.
  receive_.outputOpen = !receive_.openLoop || request;
  receive_.done = std::move(Done);
  receive_.awaitHeader = true;
  receive_.failed = false;
  receive_.words = 0;
  receive_.position = 0;
  receive_.lastPacket = 0;
  receive_.rate = 0;
  receive_.anyStored = false;
  receive_.expected = 0;
  receive_.damaged = 0;
  // Clears the kept message, so nothing from an earlier transfer is left to send again.
  setLast({});

  try {
    midiIn_->OnMidiInput = [this] { SdsMidiInput(); };
    midiIn_->DeviceID = profile_.MidiInDevice;
    midiIn_->open();
    if (receive_.outputOpen) {
      midiOut_->Onmidioutput = [this] { SdsMidiOutputDone(); };
      midiOut_->DeviceID = profile_.MidiOutDevice;
      midiOut_->open();
    }
    midiIn_->start();
  } catch (...) {
    closePorts();
    receiving_ = false;
    receive_.done = nullptr;
    throw;
  }

  // Both flags are set only after the ports are open, so a failed open leaves the driver idle.
  exchangeRunning_ = true;
  running_ = true;
  auto* thread = new TMidiReceive(*this);
  thread->setPriority(1);
  thread->OnTerminate = [this] { SdsReceiveDone(); };
  thread->FreeOnTerminate = true;
  thread_ = thread;
  thread->start();
}

void TSDSDriver::answer(uint8_t kind, uint8_t packet) {
  // Open loop: the sender expects no handshakes, so none is built or sent. A handshake that cannot
  // be built is skipped.
  if (receive_.openLoop) return;
  if (const auto message = BuildSdsHandshake(kind, receive_.channel, packet)) sendKept(*message);
}

// The box is posted to run after the port handler; the abort ends the thread's wait.
void TSDSDriver::failReceive(const std::string& box) {
  postBox(platform::BoxIcon::Error, box);
  signals_.abort();
}

// Before the header only a header is taken, and after it only packets. A CANCEL counts only when
// it parses as a handshake. After an abort, everything except CANCEL is ignored.
void TSDSDriver::handleWhileReceiving(const std::vector<uint8_t>& sysex, bool* stop) {
  const std::optional<SdsFrame> frame = ParseSdsFrame(sysex);
  if (!frame || frame->channel != receive_.channel) return;
  if (frame->kind == kSdsCancel) {
    if (ParseSdsHandshake(sysex)) signals_.abort();
    return;
  }
  if (signals_.aborted()) return;
  if (receive_.awaitHeader) {
    if (frame->kind == kSdsHeader) takeHeader(sysex);
    return;
  }
  if (frame->kind == kSdsPacket) takePacket(sysex, stop);
}

void TSDSDriver::takeHeader(const std::vector<uint8_t>& sysex) {
  const std::optional<SdsHeader> header = ParseSdsHeader(sysex);
  // A header that cannot be parsed is ignored and the receive keeps waiting; only a wrong format
  // or empty fields end it.
  if (!header) return;
  if (header->bits != 16) return failReceive(kSdsBadFormat);
  if (header->words == 0 || header->period == 0) return failReceive(kSdsBadHeader);
  receive_.rate = SdsRateFromPeriod(header->period);
  receive_.words = header->words;
  // Only the stream given for the receive is written.
  stream_->clear();
  // Sized in bytes: a 1000-word header gives 2000 bytes.
  stream_->setSize(int64_t(header->words) * 2);
  receive_.position = 0;
  receive_.awaitHeader = false;
  // Packet number 0 acknowledges the header.
  answer(kSdsAck, 0);
}

// Writes each word little-endian at the current byte position: -2 becomes FE FF, and the position
// advances by 2 per word.
void TSDSDriver::storeWords(const std::vector<int16_t>& samples) {
  uint32_t at = receive_.position;
  for (const int16_t sample : samples) {
    const uint8_t bytes[2] = {uint8_t(uint16_t(sample) & 0xFF), uint8_t(uint16_t(sample) >> 8)};
    stream_->writeAt(at, bytes, 2);
    at += 2;
  }
  receive_.position = at;
}

void TSDSDriver::takePacket(const std::vector<uint8_t>& sysex, bool* stop) {
  const std::optional<SdsPacketIn> packet = ParseSdsPacket(sysex);
  if (!packet) {
    // Cut short on the way.
    if (receive_.openLoop) {
      ++receive_.damaged;
      return;
    }
    // A message cut short still names its packet in byte 4 when it is long enough; otherwise the
    // expected number is NAKed.
    return answer(kSdsNak, sysex.size() > 4 ? uint8_t(sysex[4] & 0x7F) : receive_.expected);
  }
  const uint8_t number = packet->number;
  const uint32_t total = receive_.words * 2;
  // For 100 words, total is 200 bytes and total/80*80 is 160: positions 0 and 80 take
  // kSdsWordsPerPacket each, and position 160 takes (200-160)/2 = 20.
  auto wordsFor = [&](uint32_t position) -> size_t {
    if (position < total / 80 * 80) return kSdsWordsPerPacket;
    return (total - position) / 2;
  };

  // The packet just before the expected one came again: it is acknowledged again and nothing is
  // stored.
  if (receive_.anyStored && SdsNextPacketNumber(number) == receive_.expected) {
    // The sender missed our ACK: say it again, keep what we have.
    answer(kSdsAck, number);
    return;
  }
  if (number != receive_.expected) {
    if (!receive_.openLoop) return answer(kSdsNak, number);
    // Open loop: the missing packets become silence, counted as damage.
    for (uint8_t gap = receive_.expected; gap != number; gap = SdsNextPacketNumber(gap)) {
      storeWords(std::vector<int16_t>(wordsFor(receive_.position), 0));
      ++receive_.damaged;
    }
  }

  receive_.lastPacket = number;
  const size_t count = wordsFor(receive_.position);
  // A closed loop asks again for a bad packet; an open loop stores it as it came and counts it as
  // damage.
  if (!packet->checksumOk && !receive_.openLoop) {
    showStatus("Error in packet:" + std::to_string(number));
    return answer(kSdsNak, number);
  }
  if (!packet->checksumOk) ++receive_.damaged;
  storeWords(SdsPacketSamples(*packet, count));
  receive_.anyStored = true;
  receive_.expected = SdsNextPacketNumber(number);
  // Wakes TMidiReceive to follow the progress.
  signals_.setDone();
  answer(kSdsAck, number);
  // Only a full packet ends this round of input; the short last packet does not.
  if (count == kSdsWordsPerPacket) *stop = true;
}

void TSDSDriver::finishReceive(bool ok) {
  // Moved out, so Done runs at most once per receive.
  const ReceiveDoneProc done = std::move(receive_.done);
  receive_.done = nullptr;
  if (!ok) {
    if (done) done(0, 0, 0);
    return;
  }
  // SDS carries one channel, so the report is 1 channel, the rate, and words*2 bytes. The damage
  // warning comes after Done.
  if (done) done(1, receive_.rate, int32_t(receive_.words * 2));
  if (receive_.damaged > 0)
    platform::messageBox(platform::BoxIcon::Warning, kSdsDamaged + std::to_string(receive_.damaged));
}

void TSDSDriver::SdsReceiveDone() {
  thread_.reset();
  running_ = false;
  receiving_ = false;
  exchangeRunning_ = false;
  closePorts();
  // The abort is cleared here, so the next transfer does not start aborted.
  const bool ok = !signals_.aborted() && !receive_.failed;
  signals_.clearAbort();
  finishReceive(ok);
}

}  // namespace transfer
