/*
 * Plays the sampler's end of an SMDI exchange behind the simulated SCSI target interface.
 * execute() handles each command, and a SEND passes its message to onMessage(), which checks the
 * frame, dispatches on the message ID and mostly queues one reply in reply_ for the next RECEIVE.
 * mode_ runs each transfer as a small state machine: a header request or an incoming header sets
 * the direction, begin-transfer fixes agreedPacket_, and packets flow until the end or an abort
 * returns it to Idle. The public knobs bend that flow, and each protocol break is recorded, not
 * thrown.
 */
#include "support/SimSmdiSampler.h"

#include <algorithm>

namespace testing_support {

namespace {

constexpr uint8_t kGood = 0x00;
constexpr uint8_t kBusy = 0x08;

// Reads width bytes at at as one big-endian number, e.g. bytes 01 02 03 with width 3 give
// 0x010203.
uint32_t be(const std::vector<uint8_t>& bytes, size_t at, size_t width) {
  uint32_t value = 0;
  for (size_t i = 0; i < width; ++i) value = value << 8 | bytes[at + i];
  return value;
}

// Appends the low width bytes of value, most significant first: 0x0102 with width 2 pushes 01 then
// 02.
void putBe(std::vector<uint8_t>& bytes, uint32_t value, size_t width) {
  for (size_t i = width; i-- > 0;) bytes.push_back(uint8_t(value >> (8 * i)));
}

// "SMDI", ID, sub-ID, additional length, body.
std::vector<uint8_t> message(uint16_t id, uint16_t sub, const std::vector<uint8_t>& body = {}) {
  // The fixed part is 11 bytes, so the additional length sits at offset 8 and a body, such as a
  // sample number, starts at offset 11.
  std::vector<uint8_t> bytes{'S', 'M', 'D', 'I'};
  putBe(bytes, id, 2);
  putBe(bytes, sub, 2);
  putBe(bytes, uint32_t(body.size()), 3);
  bytes.insert(bytes.end(), body.begin(), body.end());
  return bytes;
}

std::vector<uint8_t> numbered(uint32_t number) {
  std::vector<uint8_t> body;
  putBe(body, number, 3);
  return body;
}

// Bytes of 16-bit audio: 1000 words in stereo give 1000 × 2 × 2 = 4000.
uint32_t totalBytes(const SimSmdiSampler::Sample& sample) {
  return sample.words * sample.channels * 2;
}

}  // namespace

SimSmdiSampler::SimSmdiSampler() { setIdentity(3, "SIM", "SMDI SAMPLER", "1.00"); }

void SimSmdiSampler::setIdentity(uint8_t deviceType, std::string vendor, std::string product,
                                 std::string revision) {
  // The block is 96 bytes, so byte 4 holds 91, the count of bytes after it. Text is cut to width
  // or padded with spaces, e.g. "SMDI SAMPLER" gets four spaces to fill 16.
  inquiry_.assign(96, 0);
  inquiry_[0] = deviceType;
  inquiry_[2] = 2;
  inquiry_[3] = 2;
  inquiry_[4] = 91;
  const auto put = [this](size_t at, size_t width, const std::string& text) {
    for (size_t i = 0; i < width; ++i) inquiry_[at + i] = i < text.size() ? uint8_t(text[i]) : ' ';
  };
  put(8, 8, vendor);
  put(16, 16, product);
  put(32, 4, revision);
}

SimSmdiSampler::Sample SimSmdiSampler::sample(std::string name, std::vector<uint8_t> data,
                                              uint8_t channels, uint32_t words) {
  Sample s;
  s.name = std::move(name);
  s.data = std::move(data);
  s.channels = channels;
  s.words = words;
  return s;
}

void SimSmdiSampler::store(uint32_t number, Sample sample) {
  // Derives words per channel only when none were given, e.g. 4000 bytes in stereo give 4000 / 4 =
  // 1000, and then defaults the loop end to the last word, 999.
  if (sample.words == 0 && sample.channels > 0)
    sample.words = uint32_t(sample.data.size() / (2u * sample.channels));
  if (sample.loopEnd == 0 && sample.words > 0) sample.loopEnd = sample.words - 1;
  samples_[number] = std::move(sample);
}

platform::aspi::TargetReply SimSmdiSampler::execute(const platform::aspi::Command& command) {
  platform::aspi::TargetReply reply;
  const uint8_t opcode = command.cdb.empty() ? 0xFF : command.cdb[0];
  // While a wait is pending, every command except INQUIRY gets BUSY and counts one off. The
  // command that reaches zero moves the delayed reply into place, so the RECEIVE after it gets the
  // real answer.
  if (busyLeft_ > 0 && opcode != 0x12) {
    if (--busyLeft_ == 0 && delayed_) {
      reply_ = std::move(delayed_);
      delayed_.reset();
    }
    reply.status = kBusy;
    return reply;
  }
  reply.status = kGood;
  // Takes the 3-byte big-endian length in CDB bytes 2 to 4; a CDB shorter than 5 bytes reads as 0.
  const uint32_t length = command.cdb.size() >= 5 ? be(command.cdb, 2, 3) : 0;
  switch (opcode) {
    case 0x12: {
      const size_t asked = command.cdb.size() >= 5 ? command.cdb[4] : 0;
      reply.data.assign(inquiry_.begin(), inquiry_.begin() + std::min(asked, inquiry_.size()));
      return reply;
    }
    case 0x00:
      return reply;
    case 0x0A:
      if (length != command.bufLen || command.dataOut.size() != length)
        violation("SEND length " + std::to_string(length) + " for " +
                  std::to_string(command.dataOut.size()) + " bytes");
      if (keepMessages) messages_.push_back(command.dataOut);
      onMessage(command.dataOut);
      return reply;
    case 0x08:
      if (length != command.bufLen) violation("RECEIVE length differs from its buffer");
      // A RECEIVE with nothing queued gets GOOD and no data. A queued reply is handed over whole
      // and cleared, so each reply is read once.
      if (reply_) {
        reply.data = std::move(*reply_);
        reply_.reset();
        // A wait message: BUSY for a while, then the real reply.
        if (reply.data.size() >= 6 && be(reply.data, 4, 2) == 0x0102) {
          // With busyCommands at 2, the two commands after this RECEIVE get BUSY and the next
          // RECEIVE gets the real reply; with 0 it is ready at once.
          busyLeft_ = busyCommands;
          if (busyLeft_ == 0 && delayed_) {
            reply_ = std::move(delayed_);
            delayed_.reset();
          }
        }
      }
      return reply;
    default:
      reply.status = 0x02;
      reply.sense.assign(18, 0);
      reply.sense[0] = 0x70;
      reply.sense[2] = 0x05;
      reply.sense[7] = 10;
      return reply;
  }
}

// Replaces any reply still queued, so only the last message's answer reaches a RECEIVE.
void SimSmdiSampler::queue(std::vector<uint8_t> reply) { reply_ = std::move(reply); }

// The next RECEIVE gets the 0x0102 wait message, and the real reply waits in delayed_ until the
// BUSY count runs out.
void SimSmdiSampler::queueWithWait(std::vector<uint8_t> reply) {
  reply_ = message(0x0102, 0);
  delayed_ = std::move(reply);
}

void SimSmdiSampler::onMessage(const std::vector<uint8_t>& m) {
  // A message shorter than the 11-byte fixed part, or one without the SMDI mark, queues nothing. A
  // wrong additional length is only recorded.
  if (m.size() < 11 || m[0] != 'S' || m[1] != 'M' || m[2] != 'D' || m[3] != 'I') {
    violation("a SEND that is not an SMDI message");
    return;
  }
  if (11 + be(m, 8, 3) != m.size()) violation("additional length does not match the SEND");
  if (cannedReply) return queue(*cannedReply);
  if (rejectEverything) return queue(message(0x0002, 0));
  const uint16_t id = uint16_t(be(m, 4, 2));
  switch (id) {
    case 0x0001:
      return queue(message(0x0001, 1));
    case 0x0120: {
      ++headerRequests_;
      const uint32_t number = m.size() >= 14 ? be(m, 11, 3) : 0;
      const auto found = samples_.find(number);
      if (found == samples_.end()) return queue(message(0x0002, 0));
      const Sample& s = found->second;
      std::vector<uint8_t> body = numbered(number);
      // The layout matches what onSampleHeader reads: bits at 14, channels at 15, period, words,
      // loop start and end, loop control at 31. Two fixed fields follow, then the name's length at
      // 36 and the name, all zero-filled to 281.
      body.push_back(s.bits);
      body.push_back(s.channels);
      putBe(body, s.period, 3);
      putBe(body, s.words, 4);
      putBe(body, s.loopStart, 4);
      putBe(body, s.loopEnd, 4);
      body.push_back(s.loopControl);
      putBe(body, 0x0041, 2);
      putBe(body, 0, 2);
      body.push_back(uint8_t(s.name.size()));
      body.insert(body.end(), s.name.begin(), s.name.end());
      body.resize(281, 0);
      std::vector<uint8_t> header = message(0x0121, 0, body);
      if (editHeader) editHeader(header);
      mode_ = Mode::HeaderAsked;
      current_ = number;
      return queue(header);
    }
    case 0x0121:
      return onSampleHeader(m);
    case 0x0122:
      return onBeginTransfer(m);
    case 0x0110:
      return onDataPacket(m);
    case 0x0103:
      if (mode_ != Mode::Receiving || m.size() < 14) {
        violation("a packet request outside a receive");
        return queue(message(0x0002, 0));
      }
      return onPacketRequest(be(m, 11, 3));
    case 0x0105:
      mode_ = Mode::Idle;
      return queue(message(0x0105, 0));
    case 0x0100:
      mode_ = Mode::Idle;
      return;
    default:
      violation("an unknown message " + std::to_string(id));
      return queue(message(0x0002, 0));
  }
}

void SimSmdiSampler::onSampleHeader(const std::vector<uint8_t>& m) {
  // A sub-ID of 1 puts three more bytes before the name, moving its length byte from 36 to 39. The
  // check covers that byte and the name it counts.
  const bool keys = be(m, 6, 2) == 1;
  const size_t nameAt = keys ? 39 : 36;
  if (m.size() < nameAt + 1 || m.size() < nameAt + 1 + m[nameAt]) {
    violation("a sample header too short for its fields");
    return queue(message(0x0002, 0));
  }
  Sample s;
  current_ = be(m, 11, 3);
  s.bits = m[14];
  s.channels = m[15];
  s.period = be(m, 16, 3);
  s.words = be(m, 19, 4);
  s.loopStart = be(m, 23, 4);
  s.loopEnd = be(m, 27, 4);
  s.loopControl = m[31];
  s.name.assign(m.begin() + long(nameAt) + 1, m.begin() + long(nameAt) + 1 + m[nameAt]);
  s.header = m;
  s.data.assign(totalBytes(s), 0);
  incoming_ = std::move(s);
  mode_ = Mode::HeaderTaken;
  std::vector<uint8_t> body = numbered(current_);
  putBe(body, packetLength, 3);
  queue(message(0x0122, 1, body));
}

void SimSmdiSampler::onBeginTransfer(const std::vector<uint8_t>& m) {
  // Needs the 11-byte frame plus a 3-byte number and a 3-byte packet length.
  if (m.size() < 17) {
    violation("a short begin-transfer");
    return queue(message(0x0002, 0));
  }
  const uint32_t number = be(m, 11, 3);
  if (number != current_) violation("begin-transfer for another sample");
  nextPacket_ = 0;
  repeated_ = false;
  // After a header came in, the driver is sending, so the sampler asks for packet 0 at the
  // driver's packet size. After a header request, the driver is receiving at the sampler's own
  // size.
  if (mode_ == Mode::HeaderTaken) {
    mode_ = Mode::Sending;
    agreedPacket_ = be(m, 14, 3);
    if (abortAtPacket == 0) return queue(message(0x0105, 0));
    return queue(message(0x0103, 0, numbered(0)));
  }
  if (mode_ == Mode::HeaderAsked) {
    mode_ = Mode::Receiving;
    agreedPacket_ = packetLength;
    if (abortBegin) return queue(message(0x0105, 0));
    std::vector<uint8_t> body = numbered(number);
    putBe(body, packetLength, 3);
    return queue(message(0x0122, 1, body));
  }
  violation("begin-transfer without a header");
  queue(message(0x0002, 0));
}

void SimSmdiSampler::onDataPacket(const std::vector<uint8_t>& m) {
  if (mode_ != Mode::Sending || m.size() < 14) {
    violation("a data packet outside a send");
    return queue(message(0x0002, 0));
  }
  const uint32_t packet = be(m, 11, 3);
  if (packet != nextPacket_) violation("packet " + std::to_string(packet) + " out of turn");
  const uint32_t total = totalBytes(incoming_);
  // With a total of 100000 bytes and packets of 32768, packet 3 starts at 98304 and must hold 1696
  // bytes. A packet starting past the end is due nothing.
  const uint64_t offset = uint64_t(packet) * agreedPacket_;
  const size_t count = m.size() - 14;
  const uint64_t due = offset < total ? std::min<uint64_t>(agreedPacket_, total - offset) : 0;
  if (count != due) violation("packet " + std::to_string(packet) + " holds " + std::to_string(count));
  if (offset + count <= total)
    std::copy(m.begin() + 14, m.end(), incoming_.data.begin() + long(offset));
  // The packet that reaches the end finishes the sample and replaces any sample stored under its
  // number, unless it is the packet to repeat and has not been repeated yet.
  if (offset + count >= total && !(repeatPacket == int(packet) && !repeated_)) {
    samples_[current_] = incoming_;
    mode_ = Mode::Idle;
    return queue(message(0x0104, 0));
  }
  uint32_t next = packet + 1;
  // The repeated packet is asked for a second time only once. With skipPacket at 2, packet 1 is
  // followed by a request for packet 3.
  if (repeatPacket == int(packet) && !repeated_) {
    repeated_ = true;
    next = packet;
  } else if (skipPacket == int(next)) {
    next = packet + 2;
  }
  nextPacket_ = next;
  std::vector<uint8_t> reply = abortAtPacket == int(next) ? message(0x0105, 0)
                                                          : message(0x0103, 0, numbered(next));
  if (waitAfterPacket == int(packet))
    queueWithWait(std::move(reply));
  else
    queue(std::move(reply));
}

void SimSmdiSampler::onPacketRequest(uint32_t packet) {
  // A number with no stored sample gets a default entry of 0 words, so its total is 0 and every
  // request for it is refused.
  const Sample& s = samples_[current_];
  const uint32_t total = totalBytes(s);
  const uint64_t offset = uint64_t(packet) * agreedPacket_;
  if (offset >= total || s.data.size() < total) {
    violation("packet " + std::to_string(packet) + " asked beyond the sample");
    return queue(message(0x0002, 0));
  }
  std::vector<uint8_t> reply;
  if (abortAtPacket == int(packet)) {
    reply = message(0x0105, 0);
  } else {
    std::vector<uint8_t> body = numbered(packet);
    const uint64_t count = std::min<uint64_t>(agreedPacket_, total - offset);
    body.insert(body.end(), s.data.begin() + long(offset), s.data.begin() + long(offset + count));
    reply = message(0x0110, 0, body);
  }
  if (waitAfterPacket == int(packet))
    queueWithWait(std::move(reply));
  else
    queue(std::move(reply));
}

}  // namespace testing_support
