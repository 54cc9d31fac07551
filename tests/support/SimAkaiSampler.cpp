/*
 * Plays the sampler at the far end of ASPI commands. execute checks the CDB and applies scripted
 * faults, then answer dispatches on the opcode. Bytes written by 0x0C are gathered into messages
 * from 0xF0 to 0xF7 and passed to onSysEx, which records them, updates the sample and program
 * lists and queues reply messages. 0x0D reports how many reply bytes can be read and 0x0E reads
 * them. In raw mode, writes feed the sample whose header came last (onRawData), and reads drain
 * rawQueue_, which data requests fill.
 */
#include "support/SimAkaiSampler.h"

#include <algorithm>
#include <cctype>

namespace testing_support {

namespace {

constexpr uint8_t kGood = 0x00;
constexpr uint8_t kCheckCondition = 0x02;
constexpr uint8_t kBusy = 0x08;
constexpr uint8_t kRaw = 0x80;
// A character's position here is its code: digits 0 to 9, 10 for space, 11 onward for letters, so
// 'A' is 11.
const std::string kTable = "0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ#+-.";

// A 24-bit big-endian length from CDB bytes 2 to 4: 0x00 0x01 0x00 gives 256.
uint32_t be3(const std::vector<uint8_t>& cdb) {
  return uint32_t(cdb[2]) << 16 | uint32_t(cdb[3]) << 8 | cdb[4];
}

// Data byte d of a message whose nibble data starts at `from`.
uint8_t dataByte(const std::vector<uint8_t>& m, size_t from, size_t d) {
  // Each data byte travels as two nibbles, low one first: 0x0A then 0x03 give 0x3A.
  return uint8_t((m[from + 2 * d] & 0x0F) | (m[from + 2 * d + 1] & 0x0F) << 4);
}

std::vector<uint8_t> dataCodes(const std::vector<uint8_t>& m, size_t from, size_t d) {
  std::vector<uint8_t> codes;
  for (size_t i = 0; i < 12; ++i) codes.push_back(dataByte(m, from, d + i));
  return codes;
}

// Little-endian groups of seven bits: 0x01 then 0x02 give 1 | 2 << 7 = 257.
uint32_t seven(const std::vector<uint8_t>& m, size_t at, size_t count) {
  uint32_t value = 0;
  for (size_t i = count; i-- > 0;) value = value << 7 | (m[at + i] & 0x7F);
  return value;
}

// The inverse of seven: 257 with count 2 gives 0x01 0x02; bits above 7 × count are dropped.
void putSeven(std::vector<uint8_t>& out, uint32_t value, size_t count) {
  for (size_t i = 0; i < count; ++i) out.push_back(uint8_t(value >> (7 * i) & 0x7F));
}

std::vector<uint8_t> akaiMessage(uint8_t function) { return {0xF0, 0x47, 0x00, function, 0x48}; }

std::vector<uint8_t> checkSense() {
  std::vector<uint8_t> sense(14, 0);
  sense[0] = 0x70;
  sense[2] = 0x05;  // illegal request
  sense[7] = 6;
  return sense;
}

}  // namespace

// The 96 bytes returned to a 0x12 command, cut to the length that CDB byte 4 asks for.
SimAkaiSampler::SimAkaiSampler() : inquiry_(96, 0) {
  inquiry_[0] = 3;
  inquiry_[2] = 2;
  inquiry_[4] = 91;
  const auto put = [this](size_t at, const std::string& text) {
    std::copy(text.begin(), text.end(), inquiry_.begin() + long(at));
  };
  put(8, "AKAI    ");
  put(16, "S3000XL         ");
  put(32, "2.00");
}

// Names are cut to 12 codes and padded with 10 (space), and characters not in the table also
// become spaces: "ab!" gives 11, 12, then ten 10s.
std::vector<uint8_t> SimAkaiSampler::codes(const std::string& name) {
  std::vector<uint8_t> out(12, 10);
  for (size_t i = 0; i < std::min<size_t>(name.size(), 12); ++i) {
    const size_t at = kTable.find(char(std::toupper(static_cast<unsigned char>(name[i]))));
    out[i] = at == std::string::npos ? 10 : uint8_t(at);
  }
  return out;
}

// Codes beyond the table read as '?'.
std::string SimAkaiSampler::text(const std::vector<uint8_t>& codes) {
  std::string out;
  for (const uint8_t c : codes) out += c < kTable.size() ? kTable[c] : '?';
  return out;
}

// A words of 0 takes the length from the data at two bytes a word: 1000 bytes give 500. The header
// carries the index the sample is about to get.
void SimAkaiSampler::addSample(const std::string& name, std::vector<uint8_t> data, uint32_t rate,
                               uint32_t words) {
  Sample s;
  s.codes = codes(name);
  s.rate = rate;
  s.words = words ? words : uint32_t(data.size() / 2);
  s.data = std::move(data);
  s.header = headerFor(uint32_t(samples_.size()), s);
  samples_.push_back(std::move(s));
}

// The header is rebuilt so that header requests give the new name as well as the list.
void SimAkaiSampler::setCodes(size_t number, std::vector<uint8_t> codes) {
  Sample& s = samples_.at(number);
  s.codes = std::move(codes);
  s.header = headerFor(uint32_t(number), s);
}

void SimAkaiSampler::addProgram(const std::string& name) {
  Program p;
  p.codes = codes(name);
  p.lowKey = 0;
  p.highKey = 127;
  programs_.push_back(std::move(p));
}

// 192 data bytes are split into 384 nibbles after the five-byte head and two number bytes, plus
// 0xF7: 392 bytes, the size onHeader requires. The length sits at 26 and the last word at 34,
// little-endian, and the rate at 138 and 139.
std::vector<uint8_t> SimAkaiSampler::headerFor(uint32_t number, const Sample& sample) const {
  std::vector<uint8_t> data(192, 0);
  data[0] = 3;
  data[1] = sample.rate > 22050 ? 1 : 0;
  data[2] = sample.rootKey;
  std::copy(sample.codes.begin(), sample.codes.end(), data.begin() + 3);
  data[15] = 128;
  data[19] = 3;
  for (int i = 0; i < 4; ++i) {
    data[26 + size_t(i)] = uint8_t(sample.words >> (8 * i));
    data[34 + size_t(i)] = uint8_t((sample.words - 1) >> (8 * i));
  }
  data[138] = uint8_t(sample.rate);
  data[139] = uint8_t(sample.rate >> 8);
  std::vector<uint8_t> out = akaiMessage(0x0B);
  putSeven(out, number, 2);
  for (const uint8_t b : data) {
    out.push_back(b & 0x0F);
    out.push_back(b >> 4);
  }
  out.push_back(0xF7);
  return out;
}

// Every command reaching here is counted per opcode, faulted or not, so a fault with nth 3 hits
// only the third command of its opcode.
std::optional<SimAkaiSampler::FaultKind> SimAkaiSampler::faultFor(uint8_t opcode) {
  const int count = ++commandCounts_[opcode];
  for (const Fault& f : faults)
    if (f.opcode == opcode && f.nth == count) return f.kind;
  return std::nullopt;
}

platform::aspi::TargetReply SimAkaiSampler::execute(const platform::aspi::Command& command) {
  platform::aspi::TargetReply reply;
  if (command.cdb.size() < 6) {
    violation("short CDB");
    reply.status = kCheckCondition;
    reply.sense = checkSense();
    return reply;
  }
  const uint8_t opcode = command.cdb[0];
  const std::optional<FaultKind> fault = faultFor(opcode);
  if (fault == FaultKind::Busy) {
    reply.status = kBusy;
    return reply;
  }
  if (fault == FaultKind::CheckCondition) {
    reply.status = kCheckCondition;
    reply.sense = checkSense();
    return reply;
  }
  reply = answer(command, be3(command.cdb), command.cdb[5]);
  // The halving comes after the normal answer, so the command's effects remain: a faulted 0x0E
  // still removes its full count from the queue.
  if (fault == FaultKind::ShortRead) reply.data.resize(reply.data.size() / 2);
  return reply;
}

platform::aspi::TargetReply SimAkaiSampler::answer(const platform::aspi::Command& command,
                                                   uint32_t length, uint8_t ctl) {
  platform::aspi::TargetReply reply;
  reply.status = kGood;
  const uint8_t opcode = command.cdb[0];
  // The message opcodes are refused until a 0x09 command has turned MIDI mode on.
  if ((opcode == 0x0C || opcode == 0x0D || opcode == 0x0E) && !midiMode_) {
    reply.status = kCheckCondition;
    reply.sense = checkSense();
    return reply;
  }
  switch (opcode) {
    case 0x12:
      reply.data.assign(inquiry_.begin(), inquiry_.begin() + std::min<long>(command.cdb[4], 96));
      return reply;
    case 0x00:
      return reply;
    case 0x09:
      if (command.cdb[2] != command.cdb[3]) violation("MIDI mode bytes differ");
      midiMode_ = command.cdb[2] != 0;
      // Leaving MIDI mode drops a message that was only partly gathered.
      if (!midiMode_) gathering_.clear();
      return reply;
    case 0x0C:
      if (length != command.bufLen || command.dataOut.size() != length)
        violation("0C length " + std::to_string(length) + " for " +
                  std::to_string(command.dataOut.size()) + " bytes");
      if (ctl == kRaw) {
        onRawData(command.dataOut);
        return reply;
      }
      // gathering_ persists across commands, so one message can arrive over several 0x0C writes;
      // bytes before an 0xF0 are dropped.
      for (const uint8_t b : command.dataOut) {
        if (gathering_.empty() && b != 0xF0) {
          violation("byte outside a message");
          continue;
        }
        gathering_.push_back(b);
        if (b != 0xF7) continue;
        std::vector<uint8_t> message;
        message.swap(gathering_);
        onSysEx(message);
      }
      return reply;
    // With zeroAsks 2 and pieces {4}, a 10-byte reply queued while nothing was pending makes the
    // asks report 0, 0, 4; after 4 bytes are read the next ask reports 6, and after those are read
    // one more ask reports 0. The zero asks are counted again from zeroAsks for the reply after
    // it.
    case 0x0D: {
      uint32_t count = 0;
      if (ctl == kRaw) {
        count = uint32_t(std::min<size_t>(rawQueue_.size() - rawRead_, 0xFFFFFF));
      } else if (!sysexQueue_.empty()) {
        count = uint32_t(sysexQueue_.size());
        if (pieceIndex_ < pieces.size()) count = std::min(count, pieces[pieceIndex_++]);
      } else if (answeredEmpty_ || replies_.empty()) {
        answeredEmpty_ = false;
      } else if (zeroLeft_ > 0) {
        --zeroLeft_;
      } else {
        sysexQueue_ = std::move(replies_.front());
        replies_.pop_front();
        zeroLeft_ = zeroAsks;
        pieceIndex_ = 0;
        count = uint32_t(sysexQueue_.size());
        if (pieceIndex_ < pieces.size()) count = std::min(count, pieces[pieceIndex_++]);
      }
      // The count goes back as three big-endian bytes.
      reply.data = {uint8_t(count >> 16), uint8_t(count >> 8), uint8_t(count)};
      return reply;
    }
    case 0x0E: {
      if (ctl == kRaw) {
        // Popped by moving a mark: a long sample would be copied again at every read.
        const size_t n = std::min<size_t>(length, rawQueue_.size() - rawRead_);
        reply.data.assign(rawQueue_.begin() + long(rawRead_), rawQueue_.begin() + long(rawRead_ + n));
        rawRead_ += n;
        if (rawRead_ == rawQueue_.size()) {
          rawQueue_.clear();
          rawRead_ = 0;
        }
        return reply;
      }
      // A read may take only part of the reply; answeredEmpty_ is set only by a read that empties
      // a non-empty queue.
      const size_t n = std::min<size_t>(length, sysexQueue_.size());
      reply.data.assign(sysexQueue_.begin(), sysexQueue_.begin() + long(n));
      sysexQueue_.erase(sysexQueue_.begin(), sysexQueue_.begin() + long(n));
      if (n > 0 && sysexQueue_.empty()) answeredEmpty_ = true;
      return reply;
    }
    default:
      violation("opcode " + std::to_string(opcode));
      reply.status = kCheckCondition;
      reply.sense = checkSense();
      return reply;
  }
}

// With silent set every reply is dropped. The zero count restarts here only when nothing is
// pending; otherwise it restarts when the reply is promoted.
void SimAkaiSampler::queue(std::vector<uint8_t> reply) {
  if (silent) return;
  if (replies_.empty() && sysexQueue_.empty()) zeroLeft_ = zeroAsks;
  replies_.push_back(std::move(reply));
}

void SimAkaiSampler::onSysEx(const std::vector<uint8_t>& m) {
  messages_.push_back(m);
  // Every message is recorded, even a malformed one.
  if (m.size() < 6 || m[1] != 0x47 || m[2] != 0x00 || m[4] != 0x48) return violation("not an Akai message");
  const uint8_t function = m[3];
  const auto list = [&](uint8_t answerFunction, const std::vector<std::vector<uint8_t>>& names) {
    std::vector<uint8_t> out = akaiMessage(answerFunction);
    // The count goes as two seven-bit bytes and each name as 12 raw codes, so two names make 5 + 2
    // + 24 + 1 = 32 bytes.
    putSeven(out, uint32_t(names.size()), 2);
    for (const auto& n : names) out.insert(out.end(), n.begin(), n.end());
    out.push_back(0xF7);
    queue(std::move(out));
  };
  switch (function) {
    case 0x00: {
      if (m.size() != 6) violation("status request size");
      std::vector<uint8_t> out = akaiMessage(0x01);
      // Zero-padded to 15 bytes, then four bytes of freeWords and 0xF7: 20 bytes in all.
      out.resize(15, 0);
      putSeven(out, freeWords, 4);
      out.push_back(0xF7);
      return queue(std::move(out));
    }
    case 0x02: {
      std::vector<std::vector<uint8_t>> names;
      for (const Program& p : programs_) names.push_back(p.codes);
      return list(0x03, names);
    }
    case 0x04: {
      std::vector<std::vector<uint8_t>> names;
      for (const Sample& s : samples_) names.push_back(s.codes);
      return list(0x05, names);
    }
    case 0x0A: {
      // Counted even when the request is malformed; an unknown number queues nothing, so the
      // reader sees only zero counts.
      ++headerRequests_;
      if (m.size() != 8) return violation("header request size");
      const uint32_t number = seven(m, 5, 2);
      if (number < samples_.size()) queue(samples_[number].header);
      return;
    }
    case 0x0B:
      return onHeader(m);
    case 0x0C: {
      if (m.size() != 18) return violation("data request size");
      const uint32_t number = seven(m, 5, 2);
      const uint32_t start = seven(m, 7, 4);
      const uint32_t words = seven(m, 11, 4);
      if (number >= samples_.size()) return violation("data of a sample it lacks");
      const Sample& s = samples_[number];
      if (uint64_t(start) + words > s.words) violation("data request past the end");
      // Two bytes a word, clipped to the stored data: start 10 and 4 words queue bytes 20 to 27.
      const size_t from = std::min<size_t>(size_t(start) * 2, s.data.size());
      const size_t to = std::min<size_t>(from + size_t(words) * 2, s.data.size());
      rawQueue_.insert(rawQueue_.end(), s.data.begin() + long(from), s.data.begin() + long(to));
      return;
    }
    case 0x07: {
      if (m.size() != 392) return violation("program size " + std::to_string(m.size()));
      const uint32_t number = seven(m, 5, 2);
      // The reply is queued before anything is checked: 0 accepts, 1 refuses, and a refused
      // program is not stored.
      const bool refused = int(number) == refuseProgram;
      std::vector<uint8_t> out = akaiMessage(0x07);
      out.push_back(refused ? 1 : 0);
      out.push_back(0xF7);
      queue(std::move(out));
      if (refused) return;
      if (number != programs_.size()) violation("program " + std::to_string(number) + " not next");
      Program p;
      p.codes = dataCodes(m, 7, 3);
      p.lowKey = dataByte(m, 7, 19);
      p.highKey = dataByte(m, 7, 20);
      programs_.push_back(std::move(p));
      return;
    }
    case 0x09: {
      if (m.size() != 393) return violation("keygroup size " + std::to_string(m.size()));
      if (m[5] != 0x7F || m[6] != 0x01) violation("keygroup program field");
      Keygroup g;
      // The keygroup number is read raw from byte 7, and its nibble data starts at 8.
      g.k = m[7];
      g.lowKey = dataByte(m, 8, 3);
      g.highKey = dataByte(m, 8, 4);
      g.codes = dataCodes(m, 8, 34);
      const bool refused = g.k == refuseKeygroup;
      std::vector<uint8_t> out = akaiMessage(0x09);
      out.push_back(refused ? 1 : 0);
      out.push_back(0xF7);
      queue(std::move(out));
      if (refused) return;
      if (programs_.empty()) return violation("keygroup without a program");
      // A keygroup always joins the program stored last.
      programs_.back().keygroups.push_back(std::move(g));
      return;
    }
    default:
      return violation("function " + std::to_string(function));
  }
}

void SimAkaiSampler::onHeader(const std::vector<uint8_t>& m) {
  if (m.size() != 392) return violation("header size " + std::to_string(m.size()));
  // A sampler that does not take the header keeps nothing of it.
  if (noHandshake) return queue({0xF0, 0x47, 0x00, 0x0B, 0x48, 0x00, 0xF7});
  const uint32_t number = seven(m, 5, 2);
  // The sample is appended whatever number it names; bytes 5 and 6 are then rewritten to the
  // stored index so later header requests match.
  if (number != samples_.size()) violation("sample " + std::to_string(number) + " not next");
  Sample s;
  s.codes = dataCodes(m, 7, 3);
  s.rootKey = dataByte(m, 7, 2);
  s.words = 0;
  // The length is read little-endian from data bytes 26 to 29, and the last word at 34 to 37 must
  // be one less.
  for (int i = 3; i >= 0; --i) s.words = s.words << 8 | dataByte(m, 7, 26 + size_t(i));
  uint32_t last = 0;
  for (int i = 3; i >= 0; --i) last = last << 8 | dataByte(m, 7, 34 + size_t(i));
  if (s.words == 0 || last != s.words - 1) violation("header lengths");
  s.rate = uint32_t(dataByte(m, 7, 138)) | uint32_t(dataByte(m, 7, 139)) << 8;
  if (dataByte(m, 7, 1) != (s.rate > 22050 ? 1 : 0)) violation("header rate byte");
  s.header = m;
  s.header[5] = uint8_t(samples_.size() & 0x7F);
  s.header[6] = uint8_t(samples_.size() >> 7 & 0x7F);
  // The raw data that follows is appended to this sample.
  incoming_ = uint32_t(samples_.size());
  samples_.push_back(std::move(s));
  // waitHandshakes messages of one kind come before the single closing one.
  for (int i = 0; i < waitHandshakes; ++i) queue({0xF0, 0x7E, 0x00, 0x7C, 0x00, 0xF7});
  queue({0xF0, 0x7E, 0x00, 0x7F, 0x00, 0xF7});
}

void SimAkaiSampler::onRawData(const std::vector<uint8_t>& bytes) {
  if (!incoming_) return violation("raw data without a header");
  Sample& s = samples_[*incoming_];
  s.data.insert(s.data.end(), bytes.begin(), bytes.end());
  // Excess bytes are still appended; once the declared length is reached incoming_ is cleared, so
  // raw data arriving after that is a violation.
  if (s.data.size() > size_t(s.words) * 2) violation("more data than the header said");
  if (s.data.size() >= size_t(s.words) * 2) incoming_.reset();
}

// A keygroup must name a stored sample by its exact codes and lie inside its program's key range;
// addProgram gives the range 0 to 127.
std::vector<std::string> SimAkaiSampler::programProblems() const {
  std::vector<std::string> problems;
  for (size_t p = 0; p < programs_.size(); ++p) {
    const Program& program = programs_[p];
    for (const Keygroup& g : program.keygroups) {
      const std::string where = "program " + std::to_string(p) + " keygroup " + std::to_string(g.k);
      const bool stored = std::any_of(samples_.begin(), samples_.end(),
                                      [&g](const Sample& s) { return s.codes == g.codes; });
      if (!stored) problems.push_back(where + " names no sample: " + text(g.codes));
      if (g.lowKey > g.highKey || g.lowKey < program.lowKey || g.highKey > program.highKey)
        problems.push_back(where + " outside the program's range");
    }
  }
  return problems;
}

}  // namespace testing_support
