#pragma once
// A simulated Akai S3000XL on the simulated SCSI bus, written from the sampler's message
// layouts with byte routines of its own (never the driver's codec). System-exclusive
// bytes come in with 0C and are gathered up to F7; the answer waits on a queue that 0D
// counts and 0E pops. Raw sample data (ctl 0x80) has a queue of its own. Whatever breaks
// the protocol is recorded in violations(), which a test expects to stay empty.

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Aspi.h"

namespace testing_support {

class SimAkaiSampler final : public platform::aspi::SimTarget {
 public:
  struct Sample {
    std::vector<uint8_t> codes;  // 12 character codes
    uint32_t rate = 44100;
    uint32_t words = 0;
    uint8_t rootKey = 60;
    std::vector<uint8_t> data;    // little-endian words
    std::vector<uint8_t> header;  // the 392-byte header as it came, or as made for it
  };
  struct Keygroup {
    int k = 0;
    int lowKey = 0;
    int highKey = 0;
    std::vector<uint8_t> codes;
  };
  struct Program {
    std::vector<uint8_t> codes;
    int lowKey = 0;
    int highKey = 0;
    std::vector<Keygroup> keygroups;
  };
  // A fault on the n-th command (1-based) with this opcode.
  enum class FaultKind { Busy, CheckCondition, ShortRead };
  struct Fault {
    uint8_t opcode = 0;
    int nth = 1;
    FaultKind kind = FaultKind::Busy;
  };

  SimAkaiSampler();
  // Its name in Akai codes from plain text (its own table).
  static std::vector<uint8_t> codes(const std::string& name);
  static std::string text(const std::vector<uint8_t>& codes);

  void setInquiryType(uint8_t type) { inquiry_[0] = type; }
  // Appends a sample, as if loaded on the sampler; its header made from the fields.
  void addSample(const std::string& name, std::vector<uint8_t> data, uint32_t rate = 44100,
                 uint32_t words = 0);
  void addProgram(const std::string& name);
  // Rewrites a stored sample's name codes as they are (codes past the table included).
  void setCodes(size_t number, std::vector<uint8_t> codes);

  platform::aspi::TargetReply execute(const platform::aspi::Command& command) override;

  // ---- Knobs ----
  uint32_t freeWords = 100000;
  int zeroAsks = 0;              // 0D answers 0 this often before each reply shows
  std::vector<uint32_t> pieces;  // counts 0D offers first for each reply, then the rest
  int waitHandshakes = 0;        // 7C this often before 7F
  bool noHandshake = false;      // answers a header with F0 47 … in place of a handshake
  int refuseProgram = -1;        // the answer to program n (its number) is 1
  int refuseKeygroup = -1;       // the answer to keygroup k is 1
  bool silent = false;           // never answers
  std::vector<Fault> faults;

  // ---- What it holds and saw ----
  const std::vector<Sample>& samples() const { return samples_; }
  const std::vector<Program>& programs() const { return programs_; }
  const std::vector<std::string>& violations() const { return violations_; }
  // Every whole system-exclusive message received, in order.
  const std::vector<std::vector<uint8_t>>& messages() const { return messages_; }
  bool midiMode() const { return midiMode_; }
  int headerRequests() const { return headerRequests_; }
  // Problems of the programs: a keygroup naming no stored sample, or lying outside its
  // program's range. Empty when every keygroup plays.
  std::vector<std::string> programProblems() const;

 private:
  platform::aspi::TargetReply answer(const platform::aspi::Command& command, uint32_t length, uint8_t ctl);
  void onSysEx(const std::vector<uint8_t>& message);
  void onHeader(const std::vector<uint8_t>& message);
  void onRawData(const std::vector<uint8_t>& bytes);
  void queue(std::vector<uint8_t> reply);
  std::vector<uint8_t> headerFor(uint32_t number, const Sample& sample) const;
  std::optional<FaultKind> faultFor(uint8_t opcode);
  void violation(const std::string& what) { violations_.push_back(what); }

  std::vector<uint8_t> inquiry_;
  bool midiMode_ = false;
  std::vector<uint8_t> gathering_;             // system-exclusive bytes up to F7
  std::deque<std::vector<uint8_t>> replies_;   // whole replies not yet on the queue
  std::vector<uint8_t> sysexQueue_;
  std::vector<uint8_t> rawQueue_;
  size_t rawRead_ = 0;  // bytes of rawQueue_ already popped
  int zeroLeft_ = 0;
  size_t pieceIndex_ = 0;
  bool answeredEmpty_ = false;  // 0D said 0 after the last reply ran out
  int handshakesLeft_ = 0;
  std::optional<uint32_t> incoming_;  // the sample whose data comes raw
  std::map<uint8_t, int> commandCounts_;

  std::vector<Sample> samples_;
  std::vector<Program> programs_;
  std::vector<std::string> violations_;
  std::vector<std::vector<uint8_t>> messages_;
  int headerRequests_ = 0;
};

}  // namespace testing_support
