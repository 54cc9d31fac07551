#pragma once
// A simulated SMDI sampler on the simulated SCSI bus, written from the public SMDI message
// set with byte routines of its own (never the driver's codec). Each SEND carries one
// message and queues one reply for the next RECEIVE, cut to that RECEIVE's length.
// Whatever breaks the protocol (a SEND that is not one well-formed message, a packet
// out of turn) is recorded in violations(), which a test expects to stay empty.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Aspi.h"

namespace testing_support {

class SimSmdiSampler final : public platform::aspi::SimTarget {
 public:
  struct Sample {
    std::string name;
    uint8_t bits = 16;
    uint8_t channels = 1;
    uint32_t period = 22676;  // ns
    uint32_t words = 0;       // per channel
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0;
    uint8_t loopControl = 0x7F;
    std::vector<uint8_t> data;  // big-endian words, interleaved
    std::vector<uint8_t> header;  // the header message as it came, for a sent sample
  };

  SimSmdiSampler();
  // A 16-bit sample at 44100 Hz (period 22676 ns); words from the data when 0.
  static Sample sample(std::string name, std::vector<uint8_t> data, uint8_t channels = 1,
                       uint32_t words = 0);

  // INQUIRY: byte 0, vendor, product, revision.
  void setIdentity(uint8_t deviceType, std::string vendor, std::string product, std::string revision);
  // Stores a sample as a receive would find it; words from the data and channels.
  void store(uint32_t number, Sample sample);

  platform::aspi::TargetReply execute(const platform::aspi::Command& command) override;

  // ---- Knobs ----
  uint32_t packetLength = 0x8000;  // its answer to a sample header or a begin-transfer
  // After data packet waitAfterPacket arrives (send) or is asked for (receive): 0x0102,
  // then BUSY for busyCommands commands, then the real reply.
  int waitAfterPacket = -1;
  int busyCommands = 0;
  int abortAtPacket = -1;   // 0x0105 in place of asking for / delivering packet k
  bool rejectEverything = false;  // 0x0002 to every message
  int repeatPacket = -1;    // asks for packet k a second time once it has come
  int skipPacket = -1;      // asks for packet k + 1 in place of k
  bool abortBegin = false;  // 0x0105 in place of the begin-transfer acknowledge (receive)
  // Rewrites the header message it sends (e.g. a field out of range).
  std::function<void(std::vector<uint8_t>& message)> editHeader;
  // Keeps every SEND's message for messages(); a long run may not want to.
  bool keepMessages = true;
  // Answers every message with exactly these bytes.
  std::optional<std::vector<uint8_t>> cannedReply;

  // ---- What it saw ----
  const std::map<uint32_t, Sample>& samples() const { return samples_; }
  const std::vector<std::string>& violations() const { return violations_; }
  // The message of every SEND, in order.
  const std::vector<std::vector<uint8_t>>& messages() const { return messages_; }
  int headerRequests() const { return headerRequests_; }

 private:
  void onMessage(const std::vector<uint8_t>& message);
  void onSampleHeader(const std::vector<uint8_t>& message);
  void onBeginTransfer(const std::vector<uint8_t>& message);
  void onDataPacket(const std::vector<uint8_t>& message);
  void onPacketRequest(uint32_t packet);
  void queue(std::vector<uint8_t> reply);
  void queueWithWait(std::vector<uint8_t> reply);
  void violation(const std::string& what) { violations_.push_back(what); }

  std::vector<uint8_t> inquiry_;
  std::map<uint32_t, Sample> samples_;
  std::optional<std::vector<uint8_t>> reply_;    // for the next RECEIVE
  std::optional<std::vector<uint8_t>> delayed_;  // after a wait
  int busyLeft_ = 0;

  enum class Mode { Idle, HeaderAsked, HeaderTaken, Sending, Receiving };
  Mode mode_ = Mode::Idle;
  uint32_t current_ = 0;  // the sample number of the exchange
  Sample incoming_;
  uint32_t nextPacket_ = 0;
  uint32_t agreedPacket_ = 0;
  bool repeated_ = false;

  std::vector<std::string> violations_;
  std::vector<std::vector<uint8_t>> messages_;
  int headerRequests_ = 0;
};

}  // namespace testing_support
