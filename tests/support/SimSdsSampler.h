#pragma once
// A simulated MIDI sampler speaking the Sample Dump Standard, one whole system-exclusive
// message at a time, written from the published standard with 7-bit, word and checksum
// routines of its own (never the driver's codec). It knows no MIDI layer: receive() takes
// one block sent to it, and its answers wait in replies(), each with the time it is due,
// for whoever carries them back. It receives (stores the words of a dump per number, ACKs,
// NAKs a bad checksum) and sends (answers a Dump Request or starts a dump itself, waits
// for each ACK or streams in open loop, resends on NAK). Whatever we do against the
// protocol is recorded in violations(), which a test expects to stay empty.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

class SimSdsSampler {
 public:
  using Bytes = std::vector<uint8_t>;

  struct Sample {
    uint8_t bits = 16;
    uint32_t period = 22676;  // ns
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0;
    uint8_t loopType = 0x7F;
    std::vector<int16_t> words;
    Bytes header;  // the header as it came, for a received sample
  };
  struct Timed {
    int64_t timeMs = 0;
    Bytes bytes;
  };
  enum class Direction { ToSampler, FromSampler };
  struct LogEntry {
    int64_t timeMs = 0;
    Direction direction = Direction::ToSampler;
    Bytes bytes;
  };

  // The step of a dump a knob names: the header, or data packet k counted from 0 over
  // the whole dump (not the 7-bit packet number).
  static constexpr int kHeader = -1;

  explicit SimSdsSampler(uint8_t channel = 0);

  // A sample it holds for a Dump Request; loop end the last word.
  static Sample sample(std::vector<int16_t> words, uint32_t period = 22676);
  void store(uint32_t number, Sample sample);

  // One block we sent, at the time it arrived.
  void receive(const Bytes& sysex, int64_t timeMs);
  // Starts a dump of a held sample unasked, as a user on the sampler's panel would.
  void startDump(uint32_t number, int64_t timeMs);

  // Answers due, in the order queued; takeReplies() hands them over and forgets them.
  const std::vector<Timed>& replies() const { return replies_; }
  std::vector<Timed> takeReplies();

  // ---- Knobs ----
  uint8_t channel;              // the device byte cc it answers to and sends with
  int64_t replyDelayMs = 0;     // from a message to its answer
  bool openLoop = false;        // as sender: streams without waiting for handshakes
  int64_t headerPauseMs = 2000; // open loop: header to first packet
  int64_t packetGapMs = 41;     // open loop: packet to packet (127 bytes at 31 250 baud)
  bool silent = false;          // never answers, never sends
  bool echo = false;            // every block received goes back out at once, as a MIDI thru
  // Receiver: NAKs packet k nakTimes times (checksum or not) before taking it.
  std::optional<int> nakPacket;
  int nakTimes = 1;
  // Receiver: WAIT for the step, then its ACK waitMs later.
  std::optional<int> waitAfter;
  int64_t waitMs = 500;
  // CANCEL in place of the step: its answer (receiver) or its message (sender).
  std::optional<int> cancelAt;
  // A foreign sysex sent just before the step's answer or message.
  std::optional<int> foreignAt;
  Bytes foreignMessage{0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
  // Sender: packet k goes out with a wrong checksum its first badChecksumTimes times.
  std::optional<int> badChecksumAt;
  int badChecksumTimes = 1;
  // The step's message (sender) or answer (receiver), its first time out: not sent,
  // sent twice, or cut to truncateTo bytes (still ending F7).
  std::optional<int> dropAt;
  std::optional<int> repeatAt;
  std::optional<int> truncateAt;
  size_t truncateTo = 64;
  // Sender: header fields sent in place of the sample's (a format other than 16 bits,
  // length 0, period 0). Packets follow the words actually held, up to the length sent.
  std::optional<uint8_t> headerBits;
  std::optional<uint32_t> headerWords;
  std::optional<uint32_t> headerPeriod;
  // Keeps both directions for log() and syx(); a long run may not want to.
  bool keepLog = true;

  // ---- What it saw ----
  const std::map<uint32_t, Sample>& samples() const { return samples_; }
  const std::vector<std::string>& violations() const { return violations_; }
  // Both directions: what came in when it came, and what went out when it is due.
  const std::vector<LogEntry>& log() const { return log_; }
  // Every logged message one after the other in time order, as a .syx file holds them.
  Bytes syx() const;
  bool writeSyx(const std::string& path) const;
  int requests() const { return requests_; }
  int naksReceived() const { return naksReceived_; }
  int cancelsReceived() const { return cancelsReceived_; }
  bool busy() const { return mode_ != Mode::Idle; }

 private:
  enum class Mode { Idle, Receiving, Sending };

  void onHeader(const Bytes& m, int64_t t);
  void onPacket(const Bytes& m, int64_t t);
  void onRequest(const Bytes& m, int64_t t);
  void onHandshake(const Bytes& m, int64_t t);
  void finishReceive();

  void beginSend(uint32_t number, int64_t t);
  Bytes outgoing(int step) const;  // the step's message of the dump in progress
  bool sendStep(int step, int64_t t);
  int lastStep() const;
  uint32_t wordsSent() const;

  enum class Fault { Nak, Wait, Foreign, BadChecksum, Drop, Repeat, Truncate };
  // The knob names this step and the fault has struck it fewer than `times` times.
  bool strikes(Fault fault, const std::optional<int>& knob, int step, int times = 1);
  // Sends the step's message with the step's faults; false when a CANCEL went in its
  // place and the dump is over.
  bool deliver(int step, Bytes message, int64_t t, uint8_t packet, bool mayWait);
  void queue(Bytes message, int64_t t);
  Bytes handshake(uint8_t kind, uint8_t packet) const;
  void violation(const std::string& what) { violations_.push_back(what); }

  std::map<uint32_t, Sample> samples_;
  std::vector<Timed> replies_;
  std::vector<LogEntry> log_;
  std::vector<std::string> violations_;
  int requests_ = 0;
  int naksReceived_ = 0;
  int cancelsReceived_ = 0;

  Mode mode_ = Mode::Idle;
  // Receiving.
  uint32_t number_ = 0;
  Sample incoming_;
  uint32_t expectedWords_ = 0;
  int packetIndex_ = 0;        // the next packet of the dump
  uint8_t lastPacket_ = 0x7F;  // 7-bit number of the last packet taken
  // Sending.
  Sample outgoing_;
  int inFlight_ = kHeader;
  // How often each fault has struck each step of the dump in progress.
  std::map<std::pair<Fault, int>, int> struck_;
};

}  // namespace testing_support
