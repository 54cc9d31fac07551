/*
 * Plays both ends of a Sample Dump Standard transfer on whole system-exclusive blocks. receive()
 * validates each block and dispatches on its kind byte, and the handlers move mode_ between Idle,
 * Receiving and Sending. Every answer or dump message passes through deliver(), which applies the
 * fault knobs by step, counted per dump in struck_; queue() then logs it and adds it to replies_
 * with its due time. A receive ends in finishReceive(), which files the words under the header's
 * number. A send walks steps from kHeader to lastStep(), driven by ACKs or, in open loop, by fixed
 * times.
 */
#include "support/SimSdsSampler.h"

#include <algorithm>
#include <fstream>

namespace testing_support {

namespace {

using Bytes = SimSdsSampler::Bytes;

constexpr uint8_t kHeaderKind = 0x01;
constexpr uint8_t kPacketKind = 0x02;
constexpr uint8_t kRequestKind = 0x03;
constexpr uint8_t kWait = 0x7C;
constexpr uint8_t kCancel = 0x7D;
constexpr uint8_t kNak = 0x7E;
constexpr uint8_t kAck = 0x7F;
constexpr size_t kWordsPerPacket = 40;

// The standard's own terms: numbers in 7-bit bytes, low byte first.
void put7(Bytes& out, uint32_t value, int bytes) {
  // E.g. 300 over two bytes gives 2C 02: 300 & 7F is 2C and 300 >> 7 is 2.
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t((value >> (7 * i)) & 0x7F));
}
uint32_t get7(const Bytes& m, size_t at, int bytes) {
  uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= uint32_t(m[at + size_t(i)] & 0x7F) << (7 * i);
  return value;
}

// A 16-bit word: sign bit flipped (offset binary), left-justified in 21 bits, the
// three 7-bit bytes high first.
void putWord(Bytes& out, int16_t sample) {
  // E.g. a word of 0 flips to 8000h, is justified to 100000h and goes out as 40 00 00; the low
  // five bits are always zero.
  const uint32_t justified = uint32_t(uint16_t(sample) ^ 0x8000u) << 5;
  out.push_back(uint8_t(justified >> 14 & 0x7F));
  out.push_back(uint8_t(justified >> 7 & 0x7F));
  out.push_back(uint8_t(justified & 0x7F));
}
int16_t getWord(const uint8_t* p) {
  const uint32_t justified = uint32_t(p[0]) << 14 | uint32_t(p[1]) << 7 | p[2];
  return int16_t(uint16_t(justified >> 5) ^ 0x8000u);
}

// The packet's checksum: bytes 1 to 124 exclusive-or'ed, bit 7 cleared.
uint8_t packetChecksum(const Bytes& m) {
  uint8_t sum = 0;
  // Needs at least 125 bytes; the callers pass a 127-byte packet or one resized to 125.
  for (size_t i = 1; i < 125; ++i) sum ^= m[i];
  return sum & 0x7F;
}

bool oneSysexBlock(const Bytes& m) {
  if (m.size() < 2 || m.front() != 0xF0 || m.back() != 0xF7) return false;
  // Every byte between F0 and F7 must be below 80h, so an embedded status byte fails.
  return std::all_of(m.begin() + 1, m.end() - 1, [](uint8_t b) { return b < 0x80; });
}

std::string hex(uint32_t v) {
  static const char* digits = "0123456789ABCDEF";
  return std::string{digits[v >> 4 & 0xF], digits[v & 0xF]};
}

}  // namespace

SimSdsSampler::SimSdsSampler(uint8_t channel) : channel(channel) {}

SimSdsSampler::Sample SimSdsSampler::sample(std::vector<int16_t> words, uint32_t period) {
  Sample s;
  s.period = period;
  // Loop end is 0 for an empty sample, otherwise the last index, e.g. 99 for 100 words.
  s.loopEnd = words.empty() ? 0 : uint32_t(words.size() - 1);
  s.words = std::move(words);
  return s;
}

void SimSdsSampler::store(uint32_t number, Sample sample) { samples_[number] = std::move(sample); }

std::vector<SimSdsSampler::Timed> SimSdsSampler::takeReplies() {
  std::vector<Timed> out;
  // Swapping empties replies_, so each reply is handed over once.
  out.swap(replies_);
  return out;
}

void SimSdsSampler::receive(const Bytes& sysex, int64_t timeMs) {
  // Logged before the silent check, so a silent sampler still records what it was sent.
  if (keepLog) log_.push_back({timeMs, Direction::ToSampler, sysex});
  if (silent) return;
  // The echo is queued before validation, so even a malformed block goes back out.
  if (echo) queue(sysex, timeMs);
  if (!oneSysexBlock(sysex)) {
    violation("not one system-exclusive block (" + std::to_string(sysex.size()) + " bytes)");
    return;
  }
  // Blocks for another channel or of another kind are ignored without a violation.
  if (sysex.size() < 5 || sysex[1] != 0x7E || sysex[2] != channel) return;  // not for us
  switch (sysex[3]) {
    case kHeaderKind:
      return onHeader(sysex, timeMs);
    case kPacketKind:
      return onPacket(sysex, timeMs);
    case kRequestKind:
      return onRequest(sysex, timeMs);
    case kWait:
    case kCancel:
    case kNak:
    case kAck:
      return onHandshake(sysex, timeMs);
    default:
      violation("message of kind " + hex(sysex[3]));
  }
}

void SimSdsSampler::startDump(uint32_t number, int64_t timeMs) {
  if (!samples_.count(number)) {
    violation("no sample " + std::to_string(number) + " to dump");
    return;
  }
  beginSend(number, timeMs);
}

// ---- Receiving ----

void SimSdsSampler::onHeader(const Bytes& m, int64_t t) {
  // Header layout: 4–5 number, 6 bits, 7–9 period, 10–12 length in words, 13–15 loop start, 16–18
  // loop end, 19 loop type, then F7.
  if (m.size() != 21) {
    violation("header of " + std::to_string(m.size()) + " bytes");
    return;
  }
  mode_ = Mode::Receiving;
  // A header starts a new dump, resetting fault counts; one arriving mid-dump restarts the
  // receive.
  struck_.clear();
  number_ = get7(m, 4, 2);
  incoming_ = Sample{m[6], get7(m, 7, 3), get7(m, 13, 3), get7(m, 16, 3), m[19], {}, m};
  expectedWords_ = get7(m, 10, 3);
  packetIndex_ = 0;
  // With 7Fh as the last packet taken, the first expected number wraps to 0.
  lastPacket_ = 0x7F;
  // A bad format or period is recorded, but the dump is still ACKed and taken.
  if (incoming_.bits != 16) violation("header of " + std::to_string(incoming_.bits) + " bits");
  if (incoming_.period == 0) violation("header with period 0");
  // On CANCEL, deliver has already set Idle and nothing is stored.
  if (!deliver(kHeader, handshake(kAck, 0), t + replyDelayMs, 0, true)) return;
  // A zero-length dump completes at once, with no packets.
  if (expectedWords_ == 0) finishReceive();
}

void SimSdsSampler::onPacket(const Bytes& m, int64_t t) {
  if (mode_ != Mode::Receiving) {
    violation("data packet with no header before it");
    return;
  }
  const uint8_t number = m.size() > 4 ? m[4] : 0;
  if (m.size() != 127) {
    violation("data packet of " + std::to_string(m.size()) + " bytes");
    queue(handshake(kNak, number), t + replyDelayMs);
    return;
  }
  // A repeat of the packet just taken is re-ACKed, but its words are not added again.
  if (packetIndex_ > 0 && number == lastPacket_) {
    violation("packet " + std::to_string(number) + " again after its ACK");
    queue(handshake(kAck, number), t + replyDelayMs);
    return;
  }
  // Taken before packetIndex_ advances, so every fault on this answer keys on the packet's index
  // over the dump, not its 7-bit number.
  const int step = packetIndex_;
  if (number != ((lastPacket_ + 1) & 0x7F)) {
    violation("packet " + std::to_string(number) + " out of turn");
    deliver(step, handshake(kNak, number), t + replyDelayMs, number, false);
    return;
  }
  // A forced NAK (up to nakTimes for this step) or a checksum mismatch leaves lastPacket_
  // unchanged, so the same number is expected next.
  if (strikes(Fault::Nak, nakPacket, step, nakTimes) || packetChecksum(m) != m[125]) {
    deliver(step, handshake(kNak, number), t + replyDelayMs, number, false);
    return;
  }
  // Takes only the words still missing: 100 expected gives 40, 40 and 20, and the rest of the last
  // packet's data must then be 00.
  const size_t take = std::min<size_t>(kWordsPerPacket, expectedWords_ - incoming_.words.size());
  for (size_t i = 0; i < take; ++i) incoming_.words.push_back(getWord(&m[5 + 3 * i]));
  if (std::any_of(m.begin() + 5 + long(3 * take), m.begin() + 125, [](uint8_t b) { return b != 0; }))
    violation("packet " + std::to_string(number) + " padded with other bytes than 00");
  lastPacket_ = number;
  ++packetIndex_;
  // On CANCEL, the partial sample stays unstored.
  if (!deliver(step, handshake(kAck, number), t + replyDelayMs, number, true)) return;
  if (incoming_.words.size() == expectedWords_) finishReceive();
}

void SimSdsSampler::finishReceive() {
  // Replaces any sample under the same number and keeps the header as received.
  samples_[number_] = std::move(incoming_);
  incoming_ = Sample{};
  mode_ = Mode::Idle;
}

// ---- Sending ----

void SimSdsSampler::onRequest(const Bytes& m, int64_t t) {
  if (m.size() != 7) {
    violation("dump request of " + std::to_string(m.size()) + " bytes");
    return;
  }
  ++requests_;
  const uint32_t number = get7(m, 4, 2);
  // A request for a number not held gets no answer.
  if (samples_.count(number)) beginSend(number, t + replyDelayMs);
}

void SimSdsSampler::beginSend(uint32_t number, int64_t t) {
  if (silent) return;
  number_ = number;
  outgoing_ = samples_.at(number);
  struck_.clear();
  mode_ = Mode::Sending;
  // In closed loop, only the header goes now; onHandshake sends each next step when its ACK
  // arrives.
  if (!sendStep(kHeader, t)) return;
  if (!openLoop) {
    if (lastStep() == kHeader) mode_ = Mode::Idle;  // the header alone, once ACKed or not
    return;
  }
  // All packets are queued now at fixed times, e.g. step 2 at t + 2000 + 82 ms by default; a
  // CANCEL from cancelAt stops the rest.
  for (int step = 0; step <= lastStep(); ++step)
    if (!sendStep(step, t + headerPauseMs + packetGapMs * step)) return;
  mode_ = Mode::Idle;
}

// headerWords overrides both the announced length and how many words the packets carry.
uint32_t SimSdsSampler::wordsSent() const { return headerWords.value_or(uint32_t(outgoing_.words.size())); }

int SimSdsSampler::lastStep() const {
  const size_t words = std::min<size_t>(wordsSent(), outgoing_.words.size());
  // 0 words give kHeader (-1), 40 give 0 and 41 give 1; packets never go past the words held.
  return int((words + kWordsPerPacket - 1) / kWordsPerPacket) - 1;
}

SimSdsSampler::Bytes SimSdsSampler::outgoing(int step) const {
  Bytes m{0xF0, 0x7E, channel};
  if (step == kHeader) {
    m.push_back(kHeaderKind);
    put7(m, number_, 2);
    m.push_back(headerBits.value_or(outgoing_.bits));
    put7(m, headerPeriod.value_or(outgoing_.period), 3);
    put7(m, wordsSent(), 3);
    put7(m, outgoing_.loopStart, 3);
    put7(m, outgoing_.loopEnd, 3);
    m.push_back(outgoing_.loopType);
    m.push_back(0xF7);
    return m;
  }
  m.push_back(kPacketKind);
  // The 7-bit number wraps, so step 128 goes out numbered 0.
  m.push_back(uint8_t(step & 0x7F));
  const size_t from = size_t(step) * kWordsPerPacket;
  // Takes the shorter of the announced and held lengths, and the resize zero-fills the rest of the
  // data bytes.
  const size_t to = std::min({from + kWordsPerPacket, size_t(wordsSent()), outgoing_.words.size()});
  for (size_t i = from; i < to; ++i) putWord(m, outgoing_.words[i]);
  m.resize(125, 0x00);
  m.push_back(packetChecksum(m));
  m.push_back(0xF7);
  return m;
}

bool SimSdsSampler::sendStep(int step, int64_t t) {
  Bytes m = outgoing(step);
  // Flipping bit 0 keeps the byte 7-bit, yet it always differs from the true sum.
  if (step != kHeader && strikes(Fault::BadChecksum, badChecksumAt, step, badChecksumTimes))
    m[125] ^= 0x01;
  // Recorded before delivery, so handshakes are matched against this step even if its message was
  // dropped.
  inFlight_ = step;
  return deliver(step, std::move(m), t, uint8_t(step == kHeader ? 0 : step & 0x7F), false);
}

void SimSdsSampler::onHandshake(const Bytes& m, int64_t t) {
  if (m.size() != 6) {
    violation("handshake of " + std::to_string(m.size()) + " bytes");
    return;
  }
  const uint8_t kind = m[3];
  const uint8_t packet = m[4];
  if (kind == kCancel) {
    // CANCEL ends a dump in either direction without a violation.
    ++cancelsReceived_;
    mode_ = Mode::Idle;
    return;
  }
  if (kind == kNak) ++naksReceived_;
  if (mode_ == Mode::Receiving) {
    violation("handshake " + hex(kind) + " while we are sent a dump");
    return;
  }
  if (mode_ != Mode::Sending) return;
  // The header is matched as packet 0, the number its handshakes carry.
  const uint8_t inFlight = uint8_t(inFlight_ == kHeader ? 0 : inFlight_ & 0x7F);
  if (kind == kNak) {
    // Only a NAK naming the step in flight resends it, and the resend can strike badChecksumAt
    // again up to badChecksumTimes.
    if (packet == inFlight) sendStep(inFlight_, t + replyDelayMs);
    return;
  }
  if (kind != kAck) return;  // WAIT: hold until the next ACK
  // A mismatched ACK is recorded but still advances the dump.
  if (packet != inFlight) violation("ACK " + std::to_string(packet) + " for " + std::to_string(inFlight));
  // For a header-only dump, inFlight_ is kHeader, which equals lastStep(), so the header's ACK
  // finishes it.
  if (inFlight_ >= lastStep()) {
    mode_ = Mode::Idle;
    return;
  }
  sendStep(inFlight_ + 1, t + replyDelayMs);
}

// ---- Faults and the wire ----

bool SimSdsSampler::strikes(Fault fault, const std::optional<int>& knob, int step, int times) {
  // Counts grow only within one dump, because struck_ is cleared when a dump starts.
  if (!knob || *knob != step) return false;
  int& count = struck_[{fault, step}];
  if (count >= times) return false;
  ++count;
  return true;
}

bool SimSdsSampler::deliver(int step, Bytes message, int64_t t, uint8_t packet, bool mayWait) {
  // CANCEL replaces the message and every other fault.
  if (cancelAt && *cancelAt == step) {
    queue(handshake(kCancel, packet), t);
    mode_ = Mode::Idle;
    return false;
  }
  // Queued first at the same time, so it arrives just before the message.
  if (strikes(Fault::Foreign, foreignAt, step)) queue(foreignMessage, t);
  if (mayWait && strikes(Fault::Wait, waitAfter, step)) {
    queue(handshake(kWait, packet), t);
    // WAIT goes at t and the answer waitMs later; only receiver answers pass mayWait.
    t += waitMs;
  }
  // A dropped message still returns true, so the dump carries on as if it had gone.
  if (strikes(Fault::Drop, dropAt, step)) return true;
  if (strikes(Fault::Truncate, truncateAt, step) && truncateTo >= 2 && truncateTo < message.size()) {
    // Keeps truncateTo - 1 bytes plus F7, so e.g. 64 leaves a 64-byte block.
    message.resize(truncateTo - 1);
    message.push_back(0xF7);
  }
  if (strikes(Fault::Repeat, repeatAt, step)) queue(message, t);
  queue(std::move(message), t);
  return true;
}

void SimSdsSampler::queue(Bytes message, int64_t t) {
  // Logged at its due time, so syx() places it where it goes out.
  if (keepLog) log_.push_back({t, Direction::FromSampler, message});
  replies_.push_back({t, std::move(message)});
}

SimSdsSampler::Bytes SimSdsSampler::handshake(uint8_t kind, uint8_t packet) const {
  return {0xF0, 0x7E, channel, kind, packet, 0xF7};
}

// ---- The log ----

SimSdsSampler::Bytes SimSdsSampler::syx() const {
  std::vector<const LogEntry*> order;
  for (const LogEntry& entry : log_) order.push_back(&entry);
  // Entries with equal times keep log order, e.g. a block and its zero-delay answer.
  std::stable_sort(order.begin(), order.end(),
                   [](const LogEntry* a, const LogEntry* b) { return a->timeMs < b->timeMs; });
  Bytes out;
  for (const LogEntry* entry : order) out.insert(out.end(), entry->bytes.begin(), entry->bytes.end());
  return out;
}

bool SimSdsSampler::writeSyx(const std::string& path) const {
  const Bytes bytes = syx();
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // True only if the file opened and every byte was written.
  return bool(file);
}

}  // namespace testing_support
