/*
 * Each public call claims the driver by setting op_ and then chains transport steps, each named by
 * the step before it. Exceptions inside a step become failures through AKAI_STEP, and transport
 * failures come back through transportFailed. Every chain closes in end, either directly or
 * through fail, and end clears op_ and midiOn_. The per-operation fields (number_, words_,
 * output_, moved_, sampleName_) are shared by all operations and overwritten by whichever one runs
 * next. The only exception is sampleName_, which GetSampleName still reads after a receive or
 * listing.
 */
#include "transfer/AkaiS2000Driver.h"

#include <algorithm>
#include <exception>

#include "analysis/WaveSmoother.h"
#include "platform/Dialogs.h"
#include "platform/MemoryStream.h"
#include "transfer/SMIDIDriver.h"

namespace transfer {

namespace aspi = platform::aspi;
using namespace akai;

const char kAkaiStereo[] = "Akai driver cannot handle stereo at this time!";
const char kAkaiMemory[] = "Insufficient memory in sampler!";
const char kAkaiHeaderRefused[] = "Error communicating with sampler!";
const char kAkaiRateUnsupported[] = "Sample rate not supported by the sampler!";
const char kAkaiProgramRefused[] = "Error writing program!";
const char kAkaiKeygroupRefused[] = "Error writing keygroup!";
const char kNothingToSend[] = "Nothing to send: the range is empty.";

namespace {

// Byte 0 of the SCSI inquiry data must hold this peripheral device type, or Identify refuses the
// target.
constexpr uint8_t kProcessorDevice = 3;
constexpr int32_t kMostNumber = 0x3FFF;  // what a 7-bit pair carries
// Used when the send asks for root key 0.
constexpr uint8_t kDefaultRoot = 60;

// When the text is all spaces, find_last_not_of gives npos, npos + 1 wraps to 0 and the whole
// string is erased, so an empty string comes back.
std::string withoutTrailingSpaces(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace

// The transport reads aborted_ before each checked step. Its failures are turned into driver
// failures here.
TAkaiS2000Driver::TAkaiS2000Driver() {
  transport_.setAbortFlag(&aborted_);
  transport_.onFailure([this](AkaiTransport::Failure failure) { transportFailed(failure); });
}

// The layer is kept both here, where a null layer makes each operation fail at its start, and in
// the transport, which issues the commands.
void TAkaiS2000Driver::SetScsiSend(std::shared_ptr<aspi::Layer> Send) {
  scsi_ = std::move(Send);
  transport_.setLayer(scsi_);
}

void TAkaiS2000Driver::SetProfile(const TSamplerProfile& Profile) {
  StoringDriver::SetProfile(Profile);
  transport_.setTarget(Profile.HostAdapter, Profile.TargetId);
}

// Each step the transport runs: an exception ends the operation as a failure.
#define AKAI_STEP(call)                                  \
  [this](auto&&... args) {                               \
    try {                                                \
      call(std::forward<decltype(args)>(args)...);       \
    } catch (const std::exception&) {                    \
      fail(kSamplerCommunicationError);                  \
    }                                                    \
  }

// ---- Ends ----

void TAkaiS2000Driver::transportFailed(AkaiTransport::Failure failure) {
  // An abort is reported as a warning and ends the operation as Aborted, not Failed.
  if (failure == AkaiTransport::Failure::Aborted) return fail(kOperationAborted, true);
  fail(kSamplerCommunicationError);
}

void TAkaiS2000Driver::fail(const std::string& text, bool warning) {
  // op_ is read before stop so the operation to close is still known; with None there is no box
  // and no end, which makes a second failure harmless.
  const Operation op = op_;
  transport_.stop();
  if (op == Operation::None) return;
  // Identify never switched MIDI mode on; a refusal before any traffic has nothing on.
  if (op != Operation::Identify && midiOn_) transport_.midiModeOff();
  midiOn_ = false;
  // Left set until the next operation clears it at its start.
  aborted_ = true;
  platform::messageBox(warning ? platform::BoxIcon::Warning : platform::BoxIcon::Error, text);
  end(warning ? SendOutcome::Aborted : SendOutcome::Failed);
}

void TAkaiS2000Driver::end(SendOutcome outcome) {
  // op_ is cleared first, so a callback run below may start a new operation.
  const Operation op = op_;
  op_ = Operation::None;
  midiOn_ = false;
  switch (op) {
    case Operation::None:
      return;
    case Operation::Identify:
      endExchange();
      // Done runs only on success; a failed Identify reports through its box alone.
      if (outcome == SendOutcome::Stored && done_) done_();
      return;
    case Operation::Send:
      releaseSmoother();
      return finishSend(outcome);
    case Operation::Keymap:
      return finishSend(outcome);
    case Operation::Receive: {
      endExchange();
      // Done is moved out before it is called, so it may start another receive. On failure the
      // partly written stream is emptied and Done gets zeros; on success it gets the rate and the
      // sample length in bytes.
      const ReceiveDoneProc done = std::move(receiveDone_);
      receiveDone_ = nullptr;
      const bool whole = outcome == SendOutcome::Stored;
      if (!whole && stream_) stream_->clear();
      if (done) whole ? done(1, rate_, int32_t(output_)) : done(0, 0, 0);
      return;
    }
    case Operation::List:
      list_ = nullptr;
      endExchange();
      // A listing calls Done whether it succeeded or not.
      if (done_) done_();
      return;
  }
}

void TAkaiS2000Driver::releaseSmoother() {
  // Busy is cleared only when this driver claimed it, so a smoother held by someone else stays
  // busy.
  if (holdsSmoother_ && smoother_) smoother_->Busy = false;
  holdsSmoother_ = false;
}

// MIDI mode on, then the first step.
void TAkaiS2000Driver::startMidi(AkaiTransport::Step next) {
  // Set before the command, so a failure of the MIDI-on command itself still sends MIDI off.
  midiOn_ = true;
  transport_.midiModeOn(std::move(next));
}

// The end of a listing, receive or key map: MIDI mode off without waiting for it.
void TAkaiS2000Driver::endWithMidiOff(SendOutcome outcome) {
  // midiModeOff uses its own request block and no step, so end runs at once.
  transport_.midiModeOff();
  midiOn_ = false;
  end(outcome);
}

// ---- Identify ----

void TAkaiS2000Driver::Identify(TransferProc Done) {
  // A busy call returns without calling Done. A null Done keeps the previous done_.
  if (busy() || !beginExchange()) return;
  if (Done) done_ = std::move(Done);
  op_ = Operation::Identify;
  aborted_ = false;
  // With op Identify, fail sends no MIDI off.
  if (!scsi_) return fail(kSamplerCommunicationError);
  // Inquiry and test unit ready are unchecked steps, so the two steps below read the status
  // themselves.
  transport_.inquiry(AKAI_STEP(identifyInquired));
}

void TAkaiS2000Driver::identifyInquired() {
  const aspi::ExecSrb& srb = transport_.srb();
  const std::span<const uint8_t> data = transport_.inquiryData();
  if (srb.Status != aspi::SS_COMP || data.empty() || data[0] != kProcessorDevice) {
    const std::string access = aspi::accessProblemText(srb);
    // The layer's text for an access problem is preferred; an empty one falls back to the generic
    // message.
    return fail(access.empty() ? std::string(kSamplerCommunicationError) : access);
  }
  transport_.testUnitReady(AKAI_STEP(identifyTested));
}

void TAkaiS2000Driver::identifyTested() {
  const aspi::ExecSrb& srb = transport_.srb();
  if (srb.Status != aspi::SS_COMP || srb.TargStat != 0) return fail(kSamplerCommunicationError);
  end(SendOutcome::Stored);
}

// ---- Send ----

void TAkaiS2000Driver::SendSample(const SampleSend& Send) {
  if (busy()) return endOf({Send.Batch, Send.Next, Send.Failed}, SendOutcome::Refused);
  if (!beginSend(Send)) return;
  op_ = Operation::Send;
  send_ = Send;
  lastBatch_ = Send.Batch;
  aborted_ = false;
  try {
    // prepareSend reports its own refusals. The try also catches exceptions from the smoother and
    // from the first submit.
    if (!prepareSend()) return;
    startMidi(AKAI_STEP(sendStatusAsked));
  } catch (const std::exception&) {
    fail(kSamplerCommunicationError);
  }
}

bool TAkaiS2000Driver::prepareSend() {
  if (send_.Channels == 2 && send_.Linked) {
    midiOn_ = true;  // switched off, as every refusal after the start is
    fail(kAkaiStereo);
    return false;
  }
  // The header carries the rate in a 16-bit field.
  if (send_.Rate > 0xFFFF) {
    fail(kAkaiRateUnsupported);
    return false;
  }
  const platform::SampleSource* source = send_.Batch ? altStream_ : stream_;
  // The exchange is evaluated only when the other checks pass. It claims the smoother atomically:
  // it fails when the smoother was already busy, and otherwise it is now held and must be released
  // by end.
  if (!scsi_ || !smoother_ || !source || smoother_->Busy.exchange(true)) {
    fail(kSamplerCommunicationError);
    return false;
  }
  holdsSmoother_ = true;
  analysis::TWaveSmoother& s = *smoother_;
  s.BigEndian = 0;
  s.SourceBigEndian = send_.SourceBigEndian;
  s.BlockSize = int32_t(kChunk);
  s.SourceStream = stream_;
  s.AltStream = altStream_;
  s.UseAltStream = send_.Batch;
  s.StartOffset = send_.Start;
  s.OutChannels = 1;
  // A two-channel source is read with stride 2 into one output channel. Linked stereo was refused
  // above.
  s.SourceStride = send_.Channels == 1 ? 1 : 2;
  s.Length = send_.Length;
  s.Prepare();
  output_ = s.OutputLength();
  // Words are capped at what a header can carry, and an odd byte is dropped. For example, 7 output
  // bytes give 3 words and output_ becomes 6. Fewer than 2 bytes give 0 words and the send is
  // refused.
  words_ = uint32_t(std::min<int64_t>(output_ / 2, kMostWords));
  if (words_ == 0) {
    fail(kNothingToSend);
    return false;
  }
  output_ = int64_t(words_) * 2;
  return true;
}

void TAkaiS2000Driver::sendStatusAsked() {
  transport_.sendMessage(buildRequest(kStatusRequest), 0, AKAI_STEP(sendStatusRead));
}

void TAkaiS2000Driver::sendStatusRead(std::span<const uint8_t> reply) {
  const std::optional<uint32_t> free = parseFree(reply);
  if (!free) return fail(kSamplerCommunicationError);
  // Free memory is in words. Equal size counts as too little: 1000 free words (2000 bytes) refuses
  // a 2000-byte sample.
  if (2 * int64_t(*free) <= output_) return fail(kAkaiMemory);
  transport_.sendMessage(buildRequest(kSampleListRequest), 0, AKAI_STEP(sendListRead));
}

void TAkaiS2000Driver::sendListRead(std::span<const uint8_t> reply) {
  const std::optional<uint32_t> count = parseCount(reply);
  if (!count) return fail(kSamplerCommunicationError);
  // The existing sample count becomes the new sample's number, so it lands after samples
  // 0..count-1.
  number_ = *count;
  SampleHeaderOut header;
  header.number = number_;
  header.rootKey = send_.RootKey ? send_.RootKey : kDefaultRoot;
  header.name = send_.Name;
  header.words = words_;
  header.rate = send_.Rate;
  // The 392-byte header goes out as 200 bytes, then 192, and the handshake reply is read after the
  // second piece.
  transport_.sendMessage(buildSampleHeader(header), kFirstPiece, AKAI_STEP(sendHandshake));
}

void TAkaiS2000Driver::sendHandshake(std::span<const uint8_t> reply) {
  const std::optional<uint8_t> code = parseHandshake(reply);
  if (!code) return fail(kAkaiHeaderRefused);
  // A wait code asks for another reply without resending. askReply restarts the silence clock, so
  // each wait gets a full timeout.
  if (*code == kHandshakeWait) return transport_.askReply(AKAI_STEP(sendHandshake));
  moved_ = 0;
  sendChunk();
}

void TAkaiS2000Driver::sendChunk() {
  if (moved_ >= output_) {
    // This MIDI off is a checked command, and the send counts as stored only after it completes.
    return transport_.midiModeOffThen([this] {
      midiOn_ = false;
      end(SendOutcome::Stored);
    });
  }
  // For example, 2500 bytes go out as 1024, 1024 and 452.
  const int64_t chunk = std::min<int64_t>(int64_t(kChunk), output_ - moved_);
  smoother_->OutBlockSize = int32_t(chunk);
  smoother_->NextBlock();
  if (smoother_->OutputBuffer.size() < size_t(chunk)) return fail(kSamplerCommunicationError);
  moved_ += chunk;
  const std::string prefix =
      send_.RegionOnly ? "Sending # " : "Sending # " + std::to_string(send_.Index) + ": ";
  showStatus(percentText(prefix, double(moved_) / double(output_) * 100.0));
  // The next step is sendChunk again, so the loop advances one transport completion per chunk.
  transport_.sendRaw(smoother_->OutputBuffer.data(), uint32_t(chunk), AKAI_STEP(sendChunk));
}

// ---- Receive ----

void TAkaiS2000Driver::ReceiveSample(int32_t Number, ReceiveDoneProc Done) {
  // A busy driver answers Done at once with zeros.
  if (busy() || !beginExchange()) {
    if (Done) Done(0, 0, 0);
    return;
  }
  op_ = Operation::Receive;
  receiveDone_ = std::move(Done);
  aborted_ = false;
  // The number must fit in a 7-bit pair, 0 to 16383.
  if (!scsi_ || !stream_ || Number < 0 || Number > kMostNumber) return fail(kSamplerCommunicationError);
  number_ = uint32_t(Number);
  stream_->clear();
  startMidi([this] {
    transport_.sendMessage(buildHeaderRequest(number_), 0, AKAI_STEP(receiveHeaderRead));
  });
}

void TAkaiS2000Driver::receiveHeaderRead(std::span<const uint8_t> reply) {
  const std::optional<SampleHeaderIn> header = parseSampleHeader(reply);
  if (!header || header->words < 1 || header->words > kMostWords) return fail(kSamplerCommunicationError);
  // The trimmed name is what GetSampleName returns afterwards.
  sampleName_ = withoutTrailingSpaces(header->name);
  rate_ = header->rate;
  words_ = header->words;
  output_ = int64_t(words_) * 2;
  moved_ = 0;
  // The data request expects no system-exclusive reply. The raw byte count is polled right after
  // it is sent.
  transport_.sendBytes(buildDataRequest(number_, words_),
                       [this] { transport_.askRaw(AKAI_STEP(receiveChunk)); });
}

void TAkaiS2000Driver::receiveChunk(uint32_t waiting) {
  // The smallest of 1024, the bytes still missing and the bytes announced. With 3000 waiting and
  // 5000 missing, the reads are 1024, 1024 and 952, and then the count is asked again.
  const uint32_t chunk = uint32_t(std::min<int64_t>({int64_t(kChunk), output_ - moved_, int64_t(waiting)}));
  transport_.readRaw(chunk, [this, waiting, chunk](std::span<const uint8_t> bytes) {
    try {
      receiveChunkRead(waiting, chunk, bytes);
    } catch (const std::exception&) {
      fail(kSamplerCommunicationError);
    }
  });
}

void TAkaiS2000Driver::receiveChunkRead(uint32_t waiting, uint32_t chunk, std::span<const uint8_t> bytes) {
  // The percentage shown is the one before this chunk is added.
  showStatus(percentText("Receiving: ", double(moved_) / double(output_) * 100.0));
  // readRaw has already checked that bytes holds exactly chunk bytes.
  stream_->writeAt(moved_, bytes.data(), int64_t(bytes.size()));
  moved_ += chunk;
  if (moved_ >= output_) {
    transport_.midiModeOff();
    midiOn_ = false;
    showStatus("Inactive");
    return end(SendOutcome::Stored);
  }
  // Bytes already announced are read without asking the count again.
  if (waiting > chunk) return receiveChunk(waiting - chunk);
  transport_.askRaw(AKAI_STEP(receiveChunk));
}

// ---- Listing ----

void TAkaiS2000Driver::ListSamples(TransferProc Done, SampleList* List) {
  // A busy driver calls Done at once; a null Done keeps the previous done_.
  if (busy() || !beginExchange()) {
    if (Done) Done();
    return;
  }
  if (Done) done_ = std::move(Done);
  op_ = Operation::List;
  list_ = List;
  aborted_ = false;
  if (!scsi_) return fail(kSamplerCommunicationError);
  startMidi([this] {
    transport_.sendMessage(buildRequest(kSampleListRequest), 0, AKAI_STEP(listCountRead));
  });
}

void TAkaiS2000Driver::listCountRead(std::span<const uint8_t> reply) {
  const std::optional<uint32_t> count = parseCount(reply);
  if (!count) return fail(kSamplerCommunicationError);
  // An empty sampler shows a box but still ends as Stored, so Done runs.
  if (*count == 0) {
    transport_.midiModeOff();
    midiOn_ = false;
    platform::messageBox(platform::BoxIcon::Error, kNoSamplesAvailable);
    return end(SendOutcome::Stored);
  }
  listCount_ = *count;
  number_ = 0;
  transport_.sendMessage(buildHeaderRequest(number_), 0, AKAI_STEP(listHeaderRead));
}

void TAkaiS2000Driver::listHeaderRead(std::span<const uint8_t> reply) {
  const std::optional<SampleHeaderIn> header = parseSampleHeader(reply);
  if (!header) return fail(kSamplerCommunicationError);
  sampleName_ = withoutTrailingSpaces(header->name);
  // For example, 3000 words are 6000 bytes and show as "5kb" (integer division); 400 words show as
  // "800 bytes".
  const uint64_t bytes = uint64_t(header->words) * 2;
  const std::string size =
      bytes < 1024 ? std::to_string(bytes) + " bytes" : std::to_string(bytes / 1024) + "kb";
  // The row keeps the untrimmed name. Bit depth and channel count are fixed text.
  if (list_) list_->addRow({std::to_string(number_), header->name, size, "16", "mono"});
  if (++number_ < listCount_)
    return transport_.sendMessage(buildHeaderRequest(number_), 0, AKAI_STEP(listHeaderRead));
  endWithMidiOff(SendOutcome::Stored);
}

// ---- Key map ----

void TAkaiS2000Driver::SendKeymap(const std::string& BankName, const std::string& SampleName,
                                  uint8_t BaseNote, uint8_t Interval, bool WhiteKeysOnly, int32_t Count,
                                  int32_t /*FirstNumber*/, TransferProc Done) {
  if (Done) done_ = std::move(Done);
  SampleSend ending;
  // Both outcomes go to done_. The batch flag comes from the last SendSample.
  ending.Batch = lastBatch_;
  ending.Next = done_;
  ending.Failed = done_;
  if (busy()) return endOf({ending.Batch, ending.Next, ending.Failed}, SendOutcome::Refused);
  if (!beginSend(ending)) return;
  op_ = Operation::Keymap;
  aborted_ = false;
  // After a batch send with a name source, the keygroup count is the number of names and Count is
  // ignored.
  const bool named = lastBatch_ && nameSource_;
  keymap_ = {{BankName, SampleName, BaseNote, Interval, WhiteKeysOnly,
              named ? int(nameSource_->size()) : int(Count), 0},
             0, named};
  // A count of zero or less stores nothing and sends no traffic.
  if (keymap_.count <= 0) return end(SendOutcome::Stored);
  if (!sequenceFits(BaseNote, Interval, WhiteKeysOnly, keymap_.count, kMostKeygroups))
    return fail(kSamplesExceedNotes);
  if (!scsi_) return fail(kSamplerCommunicationError);
  startMidi([this] {
    transport_.sendMessage(buildRequest(kProgramListRequest), 0, AKAI_STEP(keymapProgramsRead));
  });
}

void TAkaiS2000Driver::keymapProgramsRead(std::span<const uint8_t> reply) {
  const std::optional<uint32_t> programs = parseCount(reply);
  if (!programs) return fail(kSamplerCommunicationError);
  // The existing program count becomes the new program's number. Its key range spans all
  // keygroups, clamped.
  const KeyRange range = programRange(keymap_.baseNote, keymap_.interval, keymap_.whiteKeysOnly, keymap_.count);
  keymap_.k = 0;
  transport_.sendMessage(buildProgram(*programs, keymap_.bankName, clampedKey(range.low), clampedKey(range.high)),
                         kFirstPiece, AKAI_STEP(keymapAnswered));
}

void TAkaiS2000Driver::keymapAnswered(std::span<const uint8_t> reply) {
  const std::optional<bool> refused = parseRefused(reply);
  if (!refused) return fail(kSamplerCommunicationError);
  if (*refused) return fail(keymap_.k == 0 ? kAkaiProgramRefused : kAkaiKeygroupRefused);
  // k counts 1..count. With 3 keygroups, the program answer moves k to 1, and the answer to
  // keygroup 3 moves it to 4 and ends the chain.
  if (++keymap_.k > keymap_.count) return endWithMidiOff(SendOutcome::Stored);
  sendKeygroup();
}

void TAkaiS2000Driver::sendKeygroup() {
  const int k = keymap_.k;
  const KeyRange range = sequenceRange(keymap_.baseNote, keymap_.interval, keymap_.whiteKeysOnly, k);
  // A batch name is used when one exists for index k-1; otherwise a name is built from the base
  // name and k.
  const std::string name = keymap_.batch && size_t(k - 1) < nameSource_->size()
                               ? (*nameSource_)[size_t(k - 1)]
                               : keygroupSampleName(keymap_.sampleName, k);
  transport_.sendMessage(buildKeygroup(uint8_t(k), clampedKey(range.low), clampedKey(range.high), name),
                         kFirstPiece, AKAI_STEP(keymapAnswered));
}

}  // namespace transfer
